#include "platform/ini/file_owner.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace safefile {
namespace {

bool ownerOf(const QString &path, uid_t *uid, gid_t *gid) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *uid = st.st_uid;
    *gid = st.st_gid;
    return true;
}

} // namespace

void KeepOwner(int fd, const struct stat *replaced, const QString &folder) {
    if (fd < 0 || ::geteuid() != 0) return;
    uid_t uid = 0;
    gid_t gid = 0;
    if (replaced) {
        uid = replaced->st_uid;
        gid = replaced->st_gid;
    } else if (!ownerOf(folder, &uid, &gid)) {
        return;
    }
    struct stat own {};
    if (uid == 0 || ::fstat(fd, &own) != 0 || (own.st_uid == uid && own.st_gid == gid)) return;
    // A failure leaves the file root's, as before: nothing to report to the writer.
    (void)::fchown(fd, uid, gid);
}

void KeepFolderOwner(const QString &folder) {
    if (::geteuid() != 0) return;
    const QString clean = QDir::cleanPath(folder);
    uid_t uid = 0;
    gid_t gid = 0;
    if (!ownerOf(QDir::cleanPath(clean + QStringLiteral("/..")), &uid, &gid) || uid == 0) return;
    const QByteArray path = QFile::encodeName(clean);
    struct stat st {};
    // Only a real folder, never what a link points to.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0) return;
    (void)::lchown(path.constData(), uid, gid);
}

} // namespace safefile
