#pragma once
// Which pages may drive the program: a local file whose real path lies inside the help
// folder, or a page of the online help site reached over https (same host, port and path
// prefix as the configured address). Every other page is shown but never bound.
#include <QString>
#include <QUrl>

namespace fw::help {

// True when url is a file inside helpFolder (after resolving links and ".."), or an https
// page under onlineBase, which must itself be an https address.
bool IsTrustedHelpPage(const QUrl &url, const QString &helpFolder, const QString &onlineBase);

bool IsInsideHelpFolder(const QUrl &url, const QString &helpFolder);
bool IsUnderOnlineBase(const QUrl &url, const QString &onlineBase);

// Whether the help window's engine may load url at all (for a frame when subFrame): no local
// file outside the help folder, and no frame of the online help site's origin outside its
// pages, so that no document that could reach a help page's elements is untrusted.
bool HelpWindowMayLoad(const QUrl &url, bool subFrame, const QString &helpFolder, const QString &onlineBase);

} // namespace fw::help
