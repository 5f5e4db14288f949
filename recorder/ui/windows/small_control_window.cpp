#include "recorder/ui/windows/small_control_window.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/vb_controls.h"
#include "framework/forms/window_frame.h"
#include "framework/help/frm_wizard.h"
#include "platform/ini/ini.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/skip_failure.h"

#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace rec {

SmallControlWindow::SmallControlWindow(const QString &name, frmMain &main, Qt::WindowFlags flags)
    : Form(name, nullptr, flags), main_(main) {
    setProperty("Tag", QStringLiteral("quickbuttons"));
    setWindowTitle(QStringLiteral("Sonvale"));
    // Appearing beside the main window, it leaves the keyboard where the user works.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void SmallControlWindow::Form_QueryUnload(bool &cancel, int unloadMode) {
    if (unloadMode != fw::forms::vbFormControlMenu) return;
    // The close box only hides the window, through the main window's box.
    SkipFailure([&] { fw::forms::SetCheckValue(main_.chkQuickButtons, 1); });
    cancel = true;
}

void SmallControlWindow::keyPressEvent(QKeyEvent *event) {
    if (keyBusy_) return Form::keyPressEvent(event);
    keyBusy_ = true;
    const bool handled = fw::help::HandleHelpKey(event->key(), event->modifiers(), property("Tag").toString(),
                                                 &main_.Context().AssistantActive);
    keyBusy_ = false;
    if (handled)
        event->accept();
    else
        Form::keyPressEvent(event);
}

void SmallControlWindow::showEvent(QShowEvent *event) {
    Form::showEvent(event);
    // Its frame is known only once the window manager has framed it, and it may move it.
    settle_->start([this] { FitOnScreen(); });
}

void SmallControlWindow::moveEvent(QMoveEvent *event) {
    Form::moveEvent(event);
    if (settle_->active()) FitOnScreen();
}

void SmallControlWindow::FitOnScreen() {
    if (!isVisible()) return;
    const QScreen *s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QRect frame = fw::forms::FrameGeometry(this);
    int left =
        std::clamp(frame.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - frame.width()));
    int top =
        std::clamp(frame.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - frame.height()));
    // At a scale such as 1.25 or 1.5 the place and the size are each rounded to device pixels,
    // so a window that ends at the screen's edge in logical pixels may end a device pixel
    // beyond it: it moves back until it ends inside in device pixels too.
    const qreal scale = devicePixelRatioF();
    const auto beyond = [scale](int at, int size, int end) {
        return qRound(at * scale) + qRound(size * scale) > qRound(end * scale);
    };
    while (left > avail.left() && beyond(left, frame.width(), avail.left() + avail.width())) --left;
    while (top > avail.top() && beyond(top, frame.height(), avail.top() + avail.height())) --top;
    if (left != frame.left() || top != frame.top()) fw::forms::MoveFrameTo(this, {left, top});
}

void SmallControlWindow::SwitchTo(const QString &other, const QString &oldView) {
    fw::forms::Form *next = fw::forms::FormRegistry::Instance().DefaultInstance(other);
    if (!next) return;
    main_.ActiveOverlay = next;
    ini::WriteString(main_.Context().settings.UserIniFile, QStringLiteral("QuickButtons"),
                     QStringLiteral("OldView"), oldView);
    if (auto *small = qobject_cast<SmallControlWindow *>(next)) small->PlacedByProgram();
    next->move(fw::forms::FrameGeometry(this).topLeft());
    next->show();
    hide();
}

} // namespace rec
