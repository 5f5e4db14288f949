#pragma once
// A UserInteraction for tests: records every message box, beep and dialog, and answers
// from queues (message boxes: the default button when the queue is empty; dialogs: cancel).
#include "framework/forms/user_interaction.h"

#include <QQueue>

namespace fw::forms {

class RecordingInteraction : public UserInteraction {
public:
    struct Box {
        QString text;
        int style = 0;
        QString title;
    };

    RecordingInteraction() { SetInteraction(this); }
    ~RecordingInteraction() override { SetInteraction(nullptr); }

    int MessageBox(QWidget *, const QString &text, int style, const QString &title) override {
        boxes.append({text, style, title});
        if (onBox) onBox(boxes.last());
        return answers.isEmpty() ? DefaultAnswer(style) : answers.dequeue();
    }
    void Beep() override { ++beeps; }
    QString BrowseFolder(QWidget *, const QString &startFolder, const QString &) override {
        folderStarts.append(startFolder);
        return folders.isEmpty() ? QString() : folders.dequeue();
    }
    QStringList OpenFiles(const FileDialogRequest &r) override {
        fileRequests.append(r);
        return files.isEmpty() ? QStringList() : files.dequeue();
    }

    QList<Box> boxes;
    std::function<void(const Box &)> onBox;
    QQueue<int> answers;
    int beeps = 0;
    QStringList folderStarts;
    QQueue<QString> folders;
    QList<FileDialogRequest> fileRequests;
    QQueue<QStringList> files;
};

} // namespace fw::forms
