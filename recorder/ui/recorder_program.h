#pragma once
// The recorder program's entry: it prepares the application and loads the main window,
// whose load is the whole start-up; the program then runs in the window's events.
#include <functional>

namespace rec {

class RecorderWiring;

// prepare runs on the engine before the window is built (a test source of media data).
int RunRecorder(int argc, char **argv, const std::function<void(RecorderWiring &)> &prepare = {});

} // namespace rec
