#include "platform/audio/pulse_request.h"

#include <QByteArray>
#include <QCoreApplication>

namespace audio {

PulseRequest::PulseRequest(int timeoutMs)
    : deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {
    loop_ = pa_mainloop_new();
    if (!loop_) return;
    const QString app = QCoreApplication::applicationName();
    const QByteArray name = (app.isEmpty() ? QStringLiteral("Sonvale") : app).toUtf8();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), name.constData());
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    RunUntil([this] {
        const pa_context_state_t s = pa_context_get_state(context_);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    ready_ = pa_context_get_state(context_) == PA_CONTEXT_READY;
}

PulseRequest::~PulseRequest() {
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
}

} // namespace audio
