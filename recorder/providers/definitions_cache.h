#pragma once
// The station definitions as last read from their file. The file is read again only when it
// changed (another file put in its place, another size or modification time), so the web-page
// providers the supervisor makes while it looks for a source open no file.
#include "recorder/providers/page_definitions.h"

#include <QString>
#include <cstdint>

namespace providers {

class PageDefinitionsCache {
public:
    // The definitions of file, read again when it is another file than last time or changed.
    QList<PageDefinition> Definitions(const QString &file);

private:
    struct Stamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, mtimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp StampOf(const QString &file);

    QString file_;
    Stamp stamp_;
    bool trusted_ = false; // the stamp was old enough when read to tell every later change
    QList<PageDefinition> definitions_;
};

} // namespace providers
