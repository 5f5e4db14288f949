#pragma once
// The folders page host code may touch: the program's data folder and a private temporary
// folder. Names resolve inside one of them and never through a symbolic link; the check and
// the open are one step (openat2 beneath the folder), so a link swapped in later is refused too.
#include <QString>
#include <memory>
#include <optional>

namespace webhost {

class ConfinedFolders {
public:
    // Both folders are made with mode 0700 when missing.
    ConfinedFolders(const QString &dataFolder, const QString &tempFolder);
    ~ConfinedFolders();
    ConfinedFolders(const ConfinedFolders &) = delete;
    ConfinedFolders &operator=(const ConfinedFolders &) = delete;

    QString dataFolder() const { return data_.path; }
    QString tempFolder() const { return temp_.path; }

    // The full name a script's name stands for: "\" is a separator, a relative name lies in
    // the data folder; nullopt when it lies outside both folders.
    std::optional<QString> fullName(const QString &name) const;
    // open(2) flags; -1 when the name is outside, passes a link or cannot be opened.
    int open(const QString &name, int flags) const;
    bool remove(const QString &name) const;

private:
    struct Root {
        QString path;
        int fd = -1;
    };
    // The root a full name lies under and the name relative to it.
    std::optional<std::pair<const Root *, QString>> locate(const QString &name) const;

    Root data_, temp_;
};

} // namespace webhost
