#pragma once
// SIGTERM, SIGINT and SIGHUP end a program through its own shutdown, run from the event loop
// (never inside the signal handler); a second signal ends the process at once.
#include <functional>

namespace fw {

// Catches the three signals from now on. Call once, after the application object exists.
void InstallQuitSignals();

// What the first signal runs: the program's normal shutdown. A signal that came before an
// action was set runs it as soon as it is set (from the event loop).
void SetQuitSignalAction(std::function<void()> action);

// Runs that same shutdown from the event loop's next turn, as a first signal would.
void RequestQuit();

} // namespace fw
