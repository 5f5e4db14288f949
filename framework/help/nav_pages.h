#pragma once
// The help pages: the page lists used to step through them (the local ".nav" file, the
// online list) and the local help folder of the chosen language.
#include <QList>
#include <QString>

namespace fw::help {

struct NavEntry {
    QString Name; // the page's name
    QString Url;  // the page file, relative to the help base
    bool operator==(const NavEntry &o) const { return Name == o.Name && Url == o.Url; }
};
using NavList = QList<NavEntry>;

// Every section of the file in file order, each key with a non-empty name in file order.
NavList ReadLocalPages(const QString &navFile);
// Lines split at CR LF; a non-empty line with exactly one "=" gives Name=Url as they stand.
NavList ParseOnlinePages(const QString &text);

// The first folder of programFolder/HTML<major>/<language>, Help<major>/<language>,
// HTML/<language>, Help/<language> that exists, else programFolder; with a trailing "/".
QString ChooseHelpFolder(const QString &programFolder, int majorVersion, const QString &language);

// 1-based index of the first entry whose Name (Url) equals the text ignoring case; 0: none.
int FindNavEntryByName(const NavList &pages, const QString &name);
int FindNavEntryByUrl(const NavList &pages, const QString &url);

} // namespace fw::help
