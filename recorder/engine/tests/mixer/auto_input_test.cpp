// The input search and the gain control on synthetic capture devices: each plays a steady
// square wave through its own mixer volume, and every wait delivers the buffers that many
// milliseconds of capture would, so the assistants run deterministically.
#include "platform/audio/model_mixer.h"
#include "recorder/engine/auto_input.h"
#include "recorder/engine/level_pause.h"
#include "recorder/engine/tests/mixer/fake_mixers.h"

#include <gtest/gtest.h>

#include <deque>

namespace engine::testing {
namespace {

using namespace audio;

struct Device {
    QString name;
    std::int16_t amplitude = 0;
    std::int32_t volume = MixerVolumeMax;
    bool muted = false;
    int lateMs = 0; // the stream delivers nothing for so long after opening
    std::uint32_t formats = WAVE_FORMAT_4S16 | WAVE_FORMAT_48S16;
};

class NoSink : public BufferSink {
public:
    bool WriteBufferToWav(const AudioBuffer &, bool) override { return true; }
};

class Synthetic : public AutoInputHost, public MixerDevices {
public:
    explicit Synthetic(std::vector<Device> devices)
        : devices_(std::move(devices)), volumes_(devices_.size()) {
        for (std::size_t i = 0; i < devices_.size(); ++i) {
            volumes_[i].volume = devices_[i].volume;
            volumes_[i].mute = devices_[i].muted;
        }
    }

    void WaitWithEvents(int ms) override {
        for (int t = 0; t < ms; t += 50) {
            now_ += 50;
            if (open_ < 0 || now_ - openedAt_ < devices_[open_].lateMs) continue;
            AudioBuffer b;
            b.resizeFrames(capture.bufferFrames());
            const std::int16_t a = signal ? signal() : devices_[open_].amplitude;
            for (std::size_t i = 0; i < b.samples.size(); ++i)
                b.samples[i] = std::int16_t((i / 2) % 2 ? -a : a);
            if (!signal) ApplyModelVolume(&volumes_[open_], b.samples.data(), b.samples.size());
            levels.MeasureLevel(b);
        }
    }
    std::int64_t NowMs() override { return now_; }
    bool ConfirmInput(const QString &name) override {
        asked << name;
        return yes.contains(name);
    }
    QList<DeviceInfo> Devices() override {
        QList<DeviceInfo> out;
        for (const Device &d : devices_) {
            DeviceInfo i;
            i.szPname = d.name;
            i.dwFormats = d.formats;
            out << i;
        }
        return out;
    }
    bool OpenWaveIn(int id) override {
        opened << id;
        open_ = id;
        openedAt_ = now_;
        return true;
    }
    void CloseWaveIn() override { open_ = -1; }
    bool DeviceOpen() override { return open_ >= 0; }

    int mixerGetNumDevs() override { return int(devices_.size()); }
    std::unique_ptr<Mixer> mixerOpen(int index) override {
        return MakeModelMixer(devices_[index].name, volumes_[index]);
    }

    std::int32_t Volume(int i) const { return volumes_[i].volume; }
    bool Muted(int i) const { return volumes_[i].mute; }

    CaptureState capture;
    PauseSettings settings;
    LevelState level;
    NoSink sink;
    LevelPause levels{capture, settings, level, sink};
    QString ini;
    MediaData media;
    modMixer mixer{*this, ini, media};
    AutoInput assistant{*this, mixer, settings, level, capture};
    QStringList asked, yes;
    QList<int> opened;
    // The level heard instead of the device's own tone through its volume.
    std::function<std::int16_t()> signal;

private:
    std::vector<Device> devices_;
    std::deque<ModelVolume> volumes_;
    int open_ = -1;
    std::int64_t openedAt_ = 0;
    std::int64_t now_ = 0;
};

TEST(GainControl, SteadyPeaksGiveTheVolumeOrMultiplierAndResult) {
    struct Case {
        const char *what;
        std::int16_t peak;
        bool open;
        std::int32_t volume;
        std::int32_t multiplier;
        bool result;
    };
    const Case cases[] = {
        {"full scale: ten halving steps", 32767, true, 58943, 100, true},
        {"too loud", 30000, true, 64441, 100, true},
        {"quiet: software gain", 16384, true, 65535, 180, true},
        {"very quiet: gain at its ceiling", 2000, true, 65535, 1000, false},
        {"silence: nothing to measure", 0, true, 65535, 100, false},
        {"no device open", 16384, false, 20000, 250, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Device d;
        d.name = QStringLiteral("Line in");
        d.amplitude = c.peak;
        d.volume = 20000;
        Synthetic s({d});
        s.settings.LevelMultiplier = 250;
        if (c.open) s.OpenWaveIn(0);
        EXPECT_EQ(s.assistant.AutoAdjustGain(), c.result);
        EXPECT_EQ(s.Volume(0), c.volume);
        EXPECT_EQ(s.settings.LevelMultiplier, c.multiplier);
        if (!c.open) EXPECT_EQ(s.NowMs(), 0);
    }
}

TEST(GainControl, GivesUpWhenTenSecondsOfLevelsNeverArrive) {
    Device d;
    d.name = QStringLiteral("Stalled");
    d.lateMs = 1000000;
    Synthetic s({d});
    s.OpenWaveIn(0);
    EXPECT_FALSE(s.assistant.AutoAdjustGain());
    EXPECT_GE(s.NowMs(), AutoInput::LevelsWaitLimitMs);
    EXPECT_LT(s.NowMs(), AutoInput::LevelsWaitLimitMs + 200);
}

std::vector<Device> SearchDevices() {
    Device silent{QStringLiteral("Silent"), 0, 30000, true};
    Device unsuitable{QStringLiteral("Unsuitable"), 8000};
    unsuitable.formats = 0;
    Device late{QStringLiteral("Late <b>stream</b>"), 8000, 1000};
    late.lateMs = 400;
    Device loud{QStringLiteral("Loud"), 8000, 5000, true};
    return {silent, unsuitable, late, loud};
}

TEST(InputSearch, TheFirstDeviceHeardAndConfirmedIsChosenAtFullVolume) {
    Synthetic s(SearchDevices());
    s.capture.InputDeviceId = 3;
    s.settings.SilenceAmplitude = 150;
    s.settings.LengthOfPause = 20;
    s.settings.LevelMultiplier = 300;
    s.yes << QStringLiteral("Late <b>stream</b>");
    EXPECT_EQ(s.assistant.AutoSelectInput(), QStringLiteral("Late <b>stream</b>"));
    EXPECT_EQ(s.asked, QStringList{QStringLiteral("Late <b>stream</b>")});
    EXPECT_EQ(s.capture.InputDeviceId, 2);
    EXPECT_EQ(s.Volume(2), 65535);
    EXPECT_FALSE(s.Muted(2));
    // The silent device tried before is back as it was; the one after was never touched.
    EXPECT_EQ(s.Volume(0), 30000);
    EXPECT_TRUE(s.Muted(0));
    EXPECT_EQ(s.Volume(3), 5000);
    EXPECT_EQ(s.opened, (QList<int>{0, 2, 2}));
    EXPECT_EQ(s.settings.SilenceAmplitude, 150);
    EXPECT_EQ(s.settings.LengthOfPause, 20);
    EXPECT_EQ(s.settings.LevelMultiplier, 300);
    EXPECT_TRUE(s.settings.DetectSilenceByPeak);
}

TEST(InputSearch, RefusedInputsGetTheirVolumeAndMuteBackAndThePreviousDeviceReopens) {
    Synthetic s(SearchDevices());
    s.capture.InputDeviceId = 1;
    EXPECT_EQ(s.assistant.AutoSelectInput(), QString());
    EXPECT_EQ(s.asked, (QStringList{QStringLiteral("Late <b>stream</b>"), QStringLiteral("Loud")}));
    EXPECT_EQ(s.Volume(0), 30000);
    EXPECT_TRUE(s.Muted(0));
    EXPECT_EQ(s.Volume(2), 1000);
    EXPECT_EQ(s.Volume(3), 5000);
    EXPECT_TRUE(s.Muted(3));
    EXPECT_EQ(s.capture.InputDeviceId, 1);
    EXPECT_EQ(s.opened.last(), 1);
}

TEST(InputSearch, AStreamThatStartsLaterThanASecondIsNotHeard) {
    std::vector<Device> devices = SearchDevices();
    devices[2].lateMs = 1500;
    Synthetic s({devices[2]});
    s.yes << devices[2].name;
    EXPECT_EQ(s.assistant.AutoSelectInput(), QString());
    EXPECT_TRUE(s.asked.isEmpty());
}

TEST(RecentPeak, ReadsTheLastNPlusOneEntriesAndSkipsCloseMarkers) {
    Synthetic s({});
    for (int i = 0; i < 200; ++i) s.capture.LevelHistory.Add(i == 138 ? 9000 : 100);
    EXPECT_EQ(s.assistant.RecentPeak(60), 100); // entries 140..200
    EXPECT_EQ(s.assistant.RecentPeak(61), 9000);
    s.capture.LevelHistory.Add(20000);
    s.capture.LevelHistory.ReplaceNewest(-1);
    EXPECT_EQ(s.assistant.RecentPeak(10), 100);
    s.capture.LevelHistory.Add(7000);
    s.capture.LevelHistory.NegateNewest();
    EXPECT_EQ(s.assistant.RecentPeak(10), 7000);
}

// A card with an input selector on its recording destination: "Line" (line 11) carries no
// sound, "Mic" (line 12) carries amplitude through its own volume when the selector picks it.
struct SelectorCard {
    explicit SelectorCard(std::int16_t amplitude) {
        FakeMixerState card;
        FakeLine dst;
        dst.lineId = 10;
        dst.controls = {Selector({11, 12}, 0), Mute(1)};
        for (std::uint32_t id : {11u, 12u}) {
            FakeLine src;
            src.name = id == 11 ? QStringLiteral("Line") : QStringLiteral("Mic");
            src.lineId = id;
            src.componentType = MIXERLINE_COMPONENTTYPE_SRC_LINE;
            src.controls = {testing::Volume(1000 * std::int32_t(id))};
            dst.sources << src;
        }
        card.destinations = {dst};
        mixers.mixers.push_back(card);
        host.signal = [this, amplitude] {
            FakeLine &d = mixers.mixers[0].destinations[0];
            if (d.controls[1].value != 0 || d.controls[0].value != 1) return std::int16_t(0);
            return std::int16_t(std::int64_t(amplitude) * d.sources[1].controls[0].value / 65535);
        };
        host.OpenWaveIn(0);
    }
    std::int32_t &Selected() { return mixers.mixers[0].destinations[0].controls[0].value; }
    std::int32_t &Muted() { return mixers.mixers[0].destinations[0].controls[1].value; }
    std::int32_t &Volume(int s) { return mixers.mixers[0].destinations[0].sources[s].controls[0].value; }

    Synthetic host{{Device{QStringLiteral("Card")}}};
    FakeMixers mixers;
    modMixer mixer{mixers, host.ini, host.media};
    AutoInput assistant{host, mixer, host.settings, host.level, host.capture, false};
};

TEST(InputSearchWithASelector, TriesEachItemAtFullVolumeAndPutsBackWhatWasRefused) {
    SelectorCard card(8000);
    card.Selected() = 0;
    card.host.yes << QStringLiteral("Mic");
    EXPECT_EQ(card.assistant.AutoSelectInput(), QStringLiteral("Mic"));
    EXPECT_EQ(card.host.asked, QStringList{QStringLiteral("Mic")});
    EXPECT_EQ(card.Selected(), 1);
    EXPECT_EQ(card.Muted(), 0);
    EXPECT_EQ(card.Volume(1), 65535);
    EXPECT_EQ(card.Volume(0), 11000); // tried, silent, back as it was

    SelectorCard refused(8000);
    refused.Selected() = 0;
    EXPECT_EQ(refused.assistant.AutoSelectInput(), QString());
    EXPECT_EQ(refused.host.asked, QStringList{QStringLiteral("Mic")});
    EXPECT_EQ(refused.Selected(), 0);
    EXPECT_EQ(refused.Muted(), 1);
    EXPECT_EQ(refused.Volume(0), 11000);
    EXPECT_EQ(refused.Volume(1), 12000);
}

TEST(GainControlWithASelector, AdjustsTheSelectedSourceLine) {
    SelectorCard card(16384);
    card.Selected() = 1;
    card.Muted() = 0;
    EXPECT_TRUE(card.assistant.AutoAdjustGain());
    EXPECT_EQ(card.Volume(1), 65535);
    EXPECT_EQ(card.host.settings.LevelMultiplier, 180);

    SelectorCard none(16384);
    none.Selected() = 5; // nothing selected
    none.Muted() = 0;
    EXPECT_FALSE(none.assistant.AutoAdjustGain());
    EXPECT_EQ(none.Volume(1), 12000);
}

} // namespace
} // namespace engine::testing
