#pragma once
// Every running recorder holds a shared lock on its recording folder for as long as it runs,
// so a recorder that starts beside another one (as "-update" does) can tell that the WAVs
// there may still be written, and leaves them alone. The lock goes with the process: a
// killed recorder holds none, and its leftovers are repaired at the next start.
#include <QString>

namespace engine {

class RecordingFolderLock {
public:
    RecordingFolderLock() = default;
    RecordingFolderLock(const RecordingFolderLock &) = delete;
    RecordingFolderLock &operator=(const RecordingFolderLock &) = delete;
    ~RecordingFolderLock();

    // Takes the folder for this process alone: true when no other running recorder holds it
    // (its WAVs are nobody's now); false when one does or the folder cannot be opened.
    bool TakeAlone(const QString &folder);
    // From now on the folder is held shared, beside the other recorders (after TakeAlone,
    // whatever it returned). Waits a few seconds at most for a recorder that holds it alone.
    void Share();

private:
    int fd_ = -1;
};

} // namespace engine
