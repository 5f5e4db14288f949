// The real recorder's first start, when no language is chosen yet. Unattended ("-dontask", the
// message log) it shows no chooser: it takes the language the chooser would offer, writes it
// to the user INI and logs it, in that language. On a display managed by openbox the chooser
// offers no close and no minimize, Alt+F4 and Escape leave it open, Enter takes the language
// it offers (English for a locale without a language file), a second start while it is open
// brings it forward and shows no main window, and one SIGTERM ends the run through its normal
// shutdown while it is open (its log line in the language offered).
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
    const char *taken;    // the log line's word for it, in that language
    const char *asked;    // the message log's line of the chooser, in that language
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
    ::testing::Values(StartCase{"dontask_french_locale", "fr_FR.UTF-8", false, "english", "taken without asking",
                                "Please select your language! Language: english"},
                      StartCase{"message_log_french_locale", "fr_FR.UTF-8", true, "english",
                                "taken without asking", "Please select your language! Language: english"},
                      StartCase{"dontask_german_locale", "de_DE.UTF-8", false, "deutsch",
                                "ohne Rückfrage übernommen", "Bitte wählen Sie Ihre Sprache! Sprache: deutsch"},
                      StartCase{"message_log_german_locale", "de_DE.UTF-8", true, "deutsch",
                                "ohne Rückfrage übernommen", "Bitte wählen Sie Ihre Sprache! Sprache: deutsch"}),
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
    EXPECT_TRUE(folders.logText().contains(QStringLiteral("\tLANGUAGE\t%1\t%2")
                                               .arg(QLatin1String(c.expected), QString::fromUtf8(c.taken))))
        << folders.logText().toStdString();
    if (c.messageLog) {
        QFile f(messages);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray lines = f.readAll();
        EXPECT_TRUE(lines.contains(c.asked)) << lines.toStdString();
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
    // Nor can it be iconified (which would leave no window of the program on the screen):
    // no minimize among its functions (8), and openbox offers none (button, menu, request).
    EXPECT_FALSE(functions & 0x08u) << hints.toStdString();
    const QString actions = desktop.Property(chooser, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE"))) << actions.toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"))) << actions.toStdString();
    desktop.Tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), chooser});
    EXPECT_FALSE(testsupport::PrivateDesktop::WaitUntil(
        [&] { return desktop.WindowsOf(recorder.processId(), QStringLiteral("Sonvale")).isEmpty(); }, 3000))
        << "the chooser was iconified";

    // Closing it without a choice leaves it open; Enter then takes what it offers.
    ASSERT_TRUE(desktop.Keys(chooser, {QStringLiteral("alt+F4"), QStringLiteral("Escape")}));
    ASSERT_TRUE(desktop.Keys(chooser, {QStringLiteral("Return")})) << "the chooser closed without a choice";
    ASSERT_TRUE(WaitForLog(recorder, QStringLiteral("\tSTART"), 60000)) << folders.logText().toStdString();
    EXPECT_EQ(language(), QStringLiteral("english"));
    Terminate(recorder);
}

// The log says that no language was chosen in the language the chooser offered.
TEST_F(ChooserWindow, OneSignalEndsTheRunWhileTheChooserIsOpen) {
    const struct {
        const char *lang, *line;
    } cases[] = {{"fr_FR.UTF-8", "no choice: the start was ended"},
                 {"de_DE.UTF-8", "keine Wahl: der Start wurde beendet"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        folders.writeUserIni({{"General", "Language", QString()}});
        QDir log(folders.path(QStringLiteral("log")));
        ASSERT_TRUE(log.removeRecursively() && log.mkpath(QStringLiteral(".")));
        env.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        QProcess recorder;
        StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        ASSERT_FALSE(WaitForChooser(recorder).isEmpty()) << "the chooser did not appear";
        Terminate(recorder);
        EXPECT_TRUE(language().isEmpty()) << "nothing was chosen: " << language().toStdString();
        EXPECT_TRUE(folders.logText().contains(QStringLiteral("\tLANGUAGE\t") + QString::fromUtf8(c.line)))
            << folders.logText().toStdString();
    }
}

// A second start while the chooser is open ends at once and brings the chooser forward: the
// first run's main window, not finished before a language is chosen, is not shown.
TEST_F(ChooserWindow, ASecondStartWhileItIsOpenShowsNoUnfinishedWindow) {
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    const QString chooser = WaitForChooser(recorder);
    ASSERT_FALSE(chooser.isEmpty()) << "the chooser did not appear";
    QProcess second;
    StartRecorder(second, QStringLiteral(SONVALE_RECORDER), env, folders, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(second, 60000)) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    // The main window would be mapped as soon as the first run takes the request.
    EXPECT_FALSE(testsupport::PrivateDesktop::WaitUntil(
        [&] { return desktop.WindowsOf(recorder.processId(), QStringLiteral("Sonvale.*")).size() > 1; }, 5000))
        << "a second window of the first run was shown";
    EXPECT_EQ(desktop.WindowsOf(recorder.processId(), QStringLiteral("Sonvale.*")), QStringList{chooser});
    EXPECT_TRUE(desktop.Keys(chooser, {QStringLiteral("Return")})) << "the chooser is gone";
    ASSERT_TRUE(WaitForLog(recorder, QStringLiteral("\tSTART"), 60000)) << folders.logText().toStdString();
    Terminate(recorder);
}

} // namespace
