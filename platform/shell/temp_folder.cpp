#include "platform/shell/temp_folder.h"

#include "platform/ini/file_owner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace shell {

bool MakePrivateFolder(const QString &folder) {
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir()) return true;
    if (!QDir().mkpath(QDir::cleanPath(clean + QStringLiteral("/..")))) return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0) {
        safefile::KeepFolderOwner(clean);
        return true;
    }
    return QFileInfo(clean).isDir();
}

QString UserTempFolder() {
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (!tmpdir.isEmpty()) return QDir::cleanPath(tmpdir);
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || QDir::isRelativePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/Sonvale"));
    MakePrivateFolder(folder);
    return folder;
}

QString PrivateFolderProblem(const QString &folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 &&
        (!MakePrivateFolder(folder) || ::lstat(path.constData(), &st) != 0))
        return QStringLiteral("it cannot be made");
    // A link could be swapped for another folder between the check and the use.
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid()) return QStringLiteral("it belongs to another user");
    if (st.st_mode & S_IWOTH) return QStringLiteral("other users may write to it");
    if (st.st_mode & S_IWGRP) return QStringLiteral("its group may write to it");
    return {};
}

} // namespace shell
