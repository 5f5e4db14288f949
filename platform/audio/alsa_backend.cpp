#include "platform/audio/alsa_backend.h"

#include "platform/audio/stream_loss.h"

#include "base/clock.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace audio {

namespace {

// The library writes its complaints to stderr; ours are reported through the results.
void quiet(const char *, int, const char *, int, const char *, ...) {}

void silenceLibrary() {
    static const bool once = [] {
        snd_lib_error_set_handler(quiet);
        return true;
    }();
    (void)once;
}

QString alsaError(const QString &device, int err) {
    return device + QStringLiteral(": ") + QString::fromUtf8(snd_strerror(err));
}

std::uint32_t offeredFormats(const QByteArray &device) {
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, device.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return 0;
    std::uint32_t formats = 0;
    snd_pcm_hw_params_t *hw = nullptr;
    snd_pcm_hw_params_malloc(&hw);
    if (hw && snd_pcm_hw_params_any(pcm, hw) >= 0 && snd_pcm_hw_params_set_rate_resample(pcm, hw, 0) >= 0 &&
        snd_pcm_hw_params_test_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
        snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0 &&
        snd_pcm_hw_params_test_channels(pcm, hw, 2) == 0) {
        if (snd_pcm_hw_params_test_rate(pcm, hw, 44100, 0) == 0) formats |= WAVE_FORMAT_4S16;
        if (snd_pcm_hw_params_test_rate(pcm, hw, 48000, 0) == 0) formats |= WAVE_FORMAT_48S16;
    }
    if (hw) snd_pcm_hw_params_free(hw);
    snd_pcm_close(pcm);
    return formats;
}

class AlsaSource : public CaptureSource {
public:
    explicit AlsaSource(QString name) : name_(std::move(name)) {}
    ~AlsaSource() override { close(); }
    bool open(std::uint32_t rate, QString *error) override {
        silenceLibrary();
        rate_ = rate;
        int err = snd_pcm_open(&pcm_, name_.toUtf8().constData(), SND_PCM_STREAM_CAPTURE, 0);
        if (err >= 0)
            err = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, rate, 0,
                                     PeriodMicroseconds * 4);
        if (err < 0) {
            if (error) *error = alsaError(name_, err);
            close();
            return false;
        }
        overruns_ = lostFrames_ = 0;
        loss_.reset(rate);
        return true;
    }
    int read(std::int16_t *frames, int maxFrames, QString *error) override {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const snd_pcm_sframes_t n =
                snd_pcm_readi(pcm_, frames, static_cast<snd_pcm_uframes_t>(maxFrames));
            if (n >= 0) {
                noteArrival(n);
                return static_cast<int>(n);
            }
            // An overrun (-EPIPE) is counted once the clock shows how much it lost.
            if (n == -EPIPE || n == -ESTRPIPE || n == -EINTR) {
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) >= 0) continue;
            }
            if (error) *error = alsaError(name_, static_cast<int>(n));
            return -1;
        }
        return 0;
    }
    // Four periods of a fifth of a second each: the capture thread wakes 5 times a second.
    int periodFrames() const override { return static_cast<int>(rate_ / WakesPerSecond); }
    std::uint64_t overruns() const override { return overruns_; }
    std::uint64_t lostFrames() const override { return lostFrames_; }
    void close() override {
        if (pcm_) snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    static constexpr unsigned PeriodMicroseconds = 1000000 / WakesPerSecond;
    // The reader has caught up when less than a period waits in the device after a read.
    void noteArrival(snd_pcm_sframes_t frames) {
        const std::int64_t now = base::clock().monotonicMs();
        loss_.received(frames, now);
        const snd_pcm_sframes_t waiting = snd_pcm_avail_update(pcm_);
        if (waiting < 0 || waiting >= periodFrames()) return;
        const std::int64_t lost = loss_.caughtUp(now);
        if (lost <= 0) return;
        lostFrames_ += std::uint64_t(lost);
        ++overruns_;
    }
    QString name_;
    std::uint32_t rate_ = 44100;
    snd_pcm_t *pcm_ = nullptr;
    std::uint64_t overruns_ = 0;
    std::uint64_t lostFrames_ = 0;
    StreamLoss loss_;
};

} // namespace

void ListAlsaCaptureDevices(QList<DeviceInfo> *devices) {
    silenceLibrary();
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) {
        snd_ctl_t *ctl = nullptr;
        if (snd_ctl_open(&ctl, QByteArray("hw:" + QByteArray::number(card)).constData(), 0) < 0) continue;
        snd_ctl_card_info_t *cardInfo = nullptr;
        snd_pcm_info_t *pcmInfo = nullptr;
        snd_ctl_card_info_malloc(&cardInfo);
        snd_pcm_info_malloc(&pcmInfo);
        if (cardInfo && pcmInfo && snd_ctl_card_info(ctl, cardInfo) >= 0) {
            const QString cardName = QString::fromUtf8(snd_ctl_card_info_get_name(cardInfo));
            int device = -1;
            while (snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0) {
                snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
                if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;
                DeviceInfo d;
                d.kind = DeviceKind::Alsa;
                d.address = QStringLiteral("plughw:%1,%2").arg(card).arg(device);
                d.szPname =
                    cardName + QStringLiteral(" - ") + QString::fromUtf8(snd_pcm_info_get_name(pcmInfo));
                d.dwFormats = offeredFormats(d.address.toUtf8());
                devices->append(d);
            }
        }
        if (pcmInfo) snd_pcm_info_free(pcmInfo);
        if (cardInfo) snd_ctl_card_info_free(cardInfo);
        snd_ctl_close(ctl);
    }
}

std::unique_ptr<CaptureSource> MakeAlsaSource(const QString &deviceName) {
    return std::make_unique<AlsaSource>(deviceName);
}

} // namespace audio
