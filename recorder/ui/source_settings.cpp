#include "recorder/ui/source_settings.h"

#include "base/convert.h"
#include "framework/forms/vb_controls.h"
#include "platform/ini/ini.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/skip_failure.h"

#include <QScrollBar>
#include <QSlider>

namespace rec {

using namespace fw::forms;

namespace {

// A stored value shown in a slider: a value outside its range leaves it where it is.
void ShowInSlider(QAbstractSlider *slider, std::int64_t value) {
    if (value >= slider->minimum() && value <= slider->maximum()) SetSliderValue(slider, int(value));
}

} // namespace

void LoadSourceSettings(frmMain &f, const QString &source) {
    RecorderContext &ctx = f.Context();
    if (source == ctx.LastSourceSection) return;
    ctx.LastSourceSection = source;

    RecorderSettings &s = ctx.settings;
    engine::PauseSettings &p = ctx.pause;
    const QString &ini = s.UserIniFile;
    const auto get = [&](const QString &key, int def) { return ini::GetInt(ini, source, key, def); };

    SkipFailure([&] {
        f.txtLengthOfPause->setText(QString::number(get(QStringLiteral("LengthOfPause"), 50)));
        p.LengthOfPause = vb::CInt(
            double(vb::IntDiv(std::int64_t(vb::RoundHalfEven(vb::Val(f.txtLengthOfPause->text()))), 50)));
    });
    SkipFailure(
        [&] { p.IgnorePauseFor = std::int32_t(vb::IntDiv(get(QStringLiteral("IgnorePauseFor"), 0), 50)); });
    SkipFailure([&] {
        p.SilenceAmplitude = vb::CInt(get(QStringLiteral("SilenceAmplitude"), 100));
        ctx.level.SilenceThreshold = p.SilenceAmplitude;
        f.txtSilenceAmplitude->setText(QString::number(p.SilenceAmplitude));
    });
    SkipFailure([&] {
        const int def = int(vb::RoundHalfEven(p.SilenceAmplitude * 1.2));
        p.EndOfSilenceAmplitude = vb::CInt(get(QStringLiteral("EndOfSilenceAmplitude"), def));
        f.txtEndOfSilenceAmplitude->setText(QString::number(p.EndOfSilenceAmplitude));
    });
    SkipFailure([&] {
        p.DetectSilenceByPeak = get(QStringLiteral("DetectSilenceByPeak"), 1) != 0;
        SetCheckValue(f.chkDetectSilenceByPeak, p.DetectSilenceByPeak ? 1 : 0);
    });
    SkipFailure(
        [&] { s.PauseDetectionTolerance = vb::CInt(get(QStringLiteral("PauseDetectionTolerance"), 3)); });
    SkipFailure([&] {
        s.PauseDetectionToleranceAds = vb::CInt(get(QStringLiteral("PauseDetectionToleranceAds"), 1));
    });
    SkipFailure([&] {
        s.AllowedPauseAfterEndOfSong = vb::CInt(get(QStringLiteral("AllowedPauseAfterEndOfSong"), 0));
    });
    SkipFailure([&] {
        p.IgnoreSilence = get(QStringLiteral("IgnoreSilence"), 0) != 0;
        SetCheckValue(f.chkIgnoreSilence, p.IgnoreSilence ? 1 : 0);
    });
    SkipFailure([&] {
        p.EndOfSongDetection = vb::CInt(get(QStringLiteral("EndOfSongDetection"), 0));
        // A method outside the three leaves the options as they are.
        if (p.EndOfSongDetection >= 0 && p.EndOfSongDetection < f.optEndOfSong->Count())
            f.optEndOfSong->Select(p.EndOfSongDetection);
    });
    SkipFailure([&] {
        s.DuplicatePartOfSong = get(QStringLiteral("DuplicatepartOfSong"), 0) != 0;
        f.optDuplicatePartOfSong->Select(s.DuplicatePartOfSong ? 1 : 0);
    });
    for (int i = 0; i < 2; ++i)
        SkipFailure([&] {
            s.EndOfSongThreshold[i] = get(QStringLiteral("EndOfSongThreshold") + QString::number(i), 3000);
            ShowInSlider(f.sldEndOfSongThreshold[i],
                         vb::IntDiv(s.EndOfSongThreshold[i], i == 0 ? -500 : 500));
            f.lblEndOfSongThreshold[i]->setText(vb::CStr(s.EndOfSongThreshold[i] / 1000.0));
        });
    SkipFailure([&] {
        s.EndOfSongTimer = get(QStringLiteral("EndOfSongTimer"), 300);
        f.txtEndOfSongTimer->setText(QString::number(vb::IntDiv(s.EndOfSongTimer, 60)));
    });
    SkipFailure([&] {
        f.txtQuitAfterSilence->setText(QString::number(get(QStringLiteral("QuitAfterSilence"), 5)));
        s.QuitAfterSilence = vb::CLng(vb::CDbl(f.txtQuitAfterSilence->text()) * 60);
    });
    SkipFailure([&] {
        f.txtIgnoreShortSongs->setText(QString::number(get(QStringLiteral("IgnoreShortSongs"), 35)));
        s.IgnoreShortSongs = vb::CLng(vb::CDbl(f.txtIgnoreShortSongs->text()));
    });
    SkipFailure([&] {
        // A stored multiplier outside the scroll bar's range is brought into it, so that what
        // is applied is what the bar and its label show.
        const int stored = ini::GetInt(ini, ctx.media.MixerSection, QStringLiteral("LevelMultiplier"), 100);
        p.LevelMultiplier = qBound(f.vscMultiplier->minimum(), stored, f.vscMultiplier->maximum());
        SetSliderValue(f.vscMultiplier, p.LevelMultiplier);
        f.lblMultiplier->setText(QString::number(p.LevelMultiplier) + u'%');
    });
}

} // namespace rec
