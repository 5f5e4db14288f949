#include "platform/process/process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ProcessJobs, KnowsWhetherAJobStillRuns) {
    const proc::JobId id = proc::StartShellScript(QStringLiteral("read x"), {});
    // stdin is /dev/null, so the job ends by itself; a sleeping one shows the running state.
    const proc::JobId sleeper = proc::StartShellScript(QStringLiteral("sleep 0.5"), {});
    EXPECT_EQ(proc::Status(sleeper).state, proc::JobState::Running);
    EXPECT_TRUE(proc::AnyRunning());
    EXPECT_FALSE(proc::WaitFor(sleeper, 10));
    ASSERT_TRUE(proc::WaitFor(sleeper, 10000));
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    EXPECT_EQ(proc::Status(sleeper).state, proc::JobState::Exited);
    EXPECT_FALSE(proc::AnyRunning());
}

TEST(ProcessJobs, UnknownJobsHaveNoState) {
    EXPECT_EQ(proc::Status(0).state, proc::JobState::Unknown);
    EXPECT_EQ(proc::Status(999999).state, proc::JobState::Unknown);
    EXPECT_FALSE(proc::WaitFor(999999, 0));
}

TEST(ProcessJobs, ReportsTheEndOnTheApplicationThread) {
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    std::vector<int> codes;
    const proc::JobId slow = proc::StartShellScript(QStringLiteral("sleep 0.2; exit 4"), {});
    const proc::JobId done = proc::StartShellScript(QStringLiteral("exit 5"), {});
    ASSERT_TRUE(proc::WaitFor(done, 10000));
    auto check = [&](const proc::JobStatus &st) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        codes.push_back(st.exitCode);
        if (codes.size() == 2) loop.quit();
    };
    proc::WhenFinished(slow, &loop, check);
    proc::WhenFinished(done, &loop, check); // already ended: reported all the same
    loop.exec();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{4, 5}));
}

TEST(ProcessJobs, SkipsCallbacksWhoseContextIsGone) {
    bool called = false;
    auto context = std::make_unique<QObject>();
    const proc::JobId id = proc::StartShellScript(QStringLiteral("exit 0"), {});
    proc::WhenFinished(id, context.get(), [&](const proc::JobStatus &) { called = true; });
    context.reset();
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// A job that works uses processor time, one that sleeps none; stopping a job ends every
// process of it (a sleeping child of its shell too), and a job that ignores SIGTERM ends by
// force. An ended job is neither measured nor stopped.
TEST(ProcessJobs, MeasuresTheWorkOfAJobAndStopsItWithItsChildren) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pids = dir.filePath(QStringLiteral("pids"));
    const proc::JobId busy = proc::StartShellScript(QStringLiteral("while :; do :; done"), {});
    const proc::JobId idle =
        proc::StartShellScript(QStringLiteral("sleep 600 & echo $! >\"$1\"; wait"), {pids});
    const proc::JobId stubborn = proc::StartShellScript(QStringLiteral("trap '' TERM; sleep 600"), {});
    ASSERT_NE(busy, 0);
    ASSERT_NE(idle, 0);
    ASSERT_NE(stubborn, 0);
    const std::int64_t busyAtStart = proc::CpuTicks(busy);
    ASSERT_GE(busyAtStart, 0);
    std::int64_t busyNow = busyAtStart;
    for (int i = 0; i < 1000 && busyNow <= busyAtStart + 5; ++i) {
        QThread::msleep(10);
        busyNow = proc::CpuTicks(busy);
    }
    EXPECT_GT(busyNow, busyAtStart + 5) << "a busy job used no processor time";
    pid_t child = 0;
    for (int i = 0; i < 1000 && child == 0; ++i) {
        QFile f(pids);
        if (f.open(QIODevice::ReadOnly)) child = pid_t(f.readAll().trimmed().toInt());
        if (child == 0) QThread::msleep(10);
    }
    ASSERT_GT(child, 0);
    const std::int64_t idleAtStart = proc::CpuTicks(idle);
    QThread::msleep(300);
    EXPECT_LE(proc::CpuTicks(idle), idleAtStart + 1) << "a sleeping job counted as working";

    EXPECT_TRUE(proc::Stop(busy, false));
    EXPECT_TRUE(proc::Stop(idle, false));
    ASSERT_TRUE(proc::WaitFor(busy, 10000));
    ASSERT_TRUE(proc::WaitFor(idle, 10000));
    EXPECT_EQ(proc::Status(busy).state, proc::JobState::Crashed);
    // The shell's child got the signal too: it does not live on.
    bool childGone = false;
    for (int i = 0; i < 1000 && !childGone; ++i) {
        childGone = ::kill(child, 0) != 0 && errno == ESRCH;
        if (!childGone) QThread::msleep(10);
    }
    EXPECT_TRUE(childGone) << "the job's sleeping child lives on";

    EXPECT_TRUE(proc::Stop(stubborn, false));
    EXPECT_FALSE(proc::WaitFor(stubborn, 300));
    EXPECT_TRUE(proc::Stop(stubborn, true));
    ASSERT_TRUE(proc::WaitFor(stubborn, 10000));
    EXPECT_EQ(proc::Status(stubborn).exitCode, SIGKILL);

    EXPECT_FALSE(proc::Stop(busy, true));
    EXPECT_EQ(proc::CpuTicks(busy), -1);
}

} // namespace
