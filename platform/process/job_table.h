#pragma once
// The table of started jobs: one reaper thread per job waits for its end and records how
// it ended; waiters and finish callbacks are served from the table.
#include "platform/process/process.h"
#include <sys/types.h>

namespace proc::detail {

// Registers a started child and begins reaping it; returns its job id.
JobId AddJob(pid_t pid);

} // namespace proc::detail
