#include "platform/audio/priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace audio {

void RaiseThreadPriority() {
    // On Linux a nice value belongs to the thread whose id is given.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, tid);
    if (now > -10) (void)setpriority(PRIO_PROCESS, tid, -10);
}

} // namespace audio
