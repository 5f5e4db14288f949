#pragma once
// Special folders by their CSIDL codes, mapped to the XDG folders; the program folder and
// the running program's version information.
#include <QString>

namespace shell {

enum Csidl : int {
    CSIDL_DESKTOP = 0,
    CSIDL_PERSONAL = 5,
    CSIDL_MYMUSIC = 13,
    CSIDL_MYVIDEO = 14,
    CSIDL_APPDATA = 26,
    CSIDL_COMMON_APPDATA = 35,
    CSIDL_MYPICTURES = 39,
    CSIDL_FLAG_DONT_VERIFY = 0x4000,
    CSIDL_FLAG_CREATE = 0x8000,
};

// SHGetFolderPath: the folder's path without a trailing "/"; with CSIDL_FLAG_CREATE the folder
// is created when missing; without CSIDL_FLAG_DONT_VERIFY a missing folder gives "". "" for an
// unknown id. APPDATA is $XDG_CONFIG_HOME, COMMON_APPDATA $XDG_DATA_HOME, the others the XDG
// user folders.
QString SpecialFolderPath(int csidlWithFlags);
// The folder of the running executable.
QString ProgramFolder();
// The running executable's file name without extension ("sonvale").
QString ProgramName();

struct VersionInfo {
    QString companyName; // "Quenlor"
    QString productName; // per program: "Sonvale", "Pellisto", "last.fm", ...
    int major = 0, minor = 0, revision = 0;
};
// Company "Quenlor", the given product name and the version the build was made with.
VersionInfo BuildVersionInfo(const QString &productName);
// Set once by each program's main() (tests may set it too); read by everyone. Until then it
// is BuildVersionInfo("Sonvale").
void SetVersionInfo(const VersionInfo &v);
const VersionInfo &GetVersionInfo();

} // namespace shell
