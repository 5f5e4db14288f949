#pragma once
// What a program does before it builds its first web engine: as root the engine runs without
// its sandbox (Chromium cannot sandbox a root process and would end the program), and an
// engine whose helper program is missing is not started at all (Qt would abort).
#include <QString>

namespace fw {

// True when a web engine may be built in this process. The first call prepares the engine
// and logs, once, that it runs without its sandbox (root) or why it cannot start (ERROR).
// Later calls give the same answer and log nothing.
bool PrepareWebEngine();

// The ERROR a window logs when it goes on without a web engine; what names the window.
void LogWebEngineMissing(const QString &what);

} // namespace fw
