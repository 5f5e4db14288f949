#pragma once
// Starting programs: hidden (no terminal), below-normal priority, a working folder,
// detached and reaped, with launch results as the classic shell-execute codes; command
// templates whose values are passed as positional parameters, never as shell text.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QObject;

namespace proc {

// Launch result codes (values above 32 mean success, as the shell's).
enum LaunchCode : int {
    OutOfResources = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    BadExeFormat = 11,
    Started = 42
};

struct StartOptions {
    QString workingFolder; // "" = the program folder
    bool belowNormalPriority = true;
    QString stdoutFile; // "" = discard; else stdout and stderr are appended to it
    QString searchPath; // "" = the caller's PATH; else the PATH the job runs with
};

using JobId = std::int64_t; // 0 = not started

// Starts program with argv (no shell). A program without "/" is looked up in PATH.
// The job runs in its own session (no terminal, stdin from /dev/null) and outlives the
// caller. Returns the job id, or 0 and a code in *code (Started on success).
JobId Start(const QString &program, const QStringList &args, const StartOptions &opt = {},
            int *code = nullptr);
// Runs one /bin/sh script whose outside values arrive as "$1", "$2", ... "${10}" ...
// (positional parameters; $0 is "sonvale-job"). The values never become shell text.
JobId StartShellScript(const QString &script, const QStringList &values, const StartOptions &opt = {},
                       int *code = nullptr);

enum class JobState { Unknown, Running, Exited, Crashed };
struct JobStatus {
    JobState state = JobState::Unknown;
    int exitCode = -1; // Exited: the exit status; Crashed: the signal number
};
JobStatus Status(JobId id);
bool AnyRunning();
// Waits (pumping nothing) up to ms for the job to end; true when it ended.
bool WaitFor(JobId id, int ms);
// The processor time (clock ticks) the job's processes have used so far, those that ended
// included; -1 when the job does not run. A job that gets on with its work uses some.
std::int64_t CpuTicks(JobId id);
// Sends the job's process group SIGTERM, or with force SIGKILL; false when the job does not
// run. (A job's processes share the group its first process leads, unless one leaves it.)
bool Stop(JobId id, bool force);
// Calls done once the job has ended, on the thread of the application object, while
// context still exists. A job that has already ended is reported at the next event loop turn.
void WhenFinished(JobId id, QObject *context, std::function<void(const JobStatus &)> done);

} // namespace proc
