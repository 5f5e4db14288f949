#pragma once
// Files a process run as root writes into another user's folders (the restart with
// administrator rights writes the user's settings and logs) stay that user's: a file it
// replaces keeps its owner, and one it makes belongs to the folder's owner, so the user's
// own runs can still read and write them.
#include <QString>

#include <sys/stat.h>

namespace safefile {

// Gives the open file fd the owner of replaced (a file it stands in for), else of folder;
// nothing unless the process runs as root and that owner is another user.
void KeepOwner(int fd, const struct stat *replaced, const QString &folder);

// The same for a folder just made, by its path: it takes its parent folder's owner.
void KeepFolderOwner(const QString &folder);

} // namespace safefile
