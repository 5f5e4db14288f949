#pragma once
// Tool tips that some notification areas show as rich text when the text looks like markup
// (the tray icon's tool tip under an X11 system tray); song data there must show as typed.
#include <QString>

namespace rec {

// text with an invisible zero-width space where markup would be recognised (after the first
// "<" of its first line, or an "&" that begins "&lt;"), so every tool tip shows it as plain
// text; text that cannot be taken for markup is returned unchanged.
QString PlainToolTip(const QString &text);

// The notification icon's tip as it is to be read: the tip's text carries every "&" of the
// song data as "&&&", as the notification area of the original platform wants it; here the
// tip shows its text as it is, so each "&&&" is one "&" again.
QString ShownTrayTip(const QString &trayTip);

} // namespace rec
