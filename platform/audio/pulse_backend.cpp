#include "platform/audio/pulse_backend.h"

#include "platform/audio/pulse_request.h"

#include <QCoreApplication>
#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <chrono>

namespace audio {

namespace {

constexpr int kProbeMs = 1500;

QByteArray clientName() {
    const QString app = QCoreApplication::applicationName();
    return (app.isEmpty() ? QStringLiteral("capture") : app).toUtf8();
}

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

class ServerSource : public CaptureSource {
public:
    explicit ServerSource(QString name) : name_(std::move(name)) {}
    ~ServerSource() override { close(); }
    bool open(std::uint32_t rate, QString *error) override {
        rate_ = rate;
        pa_sample_spec spec;
        spec.format = PA_SAMPLE_S16LE;
        spec.channels = 2;
        spec.rate = rate;
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(periodFrames() * 4);
        // The stream goes to the server that answers now, by its address: asking for the
        // default server while none runs would start one (a server that went away and is
        // being tried again must not be replaced by one of ours).
        QByteArray server;
        {
            PulseRequest probe(kProbeMs);
            const char *address = probe.Ready() ? pa_context_get_server(probe.Context()) : nullptr;
            if (!address) {
                if (error) *error = name_ + QStringLiteral(": no sound server answers");
                return false;
            }
            server = address;
        }
        int err = 0;
        const QByteArray device = name_.toUtf8();
        stream_ = pa_simple_new(server.constData(), clientName().constData(), PA_STREAM_RECORD,
                                device.constData(), "capture", &spec, nullptr, &attr, &err);
        if (!stream_) {
            if (error) *error = name_ + QStringLiteral(": ") + QString::fromUtf8(pa_strerror(err));
            return false;
        }
        return true;
    }
    int read(std::int16_t *frames, int maxFrames, QString *error) override {
        int err = 0;
        if (!stream_ || pa_simple_read(stream_, frames, static_cast<std::size_t>(maxFrames) * 4, &err) < 0) {
            if (error) *error = name_ + QStringLiteral(": ") + QString::fromUtf8(pa_strerror(err));
            return -1;
        }
        return maxFrames;
    }
    // The server sends a fifth of a second at a time: the capture thread wakes 5 times a second.
    int periodFrames() const override { return static_cast<int>(rate_ / WakesPerSecond); }
    void close() override {
        if (stream_) pa_simple_free(stream_);
        stream_ = nullptr;
    }

private:
    QString name_;
    std::uint32_t rate_ = 44100;
    pa_simple *stream_ = nullptr;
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
