#include "recorder/ui/load_settings.h"

#include "base/convert.h"
#include "framework/app_globals.h"
#include "framework/forms/one_line_list.h"
#include "framework/forms/vb_controls.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/registry_settings.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "recorder/ui/frm_main.h"
#include "framework/settings_files.h"
#include "recorder/ui/skip_failure.h"

#include <QScrollBar>

namespace rec {

using namespace fw::forms;

namespace {

constexpr int kListBuffer = 32767;

// Names as the classic list call returns them into its buffer: those that fit.
QStringList Fitting(const QStringList &names) {
    QStringList out;
    int used = 0;
    for (const QString &n : names) {
        used += int(n.size()) + 1;
        if (used > kListBuffer - 1) break;
        out << n;
    }
    return out;
}

std::int16_t Int16(int v) {
    return vb::CInt(v);
}

class Loader {
public:
    Loader(frmMain &form, const QString &programFolder, const QString &productName)
        : f(form), ctx(form.Context()), s(ctx.settings), product(productName), programFolder_(programFolder) {
    }

    int Int(const QString &section, const QString &key, int def) const {
        return ini::GetInt(s.UserIniFile, section, key, def);
    }
    QString Text(const QString &section, const QString &key, const QString &def, int size = 255) const {
        return ini::GetString(s.UserIniFile, section, key, def, size);
    }
    // A check box that shows a Boolean global as 0 or 1.
    void Box(QCheckBox *c, const QString &key, int def, bool *global) {
        SkipFailure([&] {
            *global = Int(QStringLiteral("Options"), key, def) != 0;
            SetCheckValue(c, *global ? 1 : 0);
        });
    }
    // A check box given the key's integer as read.
    void RawBox(QCheckBox *c, const QString &section, const QString &key) {
        SkipFailure([&] { SetCheckValue(c, Int(section, key, 0)); });
    }
    void Quality(QComboBox *list, const QString &key, int def, std::int16_t *global) {
        SkipFailure([&] {
            *global = Int16(Int(QStringLiteral("Options"), key, def));
            SetListIndex(list, *global);
        });
    }
    void Space(QLineEdit *box, const QString &key, std::int32_t *global) {
        SkipFailure([&] {
            const QString text = Text(QStringLiteral("Options"), key, QStringLiteral("300"));
            *global = vb::IsNumeric(text) ? vb::CLng(vb::CDbl(text)) : 0;
            box->setText(QString::number(*global));
        });
    }

    void Run();

private:
    void FixedIni();
    frmMain &f;
    RecorderContext &ctx;
    RecorderSettings &s;
    QString product;
    QString programFolder_;
};

void Loader::FixedIni() {
    const QString fixed = s.FixedIniFile;
    SkipFailure([&] {
        for (const QString &name : Fitting(ini::KeyNames(fixed, QStringLiteral("URLs")))) {
            if (name.isEmpty()) continue;
            AddListItem(f.cmbURL, name);
            s.URLs << ini::GetString(fixed, QStringLiteral("URLs"), name, QString(), 255);
        }
    });
    const auto encode = [&](const char16_t *key) {
        return ini::GetString(fixed, QStringLiteral("Encode"), QString::fromUtf16(key), QString(), 255);
    };
    s.NormalizeCommand = encode(u"Normalize");
    s.EncodeCommands[WAV44] = encode(u"WAV44");
    s.EncodeCommands[WAV48] = encode(u"WAV48");
    s.EncodeCommands[WMA44] = encode(u"WMA44");
    s.EncodeCommands[WMA48] = encode(u"WMA48");
    s.EncodeCommands[MP3] = encode(u"MP3");
    s.EncodeCommands[OggVorbis] = encode(u"OggVorbis");
    struct Format {
        const char16_t *key;
        QComboBox *list;
        QStringList *params;
    };
    const Format formats[] = {{u"MP3", f.cmbMP3, &s.MP3Params},
                              {u"OggVorbis", f.cmbOgg, &s.OggVorbisParams},
                              {u"WMA44", f.cmbWMA44, &s.WMA44Params},
                              {u"WMA48", f.cmbWMA48, &s.WMA48Params}};
    for (const Format &fm : formats) {
        const QString key = QString::fromUtf16(fm.key);
        const QString names = ini::GetString(fixed, QStringLiteral("EncQuality"), key, QString(), 1024);
        const QString params = ini::GetString(fixed, QStringLiteral("EncParams"), key, QString(), 1024);
        *fm.params = params.isEmpty() ? QStringList() : params.split(u';');
        if (!names.isEmpty())
            for (const QString &n : names.split(u';')) AddListItem(fm.list, n);
    }
}

void Loader::Run() {
    const fw::SettingsFiles files = fw::LocateSettingsFiles(programFolder_, product);
    s.UserIniFile = files.UserIniFile;
    s.FixedIniFile = files.FixedIniFile;

    s.QuitAfterSilence = 300;
    ctx.pause.LevelMultiplier = 100;
    SkipFailure([&] { SetSliderValue(f.vscMultiplier, 100); });
    FixedIni();

    const QString Options = QStringLiteral("Options"), Mixer = QStringLiteral("Mixer");
    ctx.media.ProvidersEnable = Int(QStringLiteral("Providers"), QStringLiteral("Enable"), 1) != 0;
    s.FormPos = Text(QStringLiteral("Form"), QStringLiteral("Pos"), QString(), 100);
    s.FormState = Int(QStringLiteral("Form"), QStringLiteral("State"), 0);
    s.QuickButtonsPos = Text(QStringLiteral("QuickButtons"), QStringLiteral("Pos"), QString(), 100);
    s.QuickButtonsVisible = Int(QStringLiteral("QuickButtons"), QStringLiteral("Visible"), 1) != 0;
    s.QuickButtonsOldView = Int(QStringLiteral("QuickButtons"), QStringLiteral("OldView"), 0) != 0;
    SkipFailure([&] {
        s.URLsCurrent = Int16(Int(QStringLiteral("URLs"), QStringLiteral("Current"), 0));
        SetListIndex(f.cmbURL, s.URLsCurrent);
    });
    fw::app().LogToFile = Int(QStringLiteral("General"), QStringLiteral("LogToFile"), 1) != 0;
    fw::Language() = Text(QStringLiteral("General"), QStringLiteral("Language"), QString());
    ctx.capture.RecordInterval = Int(QStringLiteral("Record"), QStringLiteral("Interval"), 100);
    s.StopAfter = Int(QStringLiteral("Record"), QStringLiteral("StopAfter"), 60);
    f.txtRecordingPeriod->setText(QString::number(s.StopAfter));
    SkipFailure([&] {
        ctx.media.MixerAutoUpdate = Int(Mixer, QStringLiteral("AutoUpdate"), 0) != 0;
        SetCheckValue(f.chkMixerAutoUpdate, ctx.media.MixerAutoUpdate ? 1 : 0);
    });
    SkipFailure([&] { ctx.capture.InputDevice = Int16(Int(Mixer, QStringLiteral("InputDevice"), 1)); });
    RawBox(f.chk48kHz, Mixer, QStringLiteral("SPDIF48kHz"));
    ctx.capture.InputDeviceNames = Text(Mixer, QStringLiteral("InputDeviceNames"), QString());

    auto &paths = fw::app().Paths;
    paths[fw::TempPath] =
        fw::ExpandPlaceholders(Text(Options, QStringLiteral("TempPath"), QStringLiteral("%Temp%")));
    paths[fw::MusicPath] =
        fw::ExpandPlaceholders(Text(Options, QStringLiteral("MusicPath"), QStringLiteral("%MyMusic%")));
    if (paths[fw::MusicPath].toLower() == u"%mymusic%")
        paths[fw::MusicPath] = fw::GetSpecialFolder(0, shell::CSIDL_PERSONAL, true, false);
    paths[fw::LogFilePath] = fw::ExpandPlaceholders(
        Text(Options, QStringLiteral("LogFilePath"), QStringLiteral("%AppData%/") + product));
    for (int i = 0; i < 3; ++i) f.ShowPath(f.txtPath[i], paths[i]);

    Box(f.chkUseMusicSubfolder, QStringLiteral("UseMusicSubfolder"), 1, &s.UseMusicSubfolder);
    s.MusicFolderTemplate = Text(Options, QStringLiteral("MusicFolderTemplate"), QStringLiteral("%Genre%"));
    f.txtMusicFolderTemplate->setText(s.MusicFolderTemplate);
    s.MusicFileTemplate[0] =
        Text(Options, QStringLiteral("MusicFileTemplate1"), QStringLiteral("yymmddhhnnss"));
    f.txtMusicFileTemplate[0]->setText(s.MusicFileTemplate[0]);
    s.MusicFileTemplate[1] =
        Text(Options, QStringLiteral("MusicFileTemplate2"), QStringLiteral("%Artist% - %Title%"));
    f.txtMusicFileTemplate[1]->setText(s.MusicFileTemplate[1]);
    Box(f.chkNormalize, QStringLiteral("Normalize"), 0, &s.Normalize);
    Box(f.chkEncodeOffline, QStringLiteral("EncodeOffline"), 0, &s.EncodeOffline);
    RawBox(f.chkNoStartupInfo, Options, QStringLiteral("NoStartupInfo"));
    s.InfoAfterSilence = Int(Options, QStringLiteral("InfoAfterSilence"), 60);
    Box(f.chkRestartRadioIfSilent, QStringLiteral("RestartRadioIfSilent"), 0, &s.RestartRadioIfSilent);
    Box(f.chkStoreCoverImage, QStringLiteral("StoreCoverImage"), 1, &s.StoreCoverImage);
    Box(f.chkAutoExclude, QStringLiteral("AutoExclude"), 0, &s.AutoExclude);
    RawBox(f.chkDisableSoundScheme, Options, QStringLiteral("DisableSoundScheme"));
    RawBox(f.chkDelayUnload, Options, QStringLiteral("DelayUnload"));
    Box(f.chkQuitAfterRecording, QStringLiteral("QuitAfterRecording"), 0, &s.QuitAfterRecording);
    Box(f.chkDelTemp, QStringLiteral("DelTemp"), 0, &s.DelTemp);
    Box(f.chkDelTempFolder, QStringLiteral("DelTempFolder"), 0, &s.DelTempFolder);
    int storedEncoder = 0;
    SkipFailure([&] { storedEncoder = Int16(Int(Options, QStringLiteral("Encoder"), 0)); });
    Quality(f.cmbMP3, QStringLiteral("MP3Quality"), 5, &s.MP3Quality);
    Quality(f.cmbOgg, QStringLiteral("OggVorbisQuality"), 5, &s.OggVorbisQuality);
    Quality(f.cmbWMA44, QStringLiteral("WMA44Quality"), 2, &s.WMA44Quality);
    Quality(f.cmbWMA48, QStringLiteral("WMA48Quality"), 2, &s.WMA48Quality);
    SkipFailure([&] { f.optEncoder->Select(storedEncoder); });
    Space(f.txtLowTempSpace, QStringLiteral("LowTempSpace"), &s.LowTempSpace);
    Space(f.txtLowMusicSpace, QStringLiteral("LowMusicSpace"), &s.LowMusicSpace);
    RawBox(f.chkStartApp, Options, QStringLiteral("StartApp"));
    f.txtStartApp->setText(Text(Options, QStringLiteral("StartAppName"), QString()));
    f.txtStartAppCommandLine->setText(Text(Options, QStringLiteral("StartAppParams"), QString()));
    RawBox(f.chkStopApp, Options, QStringLiteral("StopApp"));
    f.txtStopApp->setText(Text(Options, QStringLiteral("StopAppName"), QString()));
    f.txtStopAppCommandLine->setText(Text(Options, QStringLiteral("StopAppParams"), QString()));

    const QString DoNotChange = QStringLiteral("DoNotChange");
    ctx.capture.RecordingBuffers = Int(DoNotChange, QStringLiteral("RecordingBuffers"), 30);
    SkipFailure([&] {
        ctx.capture.PollRecordingBuffers = Int16(Int(DoNotChange, QStringLiteral("PollRecordingBuffers"), 0));
        f.lstBufferFlag->SetListIndex(3 - ctx.capture.PollRecordingBuffers);
    });
    SkipFailure([&] {
        s.EncodeDelay = Int(DoNotChange, QStringLiteral("EncodeDelay"), 5000);
        f.lstEncodeDelay->SetListIndex(30 - int(vb::IntDiv(s.EncodeDelay + 999, 1000)));
    });
    ctx.capture.AudioBuffers = Int(DoNotChange, QStringLiteral("AudioBuffers"), 400);

    const auto date = [](const char16_t *name) {
        return vb::Val(fw::GetSettingHKCU(QStringLiteral("Flags"), QString::fromUtf16(name), 0).toString());
    };
    s.LastUpdateCheck = date(u"LastUpdateCheck");
    s.NextUpdateCheck = date(u"NextUpdateCheck");

    for (const QString &section : Fitting(ini::SectionNames(s.UserIniFile)))
        if (section.size() > 5 && section.startsWith(QStringLiteral("Mixer"), Qt::CaseSensitive))
            ctx.media.AddKnownSource(section.mid(5));
}

} // namespace

void LoadSettings(frmMain &form, const QString &programFolder, const QString &productName) {
    Loader(form, programFolder, productName).Run();
}

} // namespace rec
