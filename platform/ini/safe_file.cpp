#include "platform/ini/safe_file.h"

#include "platform/ini/file_owner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

QString errnoText(const char *what, const QString &path) {
    return QStringLiteral("%1 %2: %3")
        .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, const QByteArray &data) {
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool processGone(qint64 pid) {
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(pid_t(pid), 0) != 0 &&
           errno == ESRCH;
}

// Our temporary copies of a file whose writer was killed before its rename: ".NAME.tmp-PID-<16
// hex digits>" whose PID no longer runs. A live writer's copy is left alone.
void removeStaleCopies(const QFileInfo &target) {
    const QString prefix = QStringLiteral(".") + target.fileName() + QStringLiteral(".tmp-");
    static const QRegularExpression tail(QStringLiteral("^([0-9]+)-[0-9a-f]{16}$"));
    const QDir folder(target.absolutePath());
    const QStringList names =
        folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!name.startsWith(prefix)) continue; // the name filter ignores case
        const QRegularExpressionMatch m = tail.match(QStringView(name).mid(prefix.size()));
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == ::getpid() || !processGone(pid)) continue;
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

// A rename is durable only once its folder is on disk too.
void syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ReadResult Read(const QString &path) {
    ReadResult r;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO in the file's place must not hang the caller.
    int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.status = ReadStatus::Failed;
        return r;
    }
    r.data.reserve(static_cast<qsizetype>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            r.status = ReadStatus::Failed;
            r.data.clear();
            return r;
        }
        if (n == 0) break;
        r.data.append(buf, n);
    }
    ::close(fd);
    r.status = ReadStatus::Ok;
    return r;
}

QString WriteTarget(const QString &path) {
    QFileInfo fi(path);
    if (!fi.isSymLink()) return path;
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.symLinkTarget() : canonical;
}

WriteLock::WriteLock(const QString &path) {
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    KeepOwner(fd_, nullptr, QFileInfo(path).absolutePath());
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

WriteLock::~WriteLock() {
    if (fd_ >= 0) ::close(fd_); // closing releases the lock
}

bool Replace(const QString &path, const QByteArray &data, unsigned newFileMode, QString *error) {
    QString ignored;
    QString &err = error ? *error : ignored;
    const QByteArray name = QFile::encodeName(path);

    struct stat st {};
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            err = QStringLiteral("not a regular file: %1").arg(path);
            return false;
        }
        if (::access(name.constData(), W_OK) != 0) {
            err = errnoText("cannot write", path);
            return false;
        }
    } else if (errno != ENOENT) {
        err = errnoText("cannot examine", path);
        return false;
    }

    const QFileInfo fi(path);
    removeStaleCopies(fi);
    const QString tmpPath = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() +
                            QStringLiteral(".tmp-%1-%2")
                                .arg(::getpid())
                                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    exists ? 0600 : static_cast<mode_t>(newFileMode));
    if (fd < 0) {
        err = errnoText("cannot create", tmpPath);
        return false;
    }
    bool ok = true;
    KeepOwner(fd, exists ? &st : nullptr, fi.absolutePath());
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
        err = errnoText("cannot set the mode of", tmpPath);
        ok = false;
    }
    if (ok && !writeAll(fd, data)) {
        err = errnoText("cannot write", tmpPath);
        ok = false;
    }
    if (ok && ::fdatasync(fd) != 0) {
        err = errnoText("cannot flush", tmpPath);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errnoText("cannot close", tmpPath);
        ok = false;
    }
    if (ok && ::rename(tmpName.constData(), name.constData()) != 0) {
        err = errnoText("cannot replace", path);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmpName.constData());
        return false;
    }
    syncFolder(fi.absolutePath());
    return true;
}

} // namespace safefile
