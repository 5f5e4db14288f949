// What a running job is doing and how it is stopped: the processor time of its session, read
// from /proc, and signals to its process group.
#include "platform/process/job_table.h"
#include "platform/process/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace proc {
namespace {

// The session and the processor time (its own and that of the children it waited for) of
// one process, from /proc/<pid>/stat; false when it cannot be read.
bool ReadStat(const char *pid, long &session, std::int64_t &ticks) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    // The command name in parentheses may hold blanks and parentheses: the fields follow
    // its last ')'. Then: state ppid pgrp session ... utime stime cutime cstime (fields 3-17).
    const char *p = std::strrchr(buf, ')');
    if (!p) return false;
    ++p;
    long long fields[15] = {};
    for (int i = 0; i < 15; ++i) {
        while (*p == ' ') ++p;
        if (*p == '\0') return false;
        char *end = nullptr;
        if (i == 0) { // the state letter
            end = const_cast<char *>(p) + 1;
        } else {
            errno = 0;
            fields[i] = std::strtoll(p, &end, 10);
            if (end == p || errno != 0) return false;
        }
        p = end;
    }
    session = long(fields[3]);
    ticks = fields[11] + fields[12] + fields[13] + fields[14];
    return true;
}

// The processor time of every process of the session sid.
std::int64_t SessionTicks(pid_t sid) {
    DIR *dir = ::opendir("/proc");
    if (!dir) return 0;
    std::int64_t total = 0;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        long session = 0;
        std::int64_t ticks = 0;
        if (ReadStat(e->d_name, session, ticks) && session == long(sid)) total += ticks;
    }
    ::closedir(dir);
    return total;
}

} // namespace

std::int64_t CpuTicks(JobId id) {
    std::int64_t ticks = -1;
    // Every job starts a session of its own that its first process leads.
    detail::WithRunningJob(id, [&](pid_t pid) { ticks = SessionTicks(pid); });
    return ticks;
}

bool Stop(JobId id, bool force) {
    return detail::WithRunningJob(id, [&](pid_t pid) { ::killpg(pid, force ? SIGKILL : SIGTERM); });
}

} // namespace proc
