#pragma once
// The start location (Home) of a web host program, taken from its command line, and the two
// rules built on it: which documents count as coming from Home, and whether Home is trusted
// enough for its pages to run host code at all.
#include <QString>
#include <QUrl>

namespace webhost {

// The whole command line as one text. An existing folder (made absolute) gives a file address
// ending in "/"; an empty text gives defaultBase; any other text is a web address base ending
// in "/" when allowWebBase, else defaultBase.
QString HomeFromCommandLine(const QString &commandLine, const QString &defaultBase, bool allowWebBase);

// The address in the canonical form the browser reports: scheme and host lower-case, the
// default port dropped, "." and ".." resolved, percent-encoding normalised.
QString CanonicalAddress(const QString &address);

// Whether a document at url comes from home: its canonical address begins with home's at a
// "/" boundary. Folder homes compare case-sensitively, web homes without regard to case.
bool ComesFromHome(const QUrl &url, const QString &home);

// Whether the local file at url lies inside the folder of a local home, links resolved: the
// real path of the file (of the folder it would be in, when it does not exist) begins with
// the real path of home's folder. Always false for a home that is no local folder address.
bool FileInsideHome(const QUrl &url, const QString &home);

// Host code runs only for a home that is a local folder, an https address or an http address
// on a loopback host.
bool HostCodeAllowed(const QString &home);

} // namespace webhost
