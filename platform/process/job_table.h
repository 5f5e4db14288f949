#pragma once
// The table of started jobs: one reaper thread per job waits for its end and records how
// it ended; waiters and finish callbacks are served from the table.
#include "platform/process/process.h"
#include <functional>
#include <sys/types.h>

namespace proc::detail {

// Registers a started child and begins reaping it; returns its job id.
JobId AddJob(pid_t pid);
// Calls use with the job's process id while the job runs (its process is not reaped until
// the table says it ended, so the id names no other process meanwhile); false when it does
// not run.
bool WithRunningJob(JobId id, const std::function<void(pid_t)> &use);

} // namespace proc::detail
