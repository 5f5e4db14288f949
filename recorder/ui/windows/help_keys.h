#pragma once
// The help keys of the small control windows: F1 and F12 open the window's own help page,
// F2 the assistant, F3 the search page; Alt with F1 or F2 opens the local page.
class QKeyEvent;
class QString;

namespace rec {

// True when the key was one of them (it is consumed then).
bool HandleSmallWindowHelpKey(const QKeyEvent &event, const QString &tag, bool &assistantActive);

} // namespace rec
