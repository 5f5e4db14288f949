#include "platform/process/job_table.h"

#include <QCoreApplication>
#include <QPointer>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace proc {
namespace {

struct Callback {
    QPointer<QObject> context;
    std::function<void(const JobStatus &)> done;
};

struct Job {
    pid_t pid = 0;
    JobStatus status{JobState::Running, -1};
    std::vector<Callback> callbacks;
};

// Never destroyed: reaper threads may still report while the program ends.
struct Table {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<JobId, Job> jobs;
    JobId lastId = 0;
};

Table &table() {
    static Table *t = new Table;
    return *t;
}

// Hands the callbacks to the application thread; a context gone by then is skipped.
void Deliver(std::vector<Callback> callbacks, JobStatus status) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || callbacks.empty()) return;
    QMetaObject::invokeMethod(
        app,
        [callbacks = std::move(callbacks), status] {
            for (const Callback &c : callbacks)
                if (c.context) c.done(status);
        },
        Qt::QueuedConnection);
}

void Reap(JobId id, pid_t pid) {
    // The child is waited for without reaping it first: until the table says it ended, its
    // process id (and its process group's) can name no other process.
    siginfo_t info{};
    int w;
    do {
        w = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    } while (w < 0 && errno == EINTR);
    std::vector<Callback> callbacks;
    {
        std::lock_guard lock(table().mutex);
        int raw = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &raw, 0);
        } while (r < 0 && errno == EINTR);
        JobStatus st;
        if (r == pid && WIFEXITED(raw))
            st = {JobState::Exited, WEXITSTATUS(raw)};
        else if (r == pid && WIFSIGNALED(raw))
            st = {JobState::Crashed, WTERMSIG(raw)};
        else
            st = {JobState::Crashed, -1}; // reaped elsewhere: how it ended is unknown
        Job &job = table().jobs[id];
        job.status = st;
        callbacks.swap(job.callbacks);
        Deliver(std::move(callbacks), st);
    }
    table().ended.notify_all();
}

} // namespace

namespace detail {

bool WithRunningJob(JobId id, const std::function<void(pid_t)> &use) {
    std::lock_guard lock(table().mutex);
    auto it = table().jobs.find(id);
    if (it == table().jobs.end() || it->second.status.state != JobState::Running) return false;
    use(it->second.pid);
    return true;
}

JobId AddJob(pid_t pid) {
    JobId id;
    {
        std::lock_guard lock(table().mutex);
        id = ++table().lastId;
        table().jobs[id].pid = pid;
    }
    std::thread(Reap, id, pid).detach();
    return id;
}

} // namespace detail

JobStatus Status(JobId id) {
    std::lock_guard lock(table().mutex);
    auto it = table().jobs.find(id);
    return it == table().jobs.end() ? JobStatus{} : it->second.status;
}

bool AnyRunning() {
    std::lock_guard lock(table().mutex);
    for (const auto &[id, job] : table().jobs)
        if (job.status.state == JobState::Running) return true;
    return false;
}

bool WaitFor(JobId id, int ms) {
    std::unique_lock lock(table().mutex);
    auto it = table().jobs.find(id);
    if (it == table().jobs.end()) return false;
    return table().ended.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms),
                                  [&] { return table().jobs[id].status.state != JobState::Running; });
}

void WhenFinished(JobId id, QObject *context, std::function<void(const JobStatus &)> done) {
    std::lock_guard lock(table().mutex);
    auto it = table().jobs.find(id);
    if (it == table().jobs.end()) return;
    Callback c{context, std::move(done)};
    if (it->second.status.state == JobState::Running)
        it->second.callbacks.push_back(std::move(c));
    else
        Deliver({std::move(c)}, it->second.status);
}

} // namespace proc
