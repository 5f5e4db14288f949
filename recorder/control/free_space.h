#pragma once
// The free space of the disk a folder lies on, as the minute check reads it.
#include <QString>

#include <cstdint>
#include <optional>

namespace rec {

struct FolderSpace {
    std::int64_t bytesAvailable = 0; // bytes the program may still write there
    QString volume;                  // identifies the mounted file system the folder lies on
};

class FreeSpaceSource {
public:
    virtual ~FreeSpaceSource() = default;
    // Nothing when the figure cannot be read (a folder that cannot be made, an unmounted
    // disk).
    virtual std::optional<FolderSpace> SpaceOf(const QString &folder) = 0;
};

// The figures of the mounted file systems; a missing folder is made first.
class StorageFreeSpace : public FreeSpaceSource {
public:
    std::optional<FolderSpace> SpaceOf(const QString &folder) override;
};

} // namespace rec
