#pragma once
// A folder that stands for the windows of other programs: windows.ini lists them, HTML files
// are their documents, actions.log receives what the pages would have done. Looked at afresh
// at every search: a file is read again when it changed, and a document parsed again only
// in the parts whose files changed.
#include "platform/desktop/window_source.h"
#include <QHash>

namespace desktop {

class FixtureDesktop : public WindowSource {
public:
    explicit FixtureDesktop(QString folder);
    QList<PublishedWindow> windows() override;
    std::shared_ptr<const html::Document> document(const QString &path) override;
    bool reload(const QString &path, const QString &framePath) override;
    bool click(const QString &path, const QString &framePath, const QString &element) override;

    // The bytes of a file named relative to the folder; none for names that leave the
    // folder (a scheme, a leading "/", a ".." segment), missing files and files over 4 MiB.
    std::optional<QByteArray> readFile(const QString &relative) const;

private:
    // What tells that a file changed without reading it.
    struct FileStamp {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct CachedFile {
        FileStamp stamp;
        std::optional<QByteArray> bytes;
        // Last written well before it was read: a later write gives another stamp.
        bool settled = false;
    };
    struct WindowEntry {
        PublishedWindow window;
        QString document, url;
        std::optional<QString> title;
        bool hung = false;
    };
    struct Parsed {
        QHash<QString, std::optional<QByteArray>> files; // every file the document was read from
        std::shared_ptr<const html::Document> doc;
    };
    bool append(const QStringList &fields) const;
    // readFile, but unchanged files are not read again and keep the bytes of the last read.
    std::optional<QByteArray> currentFile(const QString &relative);
    bool stillCurrent(const Parsed &p);

    QString folder_;
    QHash<QString, WindowEntry> entries_;  // by path, from the last windows()
    std::optional<QByteArray> windowsIni_; // the bytes entries_ and windows_ were read from
    QList<PublishedWindow> windows_;
    QHash<QString, Parsed> parsed_;    // by window path
    QHash<QString, CachedFile> files_; // by name relative to the folder
};

} // namespace desktop
