// The real recorder's first start, when no language is chosen yet. Unattended ("-dontask", the
// message log) it shows no chooser: it takes the language the chooser would offer, writes it
// to the user INI and logs it. On a display managed by openbox the chooser offers no close,
// Alt+F4 and Escape leave it open, Enter takes the language it offers (English for a locale
// without a language file), and one SIGTERM ends the run through its normal shutdown while it
// is open.
#include "platform/ini/ini.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/private_desktop.h"

#include <QElapsedTimer>
#include <csignal>

namespace {

using namespace e2e;

struct StartCase {
    const char *what;
    const char *lang;     // LANG of the session
    bool messageLog;      // SONVALE_MESSAGE_LOG set, else "-dontask"
    const char *expected; // the language taken
};

std::ostream &operator<<(std::ostream &os, const StartCase &c) {
    return os << c.what;
}

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(WriteSongsWav(folders.path(QStringLiteral("songs.wav")), {20}, 2));
        folders.writeUserIni({{"General", "Language", QString()}});
        env = folders.environment(folders.path(QStringLiteral("songs.wav")));
        for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QLatin1String(v));
    }
    QString language() const {
        return ini::GetString(folders.userIni(), QStringLiteral("General"), QStringLiteral("Language"),
                              QStringLiteral("<missing>"));
    }
    // Waits for the log to hold text (or the recorder to end).
    bool WaitForLog(QProcess &recorder, const QString &text, int ms) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (folders.logText().contains(text)) return true;
            if (recorder.state() != QProcess::Running) return folders.logText().contains(text);
            recorder.waitForFinished(100);
        }
        return false;
    }
    // One SIGTERM ends the run by itself.
    void Terminate(QProcess &recorder) {
        ASSERT_EQ(recorder.state(), QProcess::Running);
        ::kill(pid_t(recorder.processId()), SIGTERM);
        ASSERT_TRUE(WaitForQuit(recorder, 60000)) << "one SIGTERM did not end the run";
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
        EXPECT_TRUE(folders.logText().contains(QStringLiteral("\tEND "))) << folders.logText().toStdString();
    }

    RunFolders folders;
    QProcessEnvironment env;
};

class UnattendedFirstStart : public FirstStart, public ::testing::WithParamInterface<StartCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, UnattendedFirstStart,
    ::testing::Values(StartCase{"dontask_french_locale", "fr_FR.UTF-8", false, "english"},
                      StartCase{"message_log_french_locale", "fr_FR.UTF-8", true, "english"},
                      StartCase{"dontask_german_locale", "de_DE.UTF-8", false, "deutsch"},
                      StartCase{"message_log_german_locale", "de_DE.UTF-8", true, "deutsch"}),
    [](const auto &run) { return std::string(run.param.what); });

TEST_P(UnattendedFirstStart, TakesTheOfferedLanguageWritesAndLogsIt) {
    const StartCase &c = GetParam();
    env.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
    const QString messages = folders.path(QStringLiteral("messages.log"));
    QStringList args;
    if (c.messageLog)
        env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), messages);
    else
        args << QStringLiteral("-dontask");
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, args);
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The start goes on past the chooser by itself.
    ASSERT_TRUE(WaitForLog(recorder, QStringLiteral("\tLANGUAGE\t") + QLatin1String(c.expected), 60000))
        << folders.logText().toStdString();
    EXPECT_EQ(language(), QLatin1String(c.expected));
    if (c.messageLog) {
        QFile f(messages);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("Language: " + QByteArray(c.expected)));
    }
    Terminate(recorder);
    EXPECT_EQ(language(), QLatin1String(c.expected));
}

class ChooserWindow : public FirstStart {
protected:
    void SetUp() override {
        FirstStart::SetUp();
        if (!desktop.Start()) GTEST_SKIP() << desktop.Error().toStdString();
        desktop.AddTo(env);
        env.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
    }
    // The chooser: the program's first window, titled "Sonvale" (the main window is shown
    // only after it).
    QString WaitForChooser(QProcess &recorder) {
        QStringList found;
        testsupport::PrivateDesktop::WaitUntil(
            [&] {
                found = desktop.WindowsOf(recorder.processId(), QStringLiteral("Sonvale"));
                return !found.isEmpty() || recorder.state() != QProcess::Running;
            },
            60000);
        EXPECT_FALSE(folders.logText().contains(QStringLiteral("\tSTART"))) << "the start did not wait";
        return found.value(0);
    }

    testsupport::PrivateDesktop desktop;
};

TEST_F(ChooserWindow, HasNoCloseBoxIgnoresAltF4AndEscapeAndEnterTakesEnglish) {
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    const QString chooser = WaitForChooser(recorder);
    ASSERT_FALSE(chooser.isEmpty()) << "the chooser did not appear";
    // The window manager is told that the window offers no close: the Motif hints give its
    // functions (flag 1) without "all" (1) and without "close" (0x20). Openbox keeps its own
    // close button whatever the hints say; that button and Alt+F4 then ask the program, which
    // refuses.
    const QString hints = desktop.Property(chooser, QStringLiteral("_MOTIF_WM_HINTS"));
    const QStringList fields = hints.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    ASSERT_EQ(fields.size(), 5) << hints.toStdString();
    bool ok = false;
    const uint flags = fields[0].trimmed().toUInt(&ok, 16), functions = fields[1].trimmed().toUInt(&ok, 16);
    EXPECT_TRUE(flags & 1u) << hints.toStdString();
    EXPECT_FALSE(functions & 0x21u) << hints.toStdString();

    // Closing it without a choice leaves it open; Enter then takes what it offers.
    ASSERT_TRUE(desktop.Keys(chooser, {QStringLiteral("alt+F4"), QStringLiteral("Escape")}));
    ASSERT_TRUE(desktop.Keys(chooser, {QStringLiteral("Return")})) << "the chooser closed without a choice";
    ASSERT_TRUE(WaitForLog(recorder, QStringLiteral("\tSTART"), 60000)) << folders.logText().toStdString();
    EXPECT_EQ(language(), QStringLiteral("english"));
    Terminate(recorder);
}

TEST_F(ChooserWindow, OneSignalEndsTheRunWhileTheChooserIsOpen) {
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_FALSE(WaitForChooser(recorder).isEmpty()) << "the chooser did not appear";
    Terminate(recorder);
    EXPECT_TRUE(language().isEmpty()) << "nothing was chosen: " << language().toStdString();
}

} // namespace
