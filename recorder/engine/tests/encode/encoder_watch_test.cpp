// The watch over running encoders: a job that neither uses processor time nor grows its
// output for the stall limit is stopped with its reason; one that gets on is left alone;
// one that ignores the stop is killed after the grace; StopAll stops what still runs.
#include "base/clock.h"
#include "recorder/engine/encoder_watch.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using engine::EncoderWatch;

TEST(EncoderWatch, StopsJobsWithoutProgressAndKillsThoseThatIgnoreTheStop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    base::FakeClock clock;
    base::ScopedClock inForce(clock);
    EncoderWatch watch;
    const QString output = dir.filePath(QStringLiteral("song.mp3"));
    const proc::JobId sleeper = proc::StartShellScript(QStringLiteral("exec sleep 600"), {});
    const proc::JobId writer =
        proc::StartShellScript(QStringLiteral("while :; do printf x >>\"$1\"; sleep 0.05; done"), {output});
    const proc::JobId stubborn = proc::StartShellScript(QStringLiteral("trap '' TERM; exec sleep 600"), {});
    ASSERT_NE(sleeper, 0);
    ASSERT_NE(writer, 0);
    ASSERT_NE(stubborn, 0);
    watch.Add(sleeper, QStringLiteral("MP3 sleeper"), dir.filePath(QStringLiteral("none.mp3")));
    watch.Add(writer, QStringLiteral("MP3 writer"), output);
    EXPECT_EQ(watch.Labels(), (QStringList{QStringLiteral("MP3 sleeper"), QStringLiteral("MP3 writer")}));

    // Looked at every two seconds, the writer gets on all along. On a busy machine the sleeper
    // may still be starting (using processor time) at the first looks, so its minute without
    // progress counts from whichever look saw it last get on: look until it has ended.
    int seconds = 0;
    for (; seconds < 4 * engine::kEncoderStallSeconds; seconds += 2) {
        QThread::msleep(150);
        if (proc::Status(sleeper).state != proc::JobState::Running) break;
        clock.advanceMs(2000);
        watch.Check();
    }
    ASSERT_TRUE(proc::WaitFor(sleeper, 10000)) << "a job without progress was not stopped";
    EXPECT_GE(seconds, engine::kEncoderStallSeconds) << "stopped before a minute without progress";
    EXPECT_EQ(proc::Status(writer).state, proc::JobState::Running);
    EXPECT_EQ(watch.Ended(sleeper), QStringLiteral("no progress for 60 s: stopped"));
    EXPECT_EQ(watch.Running(), 1);

    watch.Add(stubborn, QStringLiteral("MP3 stubborn"), QString());
    watch.StopAll(QStringLiteral("the end"));
    ASSERT_TRUE(proc::WaitFor(writer, 10000));
    EXPECT_FALSE(proc::WaitFor(stubborn, 300));
    clock.advanceMs(engine::kEncoderStopGraceMs);
    watch.Check();
    ASSERT_TRUE(proc::WaitFor(stubborn, 10000)) << "a job that ignores the stop was not killed";
    bool killed = false;
    EXPECT_EQ(watch.Ended(stubborn, &killed), QStringLiteral("the end"));
    EXPECT_TRUE(killed);
    EXPECT_EQ(watch.Ended(writer, &killed), QStringLiteral("the end"));
    EXPECT_FALSE(killed);
    EXPECT_EQ(watch.Running(), 0);
}

} // namespace
