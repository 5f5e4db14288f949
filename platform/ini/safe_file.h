#pragma once
// Reading and replacing small text files that several processes share: writers hold an
// advisory lock on "<file>.lock" around read-modify-write and replace the file through a
// temporary file in the same folder, so readers need no lock and never see half a file.
#include <QByteArray>
#include <QString>
#include <optional>

namespace safefile {

enum class ReadStatus { Ok, Missing, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    QByteArray data;
};

// Whole content of path; Missing when there is no such file, Failed when it exists but
// cannot be read (no permission, a folder, an I/O error).
ReadResult Read(const QString &path);

// The file a write to path really changes: the target of a symbolic link, else path.
QString WriteTarget(const QString &path);

// Exclusive advisory lock for writers of path, held for the object's lifetime.
class WriteLock {
public:
    explicit WriteLock(const QString &path);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Replaces path by data atomically (temporary file, flushed to disk, renamed over path).
// A new file gets newFileMode (less the umask), an existing one keeps its mode. Refuses a
// file that exists but is not writable. On failure path is untouched and error says why.
bool Replace(const QString &path, const QByteArray &data, unsigned newFileMode, QString *error = nullptr);

} // namespace safefile
