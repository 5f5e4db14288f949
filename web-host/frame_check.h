#pragma once
// Whether a frame that page script reports as failed really fails. Any page can send such a
// report, so it only names the frame: the window looks at the address itself (its own request,
// through the browsers' proxy) and reports the status it found, or nothing.
#include <QObject>
#include <QUrl>
#include <cstdint>
#include <functional>

class QNetworkAccessManager;

namespace webhost {

class ProxyForwarder;

class FrameCheck : public QObject {
public:
    // forwarder: the loopback proxy the browsers go through (none: the system's settings).
    FrameCheck(QObject *parent, ProxyForwarder *forwarder);
    // Calls done, from the event loop, with the status of url's failure, 0 when it loads. A
    // local file fails when it lies outside the folder of home or does not exist; an address
    // of a scheme the engine does not load always fails.
    void check(const QUrl &url, const QString &home, std::function<void(std::int32_t)> done);

private:
    QNetworkAccessManager *net_;
    ProxyForwarder *forwarder_;
};

} // namespace webhost
