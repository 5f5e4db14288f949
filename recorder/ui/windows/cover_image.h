#pragma once
// Cover images: what counts as one, and the cover file beside a temporary recording.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace rec {

inline constexpr qint64 kCoverMaxBytes = 1000000; // a larger download is refused whole
inline constexpr int kCoverMaxSide = 4096;        // pixels

// A cover holds more than 1024 bytes (fewer stand for "none").
inline bool HoldsCover(const QByteArray &bytes) {
    return bytes.size() > 1024;
}
// The picture of downloaded bytes: JPEG, PNG, GIF or BMP told from the content, at most
// kCoverMaxSide pixels each way; a null image for anything else.
QImage DecodeCover(const QByteArray &bytes);
// The folder exists as a directory of this user (made with mode 0700 when missing) and is no link.
bool EnsurePrivateFolder(const QString &folder);
// Writes bytes as folder/baseName.jpg, replacing (never following) what stands at that name.
bool WriteCoverFile(const QString &folder, const QString &baseName, const QByteArray &bytes);

} // namespace rec
