#pragma once
// The station definitions of "MSIE.ini": every section whose name begins with "- " describes
// one page (how it is found, where each media-data field is), in file order.
#include <QList>
#include <QString>

namespace providers {

struct FieldRule {
    QString Source, Selector, Pattern;
};

struct PageDefinition {
    QString Name;
    QString WindowClass, WindowTitle, DocTitle, DocURL;
    FieldRule Station, StationDesc, Artist, Title, Album, Cover, Status, Restart;
};

// The definitions of the file; none when it is missing or has no "- " section.
QList<PageDefinition> LoadDefinitions(const QString &file);

} // namespace providers
