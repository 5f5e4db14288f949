#include "recorder/providers/definitions_cache.h"

#include <QFile>
#include <sys/stat.h>
#include <time.h>

namespace providers {

namespace {

// A file changed within this time of its reading may change again without a new stamp (the
// clock of file times is coarse), so it is read again until it is older.
constexpr std::int64_t kSettledNs = 2'000'000'000;

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

PageDefinitionsCache::Stamp PageDefinitionsCache::StampOf(const QString &file) {
    struct stat st {};
    Stamp s;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::int64_t(st.st_size);
    s.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return s;
}

QList<PageDefinition> PageDefinitionsCache::Definitions(const QString &file) {
    const std::int64_t now = NowNs();
    const Stamp stamp = StampOf(file);
    if (trusted_ && file == file_ && stamp == stamp_) return definitions_;
    // The stamp is taken before the read: a write during it shows as a change next time.
    definitions_ = LoadDefinitions(file);
    file_ = file;
    stamp_ = stamp;
    trusted_ = !stamp.exists || now - stamp.mtimeNs > kSettledNs;
    return definitions_;
}

} // namespace providers
