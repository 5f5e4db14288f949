#include "platform/audio/pulse_mixer.h"

#include "platform/audio/pulse_request.h"

#include <cmath>

namespace audio {

namespace {

constexpr int RequestMs = 1500;

struct SourceState {
    bool done = false;
    bool found = false;
    pa_cvolume volume{};
    bool mute = false;
};

void onSource(pa_context *, const pa_source_info *info, int eol, void *user) {
    auto *s = static_cast<SourceState *>(user);
    if (eol != 0 || !info) {
        s->done = true;
        return;
    }
    s->found = true;
    s->volume = info->volume;
    s->mute = info->mute != 0;
}

struct Result {
    bool done = false;
    bool ok = false;
};

void onResult(pa_context *, int success, void *user) {
    auto *r = static_cast<Result *>(user);
    r->done = true;
    r->ok = success != 0;
}

class ServerMixer : public DeviceMixer {
public:
    ServerMixer(const QString &source, const QString &shown, int timeoutMs)
        : DeviceMixer(shown), source_(source.toUtf8()), server_(timeoutMs) {}
    bool start() {
        if (!server_.Ready()) return false;
        SourceState s;
        return read(&s) && s.found;
    }

protected:
    bool readVolume(std::int32_t *volume, bool *mute) override {
        SourceState s;
        if (!read(&s) || !s.found) return false;
        const double v = double(pa_cvolume_max(&s.volume)) * MixerVolumeMax / PA_VOLUME_NORM;
        *volume = std::int32_t(std::min<double>(std::nearbyint(v), MixerVolumeMax));
        *mute = s.mute;
        return true;
    }
    bool writeVolume(std::int32_t volume) override {
        SourceState s;
        if (!read(&s) || !s.found) return false;
        const auto target = pa_volume_t(std::nearbyint(double(volume) * PA_VOLUME_NORM / MixerVolumeMax));
        pa_cvolume scaled = s.volume;
        pa_cvolume_scale(&scaled, target);
        return request(pa_context_set_source_volume_by_name(server_.Context(), source_.constData(), &scaled,
                                                            onResult, &result_));
    }
    bool writeMute(bool mute) override {
        return request(pa_context_set_source_mute_by_name(server_.Context(), source_.constData(),
                                                          mute ? 1 : 0, onResult, &result_));
    }

private:
    // A change request; true when the server carried it out.
    bool request(pa_operation *op) {
        result_ = Result{}; // its answer arrives only while the loop runs below
        server_.Extend(RequestMs);
        return server_.Run(op, [this] { return result_.done; }) && result_.ok;
    }
    bool read(SourceState *s) {
        server_.Extend(RequestMs);
        return server_.Run(
            pa_context_get_source_info_by_name(server_.Context(), source_.constData(), onSource, s),
            [&] { return s->done; });
    }

    QByteArray source_;
    PulseRequest server_;
    Result result_;
};

} // namespace

std::unique_ptr<Mixer> MakeServerMixer(const QString &sourceName, const QString &shownName, int timeoutMs) {
    auto mixer = std::make_unique<ServerMixer>(sourceName, shownName, timeoutMs);
    if (!mixer->start()) return nullptr;
    return mixer;
}

} // namespace audio
