#pragma once
// A temporary home (HOME, XDG folders, TMPDIR) with a program folder holding a fixed INI and
// the language files, a user INI whose folders lie in the test folder, WAV files as the
// recorder leaves them, and a small encoder that prints its arguments.
#include "framework/app_globals.h"
#include "framework/forms/recording_interaction.h"
#include "framework/localizer.h"
#include "framework/tests/temp_env.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/shell/folders.h"
#include "tests/support/tone_wav.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace dovtest {

// The recorder's four tags: station, artist, album, title.
inline QList<QPair<QByteArray, QByteArray>> Tags(const QString &station, const QString &artist,
                                                 const QString &album, const QString &title) {
    return {{"IGNR", station.toUtf8()},
            {"IART", artist.toUtf8()},
            {"IALB", album.toUtf8()},
            {"INAM", title.toUtf8()}};
}

inline bool WriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QString ReadText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class DovraneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const QString runtime = home.path(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        home.setVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), 2, 4, 69});
        programFolder = home.path(QStringLiteral("program"));
        QDir().mkpath(programFolder);
        for (const char *f : {"english.lang", "deutsch.lang", "Sonvale.ini"})
            QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/") + QString::fromLatin1(f),
                        programFolder + u'/' + QString::fromLatin1(f));
        fw::SetLanguageFolder(programFolder);
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        userIni = home.path(QStringLiteral("config/Sonvale/Sonvale.ini"));
        music = home.path(QStringLiteral("music"));
        logs = home.path(QStringLiteral("logs"));
        temp = home.path(QStringLiteral("temp"));
        recording = temp + QStringLiteral("/sonvale");
        QDir().mkpath(recording);
        printer = home.path(QStringLiteral("print args"));
        // Writes each argument in brackets to the file named by its first argument.
        WriteFile(printer,
                  "#!/bin/sh\nout=$1; shift; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n");
        QFile::setPermissions(printer, QFile::permissions(printer) | QFileDevice::ExeOwner);
        UserIni({});
    }
    void TearDown() override {
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
    }

    // The user INI: the test's folders, then the given [Options] lines.
    void UserIni(const QByteArray &options, const QByteArray &general = "Language=english\r\n") {
        ASSERT_TRUE(WriteFile(userIni, "[General]\r\n" + general + "[Options]\r\nTempPath=" + temp.toUtf8() +
                                           "\r\nMusicPath=" + music.toUtf8() +
                                           "\r\nLogFilePath=" + logs.toUtf8() + "\r\n" + options));
    }
    // The fixed INI: [Encode] and [EncParams] lines.
    void FixedIni(const QByteArray &encode, const QByteArray &params = {}) {
        ASSERT_TRUE(WriteFile(programFolder + QStringLiteral("/SonvaleFix.ini"),
                              "[Encode]\r\n" + encode + "\r\n[EncParams]\r\n" + params));
    }
    void ShippedFixedIni() {
        QFile::remove(programFolder + QStringLiteral("/SonvaleFix.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"),
                                programFolder + QStringLiteral("/SonvaleFix.ini")));
    }

    // The day's log lines without their time.
    QStringList LogLines() const {
        QStringList lines;
        for (const QString &l :
             ReadText(logs + u'/' + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                      QStringLiteral(".log"))
                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines << l.section(u'\t', 1);
        return lines;
    }

    static QStringList Files(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                      QDir::Name);
    }

    // Runs events until the job has ended and its end was handled.
    static bool WaitForJob(proc::JobId id, const std::function<bool()> &handled, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (proc::Status(id).state != proc::JobState::Running && handled()) return true;
            proc::WaitFor(id, 20);
        }
        return false;
    }

    fwtest::TempEnv home;
    QString programFolder, userIni, music, logs, temp, recording, printer;
    fw::forms::RecordingInteraction ui;
};

} // namespace dovtest
