#pragma once
// SIGTERM, SIGINT and SIGHUP end a program through its own shutdown, run from the event loop
// (never inside the signal handler); a second signal ends the process at once.
#include <functional>

namespace fw {

// Catches the three signals from now on. Call it first thing in main, before the application
// object exists, so that a signal during a slow start is kept rather than ending the process;
// call it again once the application exists: from then on a signal reaches the event loop.
void InstallQuitSignals();

// What the first signal runs: the program's normal shutdown. A signal that came before an
// action was set runs it as soon as it is set (from the event loop).
void SetQuitSignalAction(std::function<void()> action);

// Runs that same shutdown from the event loop's next turn, as a first signal would.
void RequestQuit();

} // namespace fw
