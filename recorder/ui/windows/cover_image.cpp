#include "recorder/ui/windows/cover_image.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace rec {

QImage DecodeCover(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "gif" && format != "bmp") return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kCoverMaxSide || size.height() > kCoverMaxSide) return {};
    return reader.read();
}

bool EnsurePrivateFolder(const QString &folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        const QString parent = QDir::cleanPath(folder + QStringLiteral("/.."));
        if (!QDir().mkpath(parent)) return false;
        if (::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool WriteCoverFile(const QString &folder, const QString &baseName, const QByteArray &bytes) {
    if (baseName.isEmpty() || baseName.contains(u'/') || baseName == u"." || baseName == u"..") return false;
    if (!EnsurePrivateFolder(folder)) return false;
    const QString path = folder + u'/' + baseName + QStringLiteral(".jpg");
    // The save file would write through a link at that name; the link goes instead.
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::unlink(native.constData()) != 0) return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace rec
