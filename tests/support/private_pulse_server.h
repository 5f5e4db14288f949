#pragma once
// The private sound server for code that finds its server through PULSE_SERVER: set to the
// server's socket while it runs, restored when it stops. Start() returns false with a reason
// when the server cannot start; the test then skips (failed already when pulseaudio is
// installed but did not start in time).
#include "tests/support/private_sound_server.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

class PrivatePulseServer {
public:
    ~PrivatePulseServer() { Stop(); }

    bool Start() {
        if (!server_.Start()) return false;
        hadPrevious_ = qEnvironmentVariableIsSet("PULSE_SERVER");
        previous_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", server_.Address());
        running_ = true;
        return true;
    }

    void Stop() {
        server_.Stop();
        if (!running_) return;
        running_ = false;
        if (hadPrevious_)
            qputenv("PULSE_SERVER", previous_);
        else
            qunsetenv("PULSE_SERVER");
    }

    QString Error() const { return server_.Why(); }

private:
    testing_support::PrivateSoundServer server_;
    bool running_ = false;
    bool hadPrevious_ = false;
    QByteArray previous_;
};

} // namespace testsupport
