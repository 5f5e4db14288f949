#include "web-host/confined_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace webhost {
namespace {

int OpenBeneath(int dirFd, const QByteArray &relative, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, dirFd, relative.constData(), &how, sizeof how));
}

int OpenRoot(const QString &path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

ConfinedFolders::ConfinedFolders(const QString &dataFolder, const QString &tempFolder) {
    data_.path = QDir::cleanPath(QDir(dataFolder).absolutePath());
    temp_.path = QDir::cleanPath(QDir(tempFolder).absolutePath());
    data_.fd = OpenRoot(data_.path);
    temp_.fd = OpenRoot(temp_.path);
}

ConfinedFolders::~ConfinedFolders() {
    if (data_.fd >= 0) ::close(data_.fd);
    if (temp_.fd >= 0) ::close(temp_.fd);
}

std::optional<std::pair<const ConfinedFolders::Root *, QString>>
ConfinedFolders::locate(const QString &name) const {
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.contains(QChar(0))) return std::nullopt;
    if (!n.startsWith(u'/')) n = data_.path + u'/' + n;
    // Lexically only: ".." that climbs out of a root is refused here, and the open refuses
    // anything a link would add.
    const QString clean = QDir::cleanPath(n);
    for (const Root *root : {&data_, &temp_}) {
        if (root->fd < 0) continue;
        if (clean.startsWith(root->path + u'/')) {
            const QString rest = clean.mid(root->path.size() + 1);
            if (rest.isEmpty() || rest == QLatin1String("..") || rest.startsWith(QLatin1String("../")))
                return std::nullopt;
            return std::make_pair(root, rest);
        }
    }
    return std::nullopt;
}

std::optional<QString> ConfinedFolders::fullName(const QString &name) const {
    const auto where = locate(name);
    if (!where) return std::nullopt;
    return where->first->path + u'/' + where->second;
}

int ConfinedFolders::open(const QString &name, int flags) const {
    const auto where = locate(name);
    if (!where) return -1;
    return OpenBeneath(where->first->fd, QFile::encodeName(where->second), flags, 0600);
}

bool ConfinedFolders::remove(const QString &name) const {
    const auto where = locate(name);
    if (!where) return false;
    const QString rest = where->second;
    const qsizetype slash = rest.lastIndexOf(u'/');
    int dirFd = where->first->fd;
    int ownFd = -1;
    if (slash >= 0) {
        ownFd = OpenBeneath(dirFd, QFile::encodeName(rest.left(slash)), O_PATH | O_DIRECTORY, 0);
        if (ownFd < 0) return false;
        dirFd = ownFd;
    }
    const QByteArray leaf = QFile::encodeName(rest.mid(slash + 1));
    struct stat st {};
    bool ok = ::fstatat(dirFd, leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
              ::unlinkat(dirFd, leaf.constData(), 0) == 0;
    if (ownFd >= 0) ::close(ownFd);
    return ok;
}

} // namespace webhost
