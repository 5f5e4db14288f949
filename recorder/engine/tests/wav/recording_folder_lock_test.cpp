// The recording folder's lock: a recorder takes the folder alone only while no other one runs
// there. (Locks of separate opens conflict like those of separate processes.)
#include "recorder/engine/recording_folder_lock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

TEST(RecordingFolderLock, AloneOnlyWhileNoOtherRecorderHoldsTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto first = std::make_unique<engine::RecordingFolderLock>();
    EXPECT_TRUE(first->TakeAlone(dir.path()));
    first->Share();

    auto second = std::make_unique<engine::RecordingFolderLock>();
    EXPECT_FALSE(second->TakeAlone(dir.path())) << "the first recorder still runs";
    second->Share();
    first.reset();
    auto third = std::make_unique<engine::RecordingFolderLock>();
    EXPECT_FALSE(third->TakeAlone(dir.path())) << "the second recorder still runs";
    third->Share();
    second.reset();
    {
        engine::RecordingFolderLock fourth;
        EXPECT_FALSE(fourth.TakeAlone(dir.path())) << "the third recorder still runs";
    }
    third.reset();
    engine::RecordingFolderLock last;
    EXPECT_TRUE(last.TakeAlone(dir.path())) << "no recorder runs any more";

    engine::RecordingFolderLock missing;
    EXPECT_FALSE(missing.TakeAlone(dir.path() + QStringLiteral("/none")));
    missing.Share(); // nothing to hold; no harm
}
