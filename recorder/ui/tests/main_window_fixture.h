#pragma once
// A main window opened from a fixture user INI in a temporary home, with the program
// folder's files (templates, fixed INI, language files) in a temporary program folder and an
// engine double that records what the window asks of it.
#include "framework/app_globals.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/recording_interaction.h"
#include "framework/forms/user_interaction.h"
#include "framework/localizer.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "recorder/ui/frm_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

namespace rec::testing {

class FakePort : public EnginePort {
public:
    void SettingsChanged(RecorderContext &ctx) override {
        const QString enc = ini::GetString(ctx.settings.UserIniFile, QStringLiteral("Options"),
                                           QStringLiteral("Encoder"), QString());
        if (encoderWrites.isEmpty() || encoderWrites.last() != enc) encoderWrites << enc;
    }
    bool EncoderPresent(int format) override { return encoders.contains(format) || format == WAV44; }
    void MixerTakeSnapshot() override { calls << QStringLiteral("MixerTakeSnapshot"); }
    void MixerRestoreSnapshot() override { calls << QStringLiteral("MixerRestoreSnapshot"); }
    void SaveSoundScheme() override { calls << QStringLiteral("SaveSoundScheme"); }
    void DisableSoundScheme() override { calls << QStringLiteral("DisableSoundScheme"); }
    void RestoreSoundScheme() override { calls << QStringLiteral("RestoreSoundScheme"); }
    void HandOverCapture() override { calls << QStringLiteral("HandOverCapture"); }
    void CloseWavFile() override { calls << QStringLiteral("CloseWavFile"); }
    void CloseWaveIn() override { calls << QStringLiteral("CloseWaveIn"); }
    void EncodeFile() override { calls << QStringLiteral("EncodeFile"); }
    void ReleaseProvider() override { calls << QStringLiteral("ReleaseProvider"); }
    void CheckForUpdate(bool manual) override {
        calls << QStringLiteral("CheckForUpdate %1")
                     .arg(manual ? QStringLiteral("manual") : QStringLiteral("auto"));
    }
    void DiscardRecording() override { calls << QStringLiteral("DiscardRecording"); }
    QStringList FilesInUseByEncoders() override { return inUse; }
    DeferredReport Deferred() override { return deferred; }
    QString RecordingBaseName() const override { return baseName; }
    void PollWaveInBuffers() override { calls << QStringLiteral("PollWaveInBuffers"); }
    int StartProgram(const QString &file, const QString &params, const QString &folder) override {
        calls << QStringLiteral("StartProgram %1 [%2] %3").arg(file, params, folder);
        return startResult;
    }
    void EndProcess(int code) override {
        calls << QStringLiteral("EndProcess %1").arg(code);
        ++ends;
    }

    QStringList calls;
    QStringList encoderWrites;
    QList<int> encoders;
    QStringList inUse;
    DeferredReport deferred;
    QString baseName;
    int startResult = 42;
    int ends = 0;
};

// The help window as the windows call it: the pages asked for, " online" marking online ones.
class FakeWizard : public fw::forms::Form {
public:
    FakeWizard() : Form(QStringLiteral("frmWizard")) {
        procedures_.Add(QStringLiteral("SetUrl"), this, &FakeWizard::SetUrl);
    }
    void SetUrl(QString url, bool online) { urls << url + (online ? QStringLiteral(" online") : QString()); }
    QStringList urls;
};

// The test process's own temporary folder, read before a test points TMPDIR into its home (a
// later test in the same process would otherwise make its home in a folder already removed).
inline QString OuterTempPath() {
    static const QString path = QDir::tempPath();
    return path;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char *v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString dir = home.filePath(QString::fromLatin1(v));
            QDir().mkpath(dir);
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(v, dir.toLocal8Bit());
        }
        qputenv("SONVALE_REGISTRY_DIR", home.filePath(QStringLiteral("registry")).toLocal8Bit());
        shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), 2, 0, 7});
        programFolder = home.filePath(QStringLiteral("program"));
        QDir().mkpath(programFolder);
        for (const char *f : {"english.lang", "deutsch.lang"})
            QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/") + QString::fromLatin1(f),
                        programFolder + u'/' + QString::fromLatin1(f));
        fw::SetLanguageFolder(programFolder);
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::forms::SetDontAsk(false);
        userIni = home.filePath(QStringLiteral("XDG_CONFIG_HOME/Sonvale/Sonvale.ini"));
        logFolder = home.filePath(QStringLiteral("logs"));
        tempFolder = home.filePath(QStringLiteral("temp"));
        ctx.ProgramFolder = programFolder;
        UserIni("");
    }
    void TearDown() override {
        if (form) delete form.data();
        fw::forms::SetDontAsk(false);
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
    }

    // The user INI: the lines given, after a [General] Language and the folders of the test.
    void UserIni(const QByteArray &extra, bool withDefaults = true) {
        QDir().mkpath(QFileInfo(userIni).path());
        QFile f(userIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (withDefaults)
            f.write("[General]\r\nLanguage=english\r\n[Options]\r\nLogFilePath=" + logFolder.toUtf8() +
                    "\r\nTempPath=" + tempFolder.toUtf8() + "\r\n");
        f.write(extra);
    }
    void ProgramFile(const char *name, const QByteArray &content) {
        QFile f(programFolder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    frmMain &Open(const QStringList &args = {}) {
        form = new frmMain(ctx, port, args);
        form->Load();
        return *form;
    }
    QString Ini(const QString &section, const QString &key) const {
        return ini::GetString(userIni, section, key, QStringLiteral("<missing>"));
    }
    QString TodaysLog() const {
        QFile f(logFolder + u'/' + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                QStringLiteral(".log"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    QStringList BoxTexts() const {
        QStringList out;
        for (const auto &b : ui.boxes) out << b.text;
        return out;
    }

    QTemporaryDir home{OuterTempPath() + QStringLiteral("/main-window-XXXXXX")};
    QString programFolder, userIni, logFolder, tempFolder;
    RecorderContext ctx;
    FakePort port;
    fw::forms::RecordingInteraction ui;
    QPointer<frmMain> form;
};

} // namespace rec::testing
