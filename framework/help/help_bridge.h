#pragma once
// The object a help page's elements talk to over the web channel. It lives in a script
// world of its own, which the page's own scripts cannot reach; the window decides what each
// call may do (it checks the page's origin again on every call).
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace fw::help {

class HelpBridge : public QObject {
    Q_OBJECT
public:
    using Ready = std::function<QVariantList(const QVariant &version, const QVariant &baseForm,
                                             const QVariantList &elements)>;
    using Click = std::function<void(const QVariantMap &element)>;

    HelpBridge(Ready ready, Click control, Click command, QObject *parent)
        : QObject(parent), ready_(std::move(ready)), control_(std::move(control)),
          command_(std::move(command)) {}

    // The page has loaded: its "version" and "baseform" meta contents (null when missing) and
    // its INPUT and A elements; the answer holds one binding per element (empty: unbound).
    Q_INVOKABLE QVariantList pageReady(const QVariant &version, const QVariant &baseForm,
                                       const QVariantList &elements) {
        return ready_(version, baseForm, elements);
    }
    Q_INVOKABLE void dispatchControl(const QVariantMap &element) { control_(element); }
    Q_INVOKABLE void dispatchCommand(const QVariantMap &element) { command_(element); }

private:
    Ready ready_;
    Click control_, command_;
};

// The script run in the bridge's world when a page is ready: qwebchannel.js and the binding.
QString BridgeScript();

} // namespace fw::help
