#include "recorder/engine/encoders_present.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// An executable script that prints text.
QString makeProgram(const QString &folder, const QString &name, const QByteArray &prints = {}) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\ncat <<'EOF'\n" + prints + "\nEOF\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

const QByteArray WmaEncoders = "Encoders:\n A....D aac   AAC\n A....D wmav2   WMA (Windows Media Audio 2)\n";
const QByteArray OtherEncoders = "Encoders:\n A....D aac   AAC\n V....D wmv2   Windows Media Video 8\n";

} // namespace

TEST(EncodersPresent, FoundInProgramFolderEncoderFolderOrPath) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString encoders = dir.filePath(QStringLiteral("share/sonvale"));
    const QString onPath = dir.filePath(QStringLiteral("path"));
    const QString sox = makeProgram(program, QStringLiteral("sox"));
    const QString lame = makeProgram(encoders, QStringLiteral("lame"));
    const QString oggenc = makeProgram(onPath, QStringLiteral("oggenc"));
    const QString ffmpeg = makeProgram(onPath, QStringLiteral("ffmpeg"), WmaEncoders);
    const EncodersPresent e = FindEncoders(program, encoders, QStringLiteral("/nonexistent:") + onPath);
    EXPECT_EQ(e.ssrc, sox);
    EXPECT_EQ(e.lame, lame);
    EXPECT_EQ(e.oggenc, oggenc);
    EXPECT_EQ(e.wma, ffmpeg);
    EXPECT_TRUE(e.Wav48() && e.Mp3() && e.OggVorbis() && e.Wma());
}

TEST(EncodersPresent, TheProgramFolderWinsAndNonExecutablesDoNotCount) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bin"));
    const QString onPath = dir.filePath(QStringLiteral("path"));
    const QString mine = makeProgram(program, QStringLiteral("lame"));
    makeProgram(onPath, QStringLiteral("lame"));
    makeProgram(onPath, QStringLiteral("oggenc"));
    QFile(QDir(onPath).filePath(QStringLiteral("oggenc"))).setPermissions(QFile::ReadOwner);
    const EncodersPresent e = FindEncoders(program, QString(), onPath);
    EXPECT_EQ(e.lame, mine);
    EXPECT_FALSE(e.OggVorbis());
    EXPECT_FALSE(e.Wav48());
}

TEST(EncodersPresent, WmaNeedsAnFfmpegWithAWmaAudioEncoder) {
    QTemporaryDir dir;
    makeProgram(dir.path(), QStringLiteral("ffmpeg"), OtherEncoders);
    EXPECT_FALSE(FindEncoders(dir.path(), QString(), QString()).Wma());
    makeProgram(dir.path(), QStringLiteral("ffmpeg"), WmaEncoders);
    EXPECT_TRUE(FindEncoders(dir.path(), QString(), QString()).Wma());
}

// Started ahead of its use, the search answers the same, also when events handled meanwhile
// saw ffmpeg end.
TEST(EncodersPresent, ASearchStartedAheadAnswersWhenAsked) {
    QTemporaryDir dir;
    const QString ffmpeg = makeProgram(dir.path(), QStringLiteral("ffmpeg"), WmaEncoders);
    for (const bool eventsMeanwhile : {false, true}) {
        EncoderSearch search(dir.path(), QString(), QString());
        if (eventsMeanwhile) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(search.Result().wma, ffmpeg) << eventsMeanwhile;
        EXPECT_EQ(search.Result().wma, ffmpeg) << "asked again";
    }
}

TEST(EncodersPresent, TheEncoderFolderJoinsPathOnce) {
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/usr/bin:/bin");
    EXPECT_TRUE(AppendToPath(QStringLiteral("/opt/enc/")));
    EXPECT_EQ(qgetenv("PATH"), QByteArray("/usr/bin:/bin:/opt/enc"));
    EXPECT_FALSE(AppendToPath(QStringLiteral("/opt/enc")));
    EXPECT_TRUE(AppendToPath(QStringLiteral("/opt/Enc")));
    qputenv("PATH", saved);
}

TEST(EncodersPresent, AJobRunsUntilItsProcessHasEnded) {
    QTemporaryDir dir;
    const QString flag = dir.filePath(QStringLiteral("go"));
    const proc::JobId job =
        proc::StartShellScript(QStringLiteral("while [ ! -e \"$1\" ]; do sleep 0.02; done"), {flag});
    ASSERT_NE(job, 0);
    EXPECT_TRUE(EncoderJobRunning({0, job}));
    QFile f(flag);
    f.open(QIODevice::WriteOnly);
    f.close();
    ASSERT_TRUE(proc::WaitFor(job, 10000));
    EXPECT_FALSE(EncoderJobRunning({job}));
    EXPECT_FALSE(EncoderJobRunning({}));
}
