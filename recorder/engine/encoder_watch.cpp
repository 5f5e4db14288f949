#include "recorder/engine/encoder_watch.h"

#include "base/clock.h"
#include "framework/localizer.h"

#include <QFileInfo>

namespace engine {
namespace {

constexpr int kLookEveryMs = 2000;

qint64 SizeOf(const QString &file) {
    if (file.isEmpty()) return -1;
    const QFileInfo fi(file);
    return fi.exists() ? fi.size() : -1;
}

} // namespace

EncoderWatch::EncoderWatch() {
    timer_.setInterval(kLookEveryMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
}

EncoderWatch::~EncoderWatch() {
    for (auto &[job, e] : jobs_)
        if (!e.stopReason.isEmpty()) proc::Stop(job, true);
}

void EncoderWatch::Add(proc::JobId job, const QString &label, const QString &output) {
    if (job == 0) return;
    Entry e;
    e.label = label;
    e.output = output;
    e.ticks = proc::CpuTicks(job);
    e.size = SizeOf(output);
    e.progressMs = base::clock().monotonicMs();
    jobs_[job] = e;
    if (!timer_.isActive()) timer_.start();
}

QString EncoderWatch::Ended(proc::JobId job, bool *killed) {
    const auto it = jobs_.find(job);
    if (killed) *killed = it != jobs_.end() && it->second.killed;
    if (it == jobs_.end()) return {};
    const QString reason = it->second.stopReason;
    jobs_.erase(it);
    if (jobs_.empty()) timer_.stop();
    return reason;
}

void EncoderWatch::StopAll(const QString &reason) {
    const std::int64_t now = base::clock().monotonicMs();
    for (auto &[job, e] : jobs_)
        if (e.stopReason.isEmpty()) stop(job, e, reason, now);
}

void EncoderWatch::stop(proc::JobId job, Entry &e, const QString &reason, std::int64_t now) {
    e.stopReason = reason;
    e.stopMs = now;
    // The encoder ends at once and the job's shell removes what it wrote.
    proc::Stop(job, false);
}

void EncoderWatch::Check() {
    const std::int64_t now = base::clock().monotonicMs();
    for (auto &[job, e] : jobs_) {
        if (!e.stopReason.isEmpty()) {
            if (!e.killed && now - e.stopMs >= kEncoderStopGraceMs) e.killed = proc::Stop(job, true);
            continue;
        }
        const std::int64_t ticks = proc::CpuTicks(job);
        if (ticks < 0) continue; // it has ended; its end is on its way
        const qint64 size = SizeOf(e.output);
        if (ticks != e.ticks || size != e.size) {
            e.ticks = ticks;
            e.size = size;
            e.progressMs = now;
        } else if (now - e.progressMs >= std::int64_t(kEncoderStallSeconds) * 1000) {
            stop(job, e,
                 fw::LogText(QStringLiteral("encoderstalled"), QStringLiteral("no progress for %1 s: stopped"),
                             {kEncoderStallSeconds}),
                 now);
        }
    }
}

QStringList EncoderWatch::Labels() const {
    QStringList out;
    for (const auto &[job, e] : jobs_) out << e.label;
    return out;
}

} // namespace engine
