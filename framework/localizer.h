#pragma once
// The user's language: one ".lang" file (key=caption|tool tip lines before any section) read
// once into captions and tool tips, used for message texts (FormatMsg) and, through the
// forms layer, for the captions and tool tips of windows.
#include "base/collection.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace fw {

// [General] Language: the base name of the language file ("english"); "" = not chosen yet.
QString &Language();

// The folder holding the language files: the program folder unless set otherwise (tests).
QString LanguageFolder();
void SetLanguageFolder(const QString &folder);

// Shown for every key that a language file holds twice (text, title = the file's path).
// The forms layer installs a message box; without one the report is dropped.
using DuplicateKeyReport = std::function<void(const QString &text, const QString &title)>;
void SetDuplicateKeyReport(DuplicateKeyReport report);

class clsLocalizeControls {
public:
    // Reads <LanguageFolder>/<Language>.lang; nothing when Language() is empty.
    clsLocalizeControls();

    // The caption part of id with %1..%n filled and the sequences \r and \n turned into CR and
    // LF; "" when no language is chosen or id has no caption.
    QString FormatMsg(const QString &id, const QVariantList &params = {}) const;

    // The parts as windows use them: a part starting with ":" names the key whose part is
    // used instead (one level). "" when missing.
    QString WindowCaption(const QString &key) const;
    QString WindowToolTip(const QString &key) const;
    // The raw caption part (no reference following); "" when missing.
    QString Caption(const QString &key) const;
    bool HasCaption(const QString &key) const { return Captions.Exists(key); }

    const QString &FilePath() const { return path_; }
    bool Active() const { return active_; }

private:
    void ReadFile();

    QString path_;
    bool active_ = false; // a language was chosen when the file was read
    vb::Collection<QString> Captions;
    vb::Collection<QString> ToolTips;
};

// The shared instance, created (and its file read) on first use.
clsLocalizeControls &Localizer();
// Drops the shared instance, so that the next use reads the file of the language now chosen.
void ReleaseLocalizer();

// Localizer().FormatMsg(id, params).
QString FormatMsg(const QString &id, const QVariantList &params = {});
inline QString FormatMsg(int id, const QVariantList &params = {}) {
    return FormatMsg(QString::number(id), params);
}

// The message id of the given language's file, whichever language is chosen (for what is
// written before the user chose); "" when the file has no such text.
QString FormatMsgIn(const QString &language, const QString &id, const QVariantList &params = {});

// A log line's text in the user's language: FormatMsg, or the English text given (filled the
// same way) where the language file has none.
QString LogText(const QString &id, const QString &english, const QVariantList &params = {});

} // namespace fw
