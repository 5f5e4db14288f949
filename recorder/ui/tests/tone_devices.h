#pragma once
// Capture devices for window tests: each plays a steady tone of its own level in real time
// through a mixer of its own (a volume and a mute applied to its samples).
#include "platform/audio/capture_devices.h"
#include "platform/audio/model_mixer.h"
#include "platform/audio/pacer.h"

#include <deque>
#include <memory>

namespace rec::testing {

class ToneSource : public audio::CaptureSource {
public:
    ToneSource(std::int16_t amplitude, const audio::ModelVolume *volume)
        : amplitude_(amplitude), volume_(volume) {}
    bool open(std::uint32_t rate, QString *) override {
        pacer_ = std::make_unique<audio::Pacer>(audio::Pacing::RealTime, rate);
        return true;
    }
    int read(std::int16_t *frames, int maxFrames, QString *) override {
        pacer_->wait(maxFrames);
        for (int i = 0; i < maxFrames; ++i) {
            const auto v = std::int16_t((phase_++ / 50) % 2 ? -amplitude_ : amplitude_);
            frames[2 * i] = frames[2 * i + 1] = v;
        }
        audio::ApplyModelVolume(volume_, frames, std::size_t(maxFrames) * 2);
        return maxFrames;
    }
    int periodFrames() const override { return 441; }

private:
    std::int16_t amplitude_;
    const audio::ModelVolume *volume_;
    std::unique_ptr<audio::Pacer> pacer_;
    std::uint64_t phase_ = 0;
};

class ToneDevices : public audio::DeviceCatalog {
public:
    struct Tone {
        QString name;
        std::int16_t amplitude;
    };
    explicit ToneDevices(QList<Tone> tones)
        : tones_(std::move(tones)), volumes_(std::size_t(tones_.size())) {}

    QList<audio::DeviceInfo> List(QList<audio::DeviceNote> *notes) override {
        if (notes) notes->clear();
        QList<audio::DeviceInfo> out;
        for (const Tone &t : tones_) {
            audio::DeviceInfo d;
            d.szPname = t.name;
            d.dwFormats = audio::WAVE_FORMAT_4S16 | audio::WAVE_FORMAT_48S16;
            d.kind = audio::DeviceKind::Other;
            d.address = t.name;
            out << d;
        }
        return out;
    }
    std::unique_ptr<audio::CaptureSource> Source(const audio::DeviceInfo &d) override {
        const int i = indexOf(d);
        return i < 0 ? nullptr : std::make_unique<ToneSource>(tones_[i].amplitude, &volumes_[std::size_t(i)]);
    }
    std::unique_ptr<audio::Mixer> OpenMixer(const audio::DeviceInfo &d) override {
        const int i = indexOf(d);
        return i < 0 ? nullptr : audio::MakeModelMixer(d.szPname, volumes_[std::size_t(i)]);
    }
    audio::ModelVolume &Volume(int i) { return volumes_[std::size_t(i)]; }

private:
    int indexOf(const audio::DeviceInfo &d) const {
        for (int i = 0; i < tones_.size(); ++i)
            if (tones_[i].name == d.address) return i;
        return -1;
    }
    QList<Tone> tones_;
    std::deque<audio::ModelVolume> volumes_;
};

} // namespace rec::testing
