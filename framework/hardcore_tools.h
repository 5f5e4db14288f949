#pragma once
// Small stateless helpers every program uses: platform tests, text and byte utilities, the
// responsive wait, shell folders, names made safe for files and folders, path parts and the
// placeholder expander of path settings.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <iterator>

namespace fw {

// This platform counts as the NT family with the Vista-style audio model.
bool IsNT();
bool IsVista();
// "LX", kernel major, minor and patch (low 16 bits) joined by delimiter: "LX.6.1.0".
QString GetOSVersion(const QString &delimiter);

// The text up to its first NUL character.
QString StripNull(const QString &text);

template <class Container> bool IsArrayEmpty(const Container &a) {
    return std::size(a) == 0;
}

// Empty bytes: they become the text's single-byte (Windows-1252) form. Otherwise text is
// padded with NULs to bytes.size() characters and exactly that many bytes are copied.
void CopyStringToBytes(QByteArray &bytes, QString &text);

inline std::int16_t LoWord(std::int32_t v) {
    return static_cast<std::int16_t>(v & 0xFFFF);
}
inline std::uint8_t LoByte(std::int16_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Equal values give the second argument.
template <class T> T Max(T a, T b) {
    return a > b ? a : b;
}
template <class T> T Min(T a, T b) {
    return a < b ? a : b;
}

// The delivered programs never run inside a development environment.
inline bool IsRunningInIDE() {
    return false;
}

// Lets pending events run and sleeps 10 ms, repeatedly, until milliseconds have passed on the
// monotonic clock; at least one pass. Events (timers, other handlers) may run inside.
void WaitWithEvents(float milliseconds);

// The shell folder's path without a trailing "/" (shell::CSIDL_* ids); owner is unused here.
QString GetSpecialFolder(quintptr owner, int folderId, bool create, bool verify);

// Replaces : * ? " < > | and control characters by "_" and trims blanks; "/" and "\" stay,
// so a folder template keeps its subfolders.
QString CleanPath(const QString &text);
// CleanPath, then "/" and "\" replaced by "_" too: one name, no subfolders. The name never
// starts with "." (a hidden file) and leaves room for a clash suffix and an extension
// (kSongNameRoom) within what the file system takes.
QString CleanFileName(const QString &text);

// The longest file or folder name the file system takes, in bytes of its encoding (UTF-8).
inline constexpr int kNameMaxBytes = 255;
// What a song's name keeps free of that: " (9999)" and an extension such as ".mp3".
inline constexpr int kSongNameRoom = 16;
// Leading dots, which would hide the file or folder, each replaced by "_".
QString WithoutLeadingDots(QString name);
// name cut at a character boundary to at most maxBytes bytes of UTF-8, blanks at the cut
// removed; name itself when it fits.
QString FitNameBytes(const QString &name, int maxBytes);

enum PathPart {
    NameWithoutExtension = 1,
    Extension = 2,
    NameWithExtension = 3,
    FolderWithoutRoot = 4,
    LastFolderName = 5,
    ParentFolder = 6,
    RootFolder = 7,
};
// One part of a "/"-separated path; "" when the path holds no "/" or part is not 1 to 7.
QString GetPathPart(const QString &path, int part);

// Expands the placeholders of a path or address setting (%Temp%, %AppData%, %MyMusic%,
// %AppDir%, %Now%, %Year%, ..., %UserProfileName%, %LF%), then environment references
// %NAME%, then collapses doubled "/" after the first character.
QString ExpandPlaceholders(const QString &text);

} // namespace fw
