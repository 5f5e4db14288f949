#include "platform/shell/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>
#include <unistd.h>

namespace shell {
namespace {

// The XDG location that stands in for each shell folder id.
bool LocationOf(int csidl, QStandardPaths::StandardLocation *loc) {
    switch (csidl) {
    case CSIDL_DESKTOP:
        *loc = QStandardPaths::DesktopLocation;
        return true;
    case CSIDL_PERSONAL:
        *loc = QStandardPaths::DocumentsLocation;
        return true;
    case CSIDL_MYMUSIC:
        *loc = QStandardPaths::MusicLocation;
        return true;
    case CSIDL_MYVIDEO:
        *loc = QStandardPaths::MoviesLocation;
        return true;
    case CSIDL_APPDATA:
        *loc = QStandardPaths::GenericConfigLocation;
        return true;
    case CSIDL_COMMON_APPDATA:
        *loc = QStandardPaths::GenericDataLocation;
        return true;
    case CSIDL_MYPICTURES:
        *loc = QStandardPaths::PicturesLocation;
        return true;
    default:
        return false;
    }
}

// Read once at the first call: an upgrade that replaces the program file while it runs turns
// the link into "<path> (deleted)", and the recording folder is named after the program.
QString ExecutablePath() {
    static const QString path = [] {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return QString();
        QString p = QString::fromLocal8Bit(buf, n);
        const QLatin1String deleted(" (deleted)");
        if (p.endsWith(deleted) && !QFileInfo::exists(p)) p.chop(deleted.size());
        return p;
    }();
    return path;
}

VersionInfo &CurrentVersionInfo() {
    static VersionInfo v = BuildVersionInfo(QStringLiteral("Sonvale"));
    return v;
}

} // namespace

QString SpecialFolderPath(int csidlWithFlags) {
    const int flags = CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_VERIFY;
    QStandardPaths::StandardLocation loc;
    if (!LocationOf(csidlWithFlags & ~flags, &loc)) return QString();
    const QString raw = QStandardPaths::writableLocation(loc);
    if (raw.isEmpty()) return QString();
    const QString path = QDir::cleanPath(raw);
    if (csidlWithFlags & CSIDL_FLAG_CREATE)
        QDir().mkpath(path); // a failure shows up only as a missing folder
    if (!(csidlWithFlags & CSIDL_FLAG_DONT_VERIFY) && !QFileInfo(path).isDir()) return QString();
    return path;
}

QString ProgramFolder() {
    const QString exe = ExecutablePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

QString ProgramName() {
    const QString exe = ExecutablePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).completeBaseName();
}

VersionInfo BuildVersionInfo(const QString &productName) {
    VersionInfo v;
    v.companyName = QStringLiteral("Quenlor");
    v.productName = productName;
#ifdef SONVALE_VERSION_MAJOR
    v.major = SONVALE_VERSION_MAJOR;
    v.minor = SONVALE_VERSION_MINOR;
    v.revision = SONVALE_VERSION_PATCH;
#endif
    return v;
}

void SetVersionInfo(const VersionInfo &v) {
    CurrentVersionInfo() = v;
}

const VersionInfo &GetVersionInfo() {
    return CurrentVersionInfo();
}

} // namespace shell
