#include "platform/audio/pulse_backend.h"

#include "platform/audio/pulse_request.h"
#include "platform/audio/stream_loss.h"

#include "base/clock.h"

#include <pulse/error.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace audio {

namespace {

constexpr int kProbeMs = 1500;

struct SourceCollector {
    QList<DeviceInfo> monitors;
    QList<DeviceInfo> inputs;
    bool done = false;
};

void onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *user) {
    auto *c = static_cast<SourceCollector *>(user);
    if (eol != 0 || !info) {
        c->done = true;
        return;
    }
    DeviceInfo d;
    d.kind = DeviceKind::Server;
    d.address = QString::fromUtf8(info->name);
    d.szPname = QString::fromUtf8(info->description && *info->description ? info->description : info->name);
    // The server converts to any rate and layout a stream asks for.
    d.dwFormats = WAVE_FORMAT_4S16 | WAVE_FORMAT_48S16;
    d.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
    (d.monitor ? c->monitors : c->inputs).append(d);
}

// A record stream on a main loop of its own that the capture thread runs inside read: one
// wake a fragment, with no thread of the library's own between the server and the capture.
class ServerSource : public CaptureSource {
public:
    explicit ServerSource(QString name) : name_(std::move(name)) {}
    ~ServerSource() override { close(); }
    bool open(std::uint32_t rate, QString *error) override {
        close();
        rate_ = rate;
        // Never starts a server: one that went away and is being tried again must not be
        // replaced by one of ours.
        server_ = std::make_unique<PulseRequest>(kProbeMs);
        if (!server_->Ready()) return refuse(error, QStringLiteral("no sound server answers"));
        pa_sample_spec spec;
        spec.format = PA_SAMPLE_S16LE;
        spec.channels = 2;
        spec.rate = rate;
        stream_ = pa_stream_new(server_->Context(), "capture", &spec, nullptr);
        if (!stream_) return refuse(error, serverError());
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(periodFrames() * 4);
        const QByteArray device = name_.toUtf8();
        if (pa_stream_connect_record(stream_, device.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            return refuse(error, serverError());
        server_->Extend(kProbeMs);
        const bool ready = server_->RunUntil([this] {
            const pa_stream_state_t s = pa_stream_get_state(stream_);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        });
        if (!ready || pa_stream_get_state(stream_) != PA_STREAM_READY)
            return refuse(error, ready ? serverError() : QStringLiteral("the sound server does not answer"));
        loss_.reset(rate);
        overruns_ = lostFrames_ = 0;
        return true;
    }
    int read(std::int16_t *frames, int maxFrames, QString *error) override {
        if (!stream_) return lost(error);
        auto *out = reinterpret_cast<char *>(frames);
        const std::size_t want = static_cast<std::size_t>(std::max(0, maxFrames)) * 4;
        std::size_t got = 0;
        for (;;) {
            while (got < want) {
                if (!fragment_) {
                    const void *data = nullptr;
                    std::size_t bytes = 0;
                    if (pa_stream_peek(stream_, &data, &bytes) < 0) return lost(error);
                    const std::int64_t now = base::clock().monotonicMs();
                    if (bytes == 0) { // nothing has come yet: the reader has all the server sent
                        countLoss(loss_.caughtUp(now));
                        break;
                    }
                    loss_.received(std::int64_t(bytes / 4), now);
                    if (!data) { // a hole in the stream: that much audio never came
                        countLoss(std::int64_t(bytes / 4));
                        pa_stream_drop(stream_);
                        continue;
                    }
                    fragment_ = static_cast<const char *>(data);
                    fragmentLeft_ = bytes;
                }
                const std::size_t take = std::min(fragmentLeft_, want - got);
                std::memcpy(out + got, fragment_, take);
                got += take;
                fragment_ += take;
                fragmentLeft_ -= take;
                if (fragmentLeft_ == 0) {
                    pa_stream_drop(stream_);
                    fragment_ = nullptr;
                }
            }
            if (got == want) return maxFrames;
            // What came goes on at once, in whole frames, together with whatever the server
            // has sent meanwhile (a fragment often comes in two parts).
            const bool some = got > 0 && got % 4 == 0;
            const int events = server_->WaitOnce(some ? 0 : kWaitMs);
            if (events < 0 || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) return lost(error);
            if (events == 0 && some) return static_cast<int>(got / 4);
            // A server that says nothing for a while: the caller may stop before it speaks.
            if (events == 0 && got == 0) return 0;
        }
    }
    // The server sends a fifth of a second at a time: the capture thread wakes 5 times a second.
    int periodFrames() const override { return static_cast<int>(rate_ / WakesPerSecond); }
    // The server keeps a record stream's audio for the reader only so long (4 MiB at most,
    // about 24 s here); what it could not keep shows as holes or as audio missing against the
    // clock once the reader has caught up. (The stream's overflow notice is for playback.)
    std::uint64_t overruns() const override { return overruns_; }
    std::uint64_t lostFrames() const override { return lostFrames_; }
    void close() override {
        if (stream_) {
            if (fragment_) pa_stream_drop(stream_);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        stream_ = nullptr;
        fragment_ = nullptr;
        fragmentLeft_ = 0;
        server_.reset();
    }

private:
    static constexpr int kWaitMs = 1000;
    void countLoss(std::int64_t frames) {
        if (frames <= 0) return;
        lostFrames_ += std::uint64_t(frames);
        ++overruns_;
    }
    QString serverError() const {
        return QString::fromUtf8(
            pa_strerror(server_ ? pa_context_errno(server_->Context()) : PA_ERR_UNKNOWN));
    }
    bool refuse(QString *error, const QString &why) {
        if (error) *error = name_ + QStringLiteral(": ") + why;
        close();
        return false;
    }
    int lost(QString *error) {
        if (error)
            *error = name_ + QStringLiteral(": ") + (server_ ? serverError() : QStringLiteral("not open"));
        return -1;
    }

    QString name_;
    std::uint32_t rate_ = 44100;
    std::unique_ptr<PulseRequest> server_;
    pa_stream *stream_ = nullptr;
    const char *fragment_ = nullptr; // the rest of the fragment being copied
    std::size_t fragmentLeft_ = 0;
    StreamLoss loss_;
    std::uint64_t overruns_ = 0;
    std::uint64_t lostFrames_ = 0;
};

} // namespace

bool ListServerSources(QList<DeviceInfo> *devices, int timeoutMs) {
    PulseRequest server(timeoutMs);
    if (!server.Ready()) return false;
    SourceCollector collected;
    if (!server.Run(pa_context_get_source_info_list(server.Context(), onSourceInfo, &collected),
                    [&] { return collected.done; }))
        return false;
    *devices += collected.monitors + collected.inputs;
    return true;
}

std::unique_ptr<CaptureSource> MakeServerSource(const QString &sourceName) {
    return std::make_unique<ServerSource>(sourceName);
}

} // namespace audio
