#pragma once
// The one object update code reaches ("Updater"): it opens web addresses on the desktop,
// downloads a file over https into the update folder when its SHA-256 matches, and starts
// such a checked file with arguments (no shell). Nothing else of the program or the system.
#include "platform/script/host_object.h"

#include <QHash>
#include <QString>
#include <QUrl>

namespace fw::help {

// Opens an absolute http or https address through the desktop's opener; false for anything else.
bool OpenWebAddress(const QString &address);

class UpdateHost : public script::MemberObject {
public:
    // folder: where downloads land (created when needed).
    explicit UpdateHost(QString folder);

    // Members, as update code calls them (each answers True or False):
    //   OpenUrl(address)                 the desktop shows an http(s) address
    //   Download(address, name, sha256)  https only; stored as folder/name when the hash matches
    //   Start(name, arg1, arg2, ...)     starts a file this object downloaded and checked
    bool OpenUrl(const QString &address);
    bool Download(const QString &address, const QString &name, const QString &sha256);
    bool Start(const QString &name, const QStringList &args);

    QString Folder() const { return folder_; }
    static constexpr qint64 kMaxDownloadBytes = 256LL * 1024 * 1024;

private:
    QString PathOf(const QString &name) const;

    QString folder_;
    QHash<QString, QByteArray> checked_; // name -> SHA-256 of the file as it was stored
};

} // namespace fw::help
