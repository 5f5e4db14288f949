#include "recorder/control/free_space.h"

#include <QDir>
#include <QStorageInfo>

namespace rec {

std::optional<FolderSpace> StorageFreeSpace::SpaceOf(const QString &folder) {
    if (folder.isEmpty()) return std::nullopt;
    // A folder removed while the program runs is made again; one that cannot be made has
    // no figure.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) return std::nullopt;
    const QStorageInfo info(folder);
    if (!info.isValid() || !info.isReady()) return std::nullopt;
    const qint64 bytes = info.bytesAvailable();
    if (bytes < 0) return std::nullopt;
    return FolderSpace{bytes, QString::fromUtf8(info.device()) + u'|' + info.rootPath()};
}

} // namespace rec
