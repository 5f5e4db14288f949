#pragma once
// Operations that need the machine-wide settings. Here the machine hive is a file of the
// user's, so there is no administrator to become: when it can be written nothing is needed;
// when it cannot, the user is told why (message 989VI) and nothing is restarted.
#include <QString>

namespace fw::forms {

// False when the caller may go on; True when it must stop (the machine settings cannot be
// written, and the user has been told). arguments: what a restarted program would be given.
bool ElevateIfNeeded(const QString &arguments);

} // namespace fw::forms
