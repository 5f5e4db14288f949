#include "platform/audio/pulse_connection.h"

#include <QByteArray>
#include <QCoreApplication>

namespace audio {

PulseConnection::~PulseConnection() {
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
}

bool PulseConnection::connect(int timeoutMs) {
    loop_ = pa_mainloop_new();
    if (!loop_) return false;
    const QString app = QCoreApplication::applicationName();
    const QByteArray name = (app.isEmpty() ? QStringLiteral("capture") : app).toUtf8();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), name.constData());
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    const bool settled = runUntil(
        [this] {
            const pa_context_state_t s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        timeoutMs);
    return settled && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseConnection::finish(pa_operation *op, int timeoutMs) {
    if (!op) return false;
    const bool done =
        runUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, timeoutMs);
    pa_operation_unref(op);
    return done;
}

} // namespace audio
