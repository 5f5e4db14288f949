#pragma once
// Operations that need the machine-wide settings. When they cannot be written, the user is
// asked (message 989VI) whether the program shall start again with administrator rights; on
// Yes it starts itself through the platform's elevated start (pkexec) and ends. Where that
// start is not installed the user is told so (989NA) and nothing is restarted.
#include <QString>

namespace fw::forms {

// False when the caller may go on; True when it must stop (the program is being restarted,
// the user refused, or no elevated start is available). arguments: the command-line
// arguments of the restarted program.
bool ElevateIfNeeded(const QString &arguments);

// The argv for the elevated start of program with arguments (pkexec's own argv, without it):
// the display variables and the user's settings folders are handed on through env, as pkexec
// starts with a clean environment.
QStringList ElevatedStartArguments(const QString &program, const QString &arguments);

} // namespace fw::forms
