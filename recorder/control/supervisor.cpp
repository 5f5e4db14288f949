#include "recorder/control/supervisor.h"

#include "base/clock.h"
#include "framework/localizer.h"
#include "recorder/control/supervisor_log.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace rec {
namespace {

constexpr int kTitleUnknownMessage = 100;
constexpr int kLostBuffersMessage = 814;
const QString kSoundLostMessage = QStringLiteral("soundlost");
constexpr std::int16_t kMaxSecondsSinceChange = 32767;
constexpr int kTrayTipLength = 63;

bool NoSource(const QString &sourceName) {
    return sourceName.isEmpty() || sourceName == engine::kNoStationData;
}

// The tray tip shows "&" only when it is tripled.
QString TipText(QString text) {
    return text.replace(u'&', QStringLiteral("&&&"));
}

} // namespace

Supervisor::Supervisor(RecorderContext &ctx, engine::CaptureState &capture,
                       providers::CurrentProviderSlot &provider, SupervisorView &view,
                       SupervisorServices services)
    : ctx_(ctx), capture_(capture), provider_(provider), view_(view), services_(services) {}

void Supervisor::unload() {
    Stop();
    view_.UnloadMain();
}

std::int64_t Supervisor::SecondAt(std::int64_t monotonicMs) const {
    if (state_.FirstTickMs < 0) return -1;
    return (monotonicMs - state_.FirstTickMs + 999) / 1000;
}

int Supervisor::MsToMiddleOfNextSecond(std::int64_t monotonicMs) const {
    const std::int64_t second = std::max<std::int64_t>(SecondAt(monotonicMs), 0);
    return int(state_.FirstTickMs + second * 1000 + 500 - monotonicMs);
}

void Supervisor::tmr1Second_Timer() {
    if (stopped_) return;
    // A second in which no tick ran is not made up; every count counts processed ticks. The
    // seconds are counted on the monotonic clock, so a change of the wall clock neither
    // repeats nor stops the ticks. The first tick ends the supervisor's first second: the
    // next tick (which opens the capture device) need not wait for a clock second to turn.
    const std::int64_t ms = base::clock().monotonicMs();
    if (state_.FirstTickMs < 0) state_.FirstTickMs = ms;
    const std::int64_t second = SecondAt(ms);
    if (second == state_.LastSecond) return;
    state_.LastSecond = second;

    if (!startUpTick()) return;
    if (ctx_.media.ProvidersEnable) mediaDataStep();
    showSource();
    showSong();
    mirrorFlags();
    showRecordingState();
    countDown();
    if (!superviseSilence()) return;
    reportLostBuffers();
    fixedTimeStep();
    services_.engine.WriteAudioBuffers(false);
    state_.MinutePhase = std::int16_t((state_.MinutePhase + 1) % 60);
    if (state_.MinutePhase == 0) RunMinuteChecks();
}

// The capture device opens on the second processed tick; false when the program ends there.
bool Supervisor::startUpTick() {
    const std::int32_t n = state_.SupervisorTicks;
    state_.SupervisorTicks = n + 1;
    if (n != 1) return true;
    if (!services_.engine.FillInputDevices()) {
        // The program ends once the box that says why has been closed.
        Stop();
        view_.AfterTick([this] { view_.UnloadMain(); });
        return false;
    }
    if (ctx_.AssistantActive) {
        view_.SetWizardUrl(QStringLiteral("wizard.htm"), true);
    } else if (view_.SelectedTabKey() == QStringLiteral("TAB_ABOUT")) {
        view_.SelectTab(QStringLiteral("TAB_RECORDING"));
    }
    if (!view_.NoStartupInfo()) {
        view_.StartFirstRunScript(fw::Language());
        ctx_.AssistantActive = true;
        view_.SetWizardUrl(QStringLiteral("1st.htm"), true);
    }
    ctx_.level.LastSoundTime = base::clock().monotonicMs() / 1000; // silence counts from now
    return true;
}

void Supervisor::mediaDataStep() {
    probeProviders();
    const std::int16_t since = state_.SecondsSinceChange;
    // Every second for ten seconds after a change, then every tenth second; the media-data
    // poll reads the provider instead when song ends are found at media-data changes.
    if (ctx_.pause.EndOfSongDetection != 1 && (since < 10 || since % 10 == 0) && provider_) {
        // A song end the device has already captured is seen before the title that follows it.
        services_.engine.CatchUpCapture();
        if (stopped_ || !provider_) return;
        provider_->GetStationData();
        view_.LoadCoverImage(ctx_.media.LiveSongData.Cover);
    }
    if (ctx_.level.SongChanged) {
        ctx_.level.SongChanged = false;
        state_.SecondsSinceChange = 0;
        state_.Latched = false;
        state_.SongChangeSeen = true;
        state_.ExcludedThisSong = false;
    } else if (state_.SecondsSinceChange < kMaxSecondsSinceChange) {
        ++state_.SecondsSinceChange;
    }
    // The time a taken-over title may still be corrected is the song's: it runs while its
    // music is recorded, not in the pause before it.
    if (ctx_.level.InPause && ctx_.pause.EndOfSongDetection == 0)
        state_.SecondsSinceTakeOver = 0;
    else if (state_.SecondsSinceTakeOver < kMaxSecondsSinceChange)
        ++state_.SecondsSinceTakeOver;
    takeOverSong();
}

int Supervisor::latchSeconds() const {
    return ctx_.settings.EncodeDelay / 1000 + 1;
}

void Supervisor::probeProviders() {
    const QString &source = ctx_.media.SourceName;
    if (NoSource(source)) services_.providers.NewWebPageProvider(provider_);
    if (NoSource(source)) services_.providers.NewMediaPlayerProvider(provider_);
    if (NoSource(source)) services_.providers.NewNoSourceProvider(provider_);
}

void Supervisor::takeOverSong() {
    engine::MediaData &m = ctx_.media;
    engine::RecordingFlags &f = ctx_.flags;
    // A kept song waits for its encoder with data of its own, so the new song's data are
    // taken over at once, however short the song. Where songs end at cuts the song before
    // the pending cut is still being written: the cut itself hands over the data it marked.
    if (f.CutPending) return;
    if (musicEnded()) return;
    if (state_.Latched) {
        correctTakenSong();
        return;
    }
    // Until the first song change the capture may still be in the pause it started in: a title
    // taken over then would count as the song before's and never reach the first song.
    if (!state_.SongChangeSeen && state_.SecondsSinceChange <= latchSeconds()) return;
    if (std::exchange(m.SongBegunAtCut, false)) {
        if (m.RecordedSongData.Song.isEmpty()) return;
    } else {
        if (m.LiveSongData.Song.isEmpty()) return;
        if (m.RecordedSongData.Song == m.LiveSongData.Song &&
            m.RecordedSongData.Artist == m.LiveSongData.Artist)
            return;
        m.RecordedSongData = m.LiveSongData;
    }
    state_.Latched = true;
    state_.SecondsSinceTakeOver = 0;
    askExcludeList();
}

// Where songs end at pauses, the song's music has stopped and the silence is not yet long
// enough to be a pause: what the page shows from now on is the next song's, unless the music
// comes back. So neither a take-over nor a correction is decided until the silence has ended
// or has become the pause that ends the song: data first shown after a song's music never
// name that song, also one that brought no data of its own.
bool Supervisor::musicEnded() const {
    return ctx_.pause.EndOfSongDetection == 0 && !ctx_.level.InPause && ctx_.level.SilentBufferCount > 0;
}

// Where songs end at pauses, a title that changes twice, or a player that shows a file name
// before its tags, settles within a moment: until the song's music begins, and for the latch
// time after the take-over while the song is recorded, a change replaces what was taken for
// this song. Where songs end at cuts, the data marked with the cut stay: a media-data change
// is a cut of its own, and a fixed-time song has no title change of its own.
void Supervisor::correctTakenSong() {
    if (ctx_.pause.EndOfSongDetection != 0) return;
    engine::MediaData &m = ctx_.media;
    const engine::STATIONANDSONGDATA &live = m.LiveSongData;
    engine::STATIONANDSONGDATA &taken = m.RecordedSongData;
    if (live.Song.isEmpty()) return;
    if (!ctx_.level.InPause && state_.SecondsSinceTakeOver > latchSeconds()) return;
    const bool newTitle = live.Song != taken.Song || live.Artist != taken.Artist;
    if (!newTitle && live.StationName == taken.StationName && live.Album == taken.Album &&
        live.Cover == taken.Cover)
        return;
    taken = live;
    if (!newTitle) return;
    // A title shown for a moment that is on the exclude list does not cost the song whose
    // own title follows it.
    if (state_.ExcludedThisSong && !isExcluded()) {
        state_.ExcludedThisSong = false;
        ctx_.flags.RecordNow = true;
        ctx_.flags.StartWithNextSong = false;
        return;
    }
    askExcludeList();
}

bool Supervisor::isExcluded() {
    try {
        return services_.engine.IsSongExcluded();
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what())); // a malformed list entry: the song counts as wanted
        return false;
    }
}

void Supervisor::askExcludeList() {
    engine::RecordingFlags &f = ctx_.flags;
    if (!f.RecordNow) return;
    if (isExcluded()) {
        state_.ExcludedThisSong = true;
        f.RecordNow = false;
        f.StartWithNextSong = true;
        if (!services_.engine.IsWavOpen()) services_.engine.ExcludedSongOpensNext();
    }
}

void Supervisor::showSource() {
    const QString &source = ctx_.media.SourceName;
    if (source == view_.ProviderCaption()) return;
    view_.SetProviderCaption(NoSource(source) ? QStringLiteral(" \u2022 ") : u' ' + source + u' ');
}

void Supervisor::showSong() {
    const engine::STATIONANDSONGDATA &live = ctx_.media.LiveSongData;
    const SongLabels labels{live.StationName, live.Artist, live.Song, live.Album};
    if (view_.ShownSong() == labels) return;
    view_.ShowSongLabels(labels);
    SongTitle title;
    if (!live.Song.isEmpty()) {
        title.TrayTip = TipText(live.Artist) + QStringLiteral(":\r\n") + TipText(live.Song) +
                        QStringLiteral("\r\n") + TipText(live.Album);
        title.MainCaption =
            QStringLiteral("Sonvale \u00b7 ") + live.Artist + QStringLiteral(" \u00b7 ") + live.Song;
        title.QuickButtonsCaption = live.Artist + QStringLiteral(" \u00b7 ") + live.Song;
        title.CoverArtist = live.Artist;
        title.CoverSong = live.Song;
    } else {
        view_.ClearTimeRemaining();
        title.TrayTip = QStringLiteral("Sonvale by Bremwick");
        title.MainCaption = fw::FormatMsg(kTitleUnknownMessage);
        title.QuickButtonsCaption = title.MainCaption;
        title.CoverArtist = QStringLiteral("Sonvale by");
        title.CoverSong = QStringLiteral("Bremwick");
    }
    title.TrayTip.truncate(kTrayTipLength);
    view_.ShowSongTitle(title);
}

// The engine's own changes of the flags reach the boxes, and through their handlers the
// dependent controls and the small windows.
void Supervisor::mirrorFlags() {
    const engine::RecordingFlags &f = ctx_.flags;
    view_.SetCheckValue(RecordingBox::chkStartStop0, f.RecordNow ? 1 : 0);
    view_.SetCheckValue(RecordingBox::chkStartStop1, f.StartWithNextSong ? 1 : 0);
    view_.SetCheckValue(RecordingBox::chkStopRecording0, f.StopAtEndOfSong ? 1 : 0);
}

void Supervisor::showRecordingState() {
    const engine::RecordingFlags &f = ctx_.flags;
    const std::int16_t t = f.RecordNow ? 1 : f.StartWithNextSong ? 2 : 0;
    if (t == state_.TrayState) return;
    state_.TrayState = t;
    view_.ShowRecordingState(t);
}

// A timed recording counts down only while recording; at 0 it stops with the current song,
// or, when songs end at pauses and none is open (in a pause, or the stream went silent), at
// once instead of waiting for a song end that may never come. Where songs end at cuts the
// ring holds the song before its file opens: it ends at its cut.
void Supervisor::countDown() {
    if (view_.CheckValue(RecordingBox::chkStopRecording1) != 1 || !ctx_.flags.RecordNow) return;
    std::int32_t &stopAfter = ctx_.settings.StopAfter;
    --stopAfter;
    if (stopAfter % 60 == 0) view_.SetRecordingPeriodText(QString::number(stopAfter / 60));
    if (stopAfter == 0) {
        if (ctx_.settings.QuitAfterRecording) ctx_.flags.QuitWhenDone = true;
        if (ctx_.pause.EndOfSongDetection != 0 || services_.engine.IsWavOpen())
            view_.SetCheckValue(RecordingBox::chkStopRecording0, 1);
        else
            view_.SetCheckValue(RecordingBox::chkStartStop0, 0);
    }
}

// Slots all in use only delay the audio (the device keeps the rest in its backlog): the
// statistic restarts as before, but only sound really lost is reported.
void Supervisor::reportLostBuffers() {
    int &maxInUse = capture_.MaxBuffersInUse;
    view_.SetMaxBuffersCaption(QString::number(maxInUse));
    if (capture_.LostStretches == 0) {
        if (maxInUse >= ctx_.capture.RecordingBuffers - 1) maxInUse = 0;
        return;
    }
    const std::uint64_t rate = std::max<std::uint32_t>(1, capture_.CaptureFormat.nSamplesPerSec);
    const QString text = fw::FormatMsg(kLostBuffersMessage, {maxInUse}) +
                         fw::FormatMsg(kSoundLostMessage, {qulonglong(capture_.LostFrames * 1000 / rate)});
    LogError(text);
    view_.SetStatus(1, text);
    maxInUse = 0;
    capture_.LostStretches = 0;
    capture_.LostFrames = 0;
}

void Supervisor::fixedTimeStep() {
    if (ctx_.pause.EndOfSongDetection != 2) return;
    ++state_.FixedTimeCount;
    // A song time lowered below the ticks already counted cuts at once instead of never.
    const std::int32_t songTime = ctx_.settings.EndOfSongTimer;
    if (songTime <= 0 || state_.FixedTimeCount < songTime) return;
    state_.FixedTimeCount = 0;
    ctx_.level.SongChanged = true;
    services_.engine.MarkSongChange();
}

void Supervisor::tmrGetMediaData_Timer() {
    if (stopped_ || state_.SupervisorTicks < 2 || !provider_) return;
    engine::MediaData &m = ctx_.media;
    try {
        // A change is marked where the device is, not where a late GUI thread had got to.
        services_.engine.CatchUpCapture();
        if (stopped_ || !provider_) return;
        m.PreviousSongData = m.LiveSongData;
        provider_->GetStationData();
        const engine::STATIONANDSONGDATA &live = m.LiveSongData;
        const engine::STATIONANDSONGDATA &previous = m.PreviousSongData;
        if (live.Song.isEmpty()) return;
        view_.LoadCoverImage(live.Cover);
        if (live.Song != previous.Song || live.Artist != previous.Artist) {
            if (capture_.LevelHistory.ReplaceNewest(-2)) ctx_.RedrawHistogram = true;
            ctx_.level.SongChanged = true;
            services_.engine.MarkSongChange();
            return;
        }
        // Album and cover that arrive late reach the song playing: the one after a pending
        // cut, else the song being recorded once it is that song.
        engine::STATIONANDSONGDATA &recorded = m.SongAfterCut ? *m.SongAfterCut : m.RecordedSongData;
        if (recorded.Song != live.Song || recorded.Artist != live.Artist) return;
        if (live.Album != previous.Album) recorded.Album = live.Album;
        if (live.Cover != previous.Cover) recorded.Cover = live.Cover;
    } catch (const std::exception &) {
        // A failing poll ends quietly; the next one tries again.
    }
}

void Supervisor::tmrEncodeFile_Timer() {
    view_.SetEncodeTimerEnabled(false);
    try {
        services_.engine.EncodeFile();
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
    }
}

} // namespace rec
