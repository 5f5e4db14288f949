#include "recorder/engine/recording_folder_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace engine {

RecordingFolderLock::~RecordingFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordingFolderLock::TakeAlone(const QString &folder) {
    if (fd_ >= 0) ::close(fd_);
    // Not passed on to the encoders this process starts: the lock ends with the recorder.
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return false;
    int r;
    do r = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

void RecordingFolderLock::Share() {
    if (fd_ < 0) return;
    // Another recorder holds it alone only while it repairs its leftovers at its start.
    const timespec pause{0, 20 * 1000 * 1000};
    for (int tries = 0; tries < 250; ++tries) {
        if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace engine
