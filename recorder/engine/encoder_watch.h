#pragma once
// The encoder jobs still running and how they get on. A job that makes no progress (it uses
// no processor time and its output does not grow) for kEncoderStallSeconds is stopped and
// counts as failed; a run that ends by itself waits as long at most for the jobs still
// running, then stops them too. A job asked to stop that has not ended kEncoderStopGraceMs
// later is killed, and no job being stopped outlives the recorder.
#include "platform/process/process.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <map>

namespace engine {

inline constexpr int kEncoderStallSeconds = 60;
inline constexpr int kEncoderStopGraceMs = 3000;

class EncoderWatch {
public:
    EncoderWatch();
    ~EncoderWatch();
    EncoderWatch(const EncoderWatch &) = delete;
    EncoderWatch &operator=(const EncoderWatch &) = delete;

    // Watches a job that was started; label names it in the log ("MP3  Artist - Title"),
    // output is the file it writes ("" when unknown).
    void Add(proc::JobId job, const QString &label, const QString &output);
    // The job has ended and is no longer watched: why it was stopped ("" when it ended by
    // itself); killed: it had to be killed, so it could not clear up after itself.
    QString Ended(proc::JobId job, bool *killed = nullptr);
    // Asks every job still running to stop, for reason.
    void StopAll(const QString &reason);
    // Looks at each job's progress now (the watch does so every few seconds by itself).
    void Check();
    // The labels of the jobs watched, in the order they started.
    QStringList Labels() const;
    int Running() const { return int(jobs_.size()); }

private:
    struct Entry {
        QString label, output;
        std::int64_t ticks = -1; // processor time at the last look
        qint64 size = -1;        // the output's size at the last look
        std::int64_t progressMs = 0;
        QString stopReason; // "" while it is not being stopped
        std::int64_t stopMs = 0;
        bool killed = false;
    };
    void stop(proc::JobId job, Entry &e, const QString &reason, std::int64_t now);

    std::map<proc::JobId, Entry> jobs_;
    QTimer timer_;
};

} // namespace engine
