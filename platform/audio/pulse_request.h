#pragma once
// A short conversation with the sound server: connects (never starting a server), runs
// requests until they are answered or the deadline passes, and disconnects when it goes.
#include <pulse/pulseaudio.h>

#include <chrono>

namespace audio {

class PulseRequest {
public:
    explicit PulseRequest(int timeoutMs);
    ~PulseRequest();
    PulseRequest(const PulseRequest &) = delete;
    PulseRequest &operator=(const PulseRequest &) = delete;

    // True once connected; false when no server answered in time.
    bool Ready() const { return ready_; }
    pa_context *Context() const { return context_; }
    // A conversation kept open for later requests: the next ones get timeoutMs from now.
    void Extend(int timeoutMs) {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    }

    // Runs the main loop until done() holds; false at the deadline or when the loop fails.
    template <typename Done> bool RunUntil(Done done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline_) return false;
            if (pa_mainloop_prepare(loop_, 20000) < 0 || pa_mainloop_poll(loop_) < 0 ||
                pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        return true;
    }
    // Waits at most timeoutMs for the server and handles what came: the number of events
    // seen (0 when the wait ran out), or -1 when the loop failed. Never ends at the deadline.
    int WaitOnce(int timeoutMs) {
        if (pa_mainloop_prepare(loop_, timeoutMs * 1000) < 0) return -1;
        const int events = pa_mainloop_poll(loop_);
        if (events < 0 || pa_mainloop_dispatch(loop_) < 0) return -1;
        return events;
    }
    // Runs op (may be null: a refused request) until done() holds, then releases it.
    template <typename Done> bool Run(pa_operation *op, Done done) {
        if (!op) return false;
        const bool answered = RunUntil(done);
        pa_operation_unref(op);
        return answered;
    }

private:
    std::chrono::steady_clock::time_point deadline_;
    pa_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
    bool ready_ = false;
};

} // namespace audio
