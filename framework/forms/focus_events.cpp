#include "framework/forms/focus_events.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPointer>

namespace fw::forms {

namespace {

using ValidateHandler = std::function<void(bool &)>;

QHash<const QWidget *, ValidateHandler> &Hooks() {
    static QHash<const QWidget *, ValidateHandler> h;
    return h;
}

const ValidateHandler *HookOf(const QWidget *w) {
    const auto it = Hooks().constFind(w);
    return it == Hooks().constEnd() ? nullptr : &it.value();
}

bool g_validating = false;

bool CausesValidation(QWidget *w) {
    for (QWidget *p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property("causesValidation");
        if (v.isValid()) return v.toBool();
    }
    return true;
}

void FocusChanged(QWidget *old, QWidget *now) {
    if (g_validating || !old || !now || old == now) return;
    const ValidateHandler *hook = HookOf(old);
    if (!hook || !CausesValidation(now)) return;
    g_validating = true;
    bool cancel = false;
    QPointer<QWidget> back(old);
    const ValidateHandler handler = *hook;
    handler(cancel);
    if (cancel && back) back->setFocus(Qt::OtherFocusReason);
    g_validating = false;
}

void EnsureFocusWatch() {
    static bool connected = false;
    if (connected || !qApp) return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, &FocusChanged);
}

class FocusFilter : public QObject {
public:
    FocusFilter(QWidget *w, QEvent::Type t, std::function<void()> h)
        : QObject(w), type_(t), handler_(std::move(h)) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == type_) {
            const auto reason = static_cast<QFocusEvent *>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) handler_();
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

} // namespace

void OnValidate(QWidget *w, std::function<void(bool &)> handler) {
    EnsureFocusWatch();
    Hooks().insert(w, std::move(handler));
    QObject::connect(w, &QObject::destroyed, qApp, [w] { Hooks().remove(w); });
}

void OnLostFocus(QWidget *w, std::function<void()> handler) {
    w->installEventFilter(new FocusFilter(w, QEvent::FocusOut, std::move(handler)));
}

void OnGotFocus(QWidget *w, std::function<void()> handler) {
    w->installEventFilter(new FocusFilter(w, QEvent::FocusIn, std::move(handler)));
}

bool ValidateFocused() {
    QWidget *w = QApplication::focusWidget();
    const ValidateHandler *hook = HookOf(w);
    if (!hook || g_validating) return false;
    g_validating = true;
    bool cancel = false;
    const ValidateHandler handler = *hook;
    handler(cancel);
    g_validating = false;
    return cancel;
}

} // namespace fw::forms
