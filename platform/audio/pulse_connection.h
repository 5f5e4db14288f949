#pragma once
// A blocking connection to the sound server for short requests: its own main loop, run
// until a request is answered or the deadline passes. The server is never started on demand.
#include <pulse/pulseaudio.h>

#include <chrono>

namespace audio {

class PulseConnection {
public:
    PulseConnection() = default;
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // False when no server answers within timeoutMs.
    bool connect(int timeoutMs);
    pa_context *context() const { return context_; }

    // Runs the loop until done() holds; false when the connection fails or the request
    // takes longer than timeoutMs.
    template <typename Done> bool runUntil(Done done, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline || !loop_) return false;
            if (pa_mainloop_prepare(loop_, 20000) < 0 || pa_mainloop_poll(loop_) < 0 ||
                pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        return true;
    }
    // Waits for an operation to end and releases it; false when it did not end in time.
    bool finish(pa_operation *op, int timeoutMs);

private:
    pa_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
};

} // namespace audio
