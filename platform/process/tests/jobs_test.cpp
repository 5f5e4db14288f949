#include "platform/process/process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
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

} // namespace
