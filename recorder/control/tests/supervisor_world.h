#pragma once
// The supervisor and the recording controls on a fake clock, with a window, an engine,
// providers, an update check and disk figures that record what is asked of them, a language
// file of short message texts and a daily log in a temporary folder.
#include "base/clock.h"
#include "framework/app_globals.h"
#include "framework/localizer.h"
#include "recorder/control/recording_controls.h"
#include "recorder/control/supervisor.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace rec::testing {

using B = RecordingBox;

class FakeView : public SupervisorView {
public:
    RecordingControls *controls = nullptr;

    // The recording frame as designed: the stop boxes, the minutes box and Skip disabled.
    std::map<B, int> values{
        {B::chkStartStop0, 0}, {B::chkStartStop1, 0}, {B::chkStopRecording0, 0}, {B::chkStopRecording1, 0}};
    std::map<B, bool> enabled{{B::chkStartStop0, true},
                              {B::chkStartStop1, true},
                              {B::chkStopRecording0, false},
                              {B::chkStopRecording1, false}};
    QString periodText = QStringLiteral("60");
    bool periodEnabled = false;
    bool stopLabelEnabled = false;
    bool refusePeriod = false;
    QString recordCaption = QStringLiteral("Record"); // key 1310 from the language file
    bool recordShowsStop = false;
    bool skipEnabled = false;

    struct Box {
        QString text;
        int style = 0;
        bool always = false;
    };
    QList<Box> boxes;
    std::function<void()> whileBoxOpen; // runs inside a shown box (timer events do so)
    bool dontAsk = false;

    QString providerCaption;
    int providerCaptionSets = 0;
    SongLabels labels;
    QList<SongTitle> titles;
    int timeRemainingCleared = 0;
    QList<int> recordingStates;
    QMap<int, QString> status;
    QString maxBuffers;
    QString quitAfterSilenceText = QStringLiteral("5");
    bool pageLoading = false;
    bool noStartupInfo = true;
    QString tabKey = QStringLiteral("TAB_RECORDING");
    QStringList calls; // tabs, help pages, scripts, covers, histogram, unload in order
    int coverLoads = 0;
    bool encodeTimer = false;
    int unloads = 0;
    int clicks = 0; // Click handlers raised by value changes

    int CheckValue(B box) const override { return values.at(box); }
    void SetCheckValue(B box, int value) override {
        if (values[box] == value) return;
        values[box] = value;
        ++clicks;
        if (!controls) return;
        switch (box) {
        case B::chkStartStop0:
            controls->chkStartStop_Click(0);
            break;
        case B::chkStartStop1:
            controls->chkStartStop_Click(1);
            break;
        case B::chkStopRecording0:
            controls->chkStopRecording_Click(0);
            break;
        case B::chkStopRecording1:
            controls->chkStopRecording_Click(1);
            break;
        }
    }
    // What a user's click on a box does.
    void Click(B box) { SetCheckValue(box, values[box] ^ 1); }
    bool IsEnabled(B box) const override { return enabled.at(box); }
    void SetEnabled(B box, bool on) override { enabled[box] = on; }

    QString RecordingPeriodText() const override { return periodText; }
    void SetRecordingPeriodText(const QString &text) override { periodText = text; }
    void SetRecordingPeriodEnabled(bool on) override { periodEnabled = on; }
    void SetStopRecordingLabelEnabled(bool on) override { stopLabelEnabled = on; }
    bool RefuseRecordingPeriod() override { return refusePeriod; }
    void ShowRecordButton(const QString &caption, bool recording) override {
        recordCaption = caption;
        recordShowsStop = recording;
    }
    void ShowSkipEnabled(bool on) override { skipEnabled = on; }
    int MsgBox(const QString &text, int style) override {
        if (dontAsk) return 1;
        return show({text, style, false});
    }
    int MsgBoxAlways(const QString &text, int style) override { return show({text, style, true}); }
    // Boxes opened from a tick: shown at once or, with holdBoxes, when closeHeldBoxes runs
    // (the ticks in between run while they are open).
    bool holdBoxes = false;
    QList<std::function<void()>> heldBoxes;
    void MsgBoxAfterTick(const QString &text, int style, bool always, std::function<void()> then) override {
        if (!always && dontAsk) {
            if (then) then();
            return;
        }
        auto open = [this, b = Box{text, style, always}, then] {
            show(b);
            if (then) then();
        };
        if (holdBoxes)
            heldBoxes.append(open);
        else
            open();
    }
    void AfterTick(std::function<void()> step) override {
        if (holdBoxes)
            heldBoxes.append(step);
        else
            step();
    }
    void closeHeldBoxes() {
        const auto boxesNow = std::exchange(heldBoxes, {});
        for (const auto &b : boxesNow) b();
    }

    QString ProviderCaption() const override { return providerCaption; }
    void SetProviderCaption(const QString &caption) override {
        providerCaption = caption;
        ++providerCaptionSets;
    }
    SongLabels ShownSong() const override { return labels; }
    void ShowSongLabels(const SongLabels &l) override { labels = l; }
    void ShowSongTitle(const SongTitle &t) override { titles.append(t); }
    void ClearTimeRemaining() override { ++timeRemainingCleared; }
    void ShowRecordingState(int state) override { recordingStates.append(state); }
    void SetStatus(int index, const QString &text) override { status[index] = text; }
    void SetMaxBuffersCaption(const QString &text) override { maxBuffers = text; }
    QString QuitAfterSilenceText() const override { return quitAfterSilenceText; }
    bool PageLoading() const override { return pageLoading; }
    bool NoStartupInfo() const override { return noStartupInfo; }
    QString SelectedTabKey() const override { return tabKey; }
    void SelectTab(const QString &key) override {
        tabKey = key;
        calls << QStringLiteral("SelectTab(%1)").arg(key);
    }
    void SetWizardUrl(const QString &page, bool online) override {
        calls << QStringLiteral("SetUrl(%1,%2)")
                     .arg(page, online ? QStringLiteral("true") : QStringLiteral("false"));
    }
    void StartFirstRunScript(const QString &language) override {
        calls << QStringLiteral("FirstRunScript(%1)").arg(language);
    }
    void LoadCoverImage(const QString &) override { ++coverLoads; }
    bool EncodeTimerEnabled() const override { return encodeTimer; }
    void SetEncodeTimerEnabled(bool on) override { encodeTimer = on; }
    bool DontAsk() const override { return dontAsk; }
    void UnloadMain() override {
        ++unloads;
        calls << QStringLiteral("Unload");
    }

private:
    int show(const Box &b) {
        boxes.append(b);
        if (whileBoxOpen) whileBoxOpen();
        return 1;
    }
};

class FakeEngine : public SupervisorEngine {
public:
    FakeEngine(engine::RecordingFlags &flags, engine::CaptureState &capture)
        : flags_(flags), capture_(capture) {}

    bool devicesOk = true;
    int deviceFills = 0;
    bool wavOpen = false;
    bool excluded = false;
    bool patternError = false;
    bool encodeError = false;
    int audioWrites = 0; // WriteAudioBuffers(false) calls
    int encodes = 0;
    QStringList calls; // forced writes, closes and discards with RecordNow at the call

    bool FillInputDevices() override {
        ++deviceFills;
        return devicesOk;
    }
    bool WriteAudioBuffers(bool force) override {
        if (!force) {
            ++audioWrites;
            return true;
        }
        calls << QStringLiteral("cut(RecordNow=%1)").arg(flags_.RecordNow);
        flags_.CutPending = false;
        return true;
    }
    void MarkSongChange() override {
        capture_.AudioMarkIndex = capture_.AudioWriteIndex;
        flags_.CutPending = true;
    }
    void RestartAtNewest() override {
        calls << QStringLiteral("restart");
        capture_.AudioReadIndex = capture_.AudioWriteIndex;
    }
    bool CloseWavFile() override {
        calls << QStringLiteral("close(RecordNow=%1)").arg(flags_.RecordNow);
        wavOpen = false;
        return true;
    }
    bool IsWavOpen() const override { return wavOpen; }
    QString WavFileName() const override { return wavOpen ? QStringLiteral("song.wav") : QString(); }
    void DiscardWavFile() override {
        calls << QStringLiteral("discard");
        wavOpen = false;
    }
    bool IsSongExcluded() override {
        if (patternError) throw std::runtime_error("Invalid pattern string");
        return excluded;
    }
    void ExcludedSongOpensNext() override { calls << QStringLiteral("excluded song opens next"); }
    void EncodeFile() override {
        ++encodes;
        if (encodeError) throw std::runtime_error("encoder template missing");
    }
    void ResumeAfterDiskFull() override {
        calls << QStringLiteral("resume after full disk");
        flags_.DiskFull = false;
        flags_.CaptureToFile = true;
    }

private:
    engine::RecordingFlags &flags_;
    engine::CaptureState &capture_;
};

class FakeUpdate : public UpdateCheck {
public:
    QList<bool> checks;
    std::function<void()> fail;
    void CheckForUpdate(bool manual) override {
        checks << manual;
        if (fail) fail();
    }
};

class FakeFreeSpace : public FreeSpaceSource {
public:
    QMap<QString, FolderSpace> space; // folder -> figure; a folder missing here is unreadable
    int reads = 0;
    std::optional<FolderSpace> SpaceOf(const QString &folder) override {
        ++reads;
        if (!space.contains(folder)) return std::nullopt;
        return space.value(folder);
    }
    static FolderSpace Megabytes(double mb, const QString &volume) {
        return {std::int64_t(mb * 1048576.0), volume};
    }
};

class NullHost : public providers::ProviderHost {
public:
    void LoadSourceSettings(const QString &) override {}
    void LoadMixerSection() override {}
    void ShowProviderDialog() override {}
};

// A provider that reads the station the test plays and records its life in a shared list.
class FakeProvider : public providers::clsProvider {
public:
    FakeProvider(providers::ProviderContext &ctx, QStringList &life, QString name, QString finds,
                 const engine::STATIONANDSONGDATA *station)
        : clsProvider(ctx, SourceProvider{}), life_(life), name_(std::move(name)), station_(station) {
        ctx_.media.SourceName = finds;
        life_ << QStringLiteral("new ") + name_;
    }
    ~FakeProvider() override { life_ << QStringLiteral("end ") + name_; }
    void GetStationData() override {
        ++polls;
        if (failPolls) throw std::runtime_error("window gone");
        if (station_) ctx_.media.LiveSongData = *station_;
    }
    bool RestartRadio() override {
        ++restarts;
        return true;
    }
    int polls = 0;
    int restarts = 0;
    bool failPolls = false;

private:
    QStringList &life_;
    QString name_;
    const engine::STATIONANDSONGDATA *station_;
};

// Probing: each kind finds the source the test names for it ("" = finds nothing).
class FakeProviders : public ProviderFactory {
public:
    FakeProviders(providers::ProviderContext &ctx, const engine::STATIONANDSONGDATA *station)
        : ctx_(ctx), station_(station) {}
    QStringList life;
    QString webFinds, playerFinds;
    void NewWebPageProvider(providers::CurrentProviderSlot &slot) override { make(slot, "web", webFinds); }
    void NewMediaPlayerProvider(providers::CurrentProviderSlot &slot) override {
        make(slot, "player", playerFinds);
    }
    void NewNoSourceProvider(providers::CurrentProviderSlot &slot) override {
        make(slot, "none", engine::kNoStationData);
    }

private:
    void make(providers::CurrentProviderSlot &slot, const char *name, const QString &finds) {
        slot.Replace<FakeProvider>(ctx_, life, QString::fromLatin1(name), finds, station_);
    }
    providers::ProviderContext &ctx_;
    const engine::STATIONANDSONGDATA *station_;
};

// Message texts "<number>[ %1[ %2]]" keep the expectations readable.
inline const char *kLanguage = "100=No title\n"
                               "705=silence %1\n"
                               "706=sound again\n"
                               "707=stopped after %1 min\n"
                               "708=recording stopped after %1 min\n"
                               "802=zero period\n"
                               "803=low disk\n804=low temp\n805=low music\n"
                               "814=lost buffers %1\n"
                               "soundlost=\" (%1 ms lost)\"\n"
                               "833=info low disk\n834=info low temp\n835=info low music\n"
                               "906=no free space figure for %1\n"
                               "907=update failed %1 %2\n"
                               "912=space again %1\n"
                               "1310=Record\n1311=Stop\n";

class World {
public:
    World() {
        QFile lang(dir.path() + QStringLiteral("/test.lang"));
        if (lang.open(QIODevice::WriteOnly)) lang.write(kLanguage);
        lang.close();
        fw::SetLanguageFolder(dir.path());
        fw::Language() = QStringLiteral("test");
        fw::ReleaseLocalizer();
        QDir(dir.path()).mkpath(QStringLiteral("log"));
        fw::app().Paths[fw::TempPath] = QStringLiteral("/data/temp");
        fw::app().Paths[fw::MusicPath] = QStringLiteral("/data/music");
        fw::app().Paths[fw::LogFilePath] = dir.path() + QStringLiteral("/log");
        fw::app().LogToFile = true;

        ctx.settings.InfoAfterSilence = 60;
        ctx.settings.QuitAfterSilence = 300;
        ctx.settings.EncodeDelay = 5000;
        ctx.settings.EndOfSongTimer = 300;
        ctx.settings.LowTempSpace = 300;
        ctx.settings.LowMusicSpace = 300;
        ctx.settings.NextUpdateCheck = 1e6; // far in the future
        ctx.media.ProvidersEnable = true;
        ctx.capture.RecordingBuffers = 30;
        view.controls = &controls;
        space.space[QStringLiteral("/data/temp")] = FakeFreeSpace::Megabytes(5000, QStringLiteral("disk1"));
        space.space[QStringLiteral("/data/music")] = FakeFreeSpace::Megabytes(5000, QStringLiteral("disk2"));
    }
    ~World() {
        slot.Release(); // the providers write their end into probes.life
        fw::Language().clear();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
        fw::app() = fw::AppGlobals();
    }

    // A source already identified and read by a provider in the slot.
    FakeProvider &identifySource(const QString &name = QStringLiteral("Radio One")) {
        return slot.Replace<FakeProvider>(providerCtx, probes.life, QStringLiteral("found"), name, &station);
    }
    FakeProvider *provider() { return dynamic_cast<FakeProvider *>(slot.get()); }

    // One processed tick a wall-clock second after the last.
    void tick() {
        clock.advanceMs(1000);
        supervisor.tmr1Second_Timer();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Ticks with a silence that grows by one second a tick.
    void silentTicks(int n) {
        for (int i = 0; i < n; ++i) {
            ++ctx.level.SilenceDuration;
            tick();
        }
    }

    // The day's log lines without their time: "INFO\ttext".
    QStringList log() const {
        QFile f(fw::app().Paths[fw::LogFilePath] + u'/' + clock.now().toString(QStringLiteral("yyyyMMdd")) +
                QStringLiteral(".log"));
        QStringList lines;
        if (!f.open(QIODevice::ReadOnly)) return lines;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
            if (!line.isEmpty()) lines << line.section(u'\t', 1);
        }
        return lines;
    }

    QTemporaryDir dir;
    base::FakeClock clock{QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0))};
    base::ScopedClock clockInForce{clock};
    RecorderContext ctx;
    engine::CaptureState capture;
    engine::STATIONANDSONGDATA station; // what the source plays
    NullHost host;
    providers::ProviderContext providerCtx{ctx.media, ctx.level, ctx.flags, host};
    providers::CurrentProviderSlot slot;
    FakeView view;
    FakeEngine engine{ctx.flags, capture};
    FakeProviders probes{providerCtx, &station};
    FakeUpdate update;
    FakeFreeSpace space;
    Supervisor supervisor{ctx, capture, slot, view, {engine, probes, update, space}};
    RecordingControls controls{ctx, view, engine, supervisor.state()};
};

} // namespace rec::testing
