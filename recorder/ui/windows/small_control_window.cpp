#include "recorder/ui/windows/small_control_window.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/vb_controls.h"
#include "framework/help/frm_wizard.h"
#include "platform/ini/ini.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/skip_failure.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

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
    // The window manager frames the window a moment after it is mapped; its frame is known
    // only then.
    settling_ = true;
    const int round = ++settleRound_;
    FitOnScreen();
    SettleStep(round, 0, 0);
}

void SmallControlWindow::SettleStep(int round, int ticks, int framedTicks) {
    constexpr int kTickMs = 100;
    constexpr int kFramedTicks = 25;  // 2.5 s with its frame known
    constexpr int kMostTicks = 300;   // 30 s without a window manager that frames it
    QTimer::singleShot(kTickMs, this, [this, round, ticks, framedTicks] {
        if (round != settleRound_) return;
        FitOnScreen();
        // The window manager may still place it after framing it: the time counts from the
        // last move it made.
        const bool framed = frameGeometry().size() != geometry().size();
        const int framedNow = !framed ? framedTicks : std::exchange(movedWhileSettling_, false) ? 0 : framedTicks + 1;
        if (!isVisible() || framedNow >= kFramedTicks || ticks + 1 >= kMostTicks) {
            settling_ = false;
            return;
        }
        SettleStep(round, ticks + 1, framedNow);
    });
}

void SmallControlWindow::moveEvent(QMoveEvent *event) {
    Form::moveEvent(event);
    if (!settling_) return;
    movedWhileSettling_ = true;
    FitOnScreen();
}

void SmallControlWindow::FitOnScreen() {
    if (!isVisible()) return;
    const QScreen *s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QRect frame = frameGeometry();
    const int left =
        std::clamp(frame.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - frame.width()));
    const int top =
        std::clamp(frame.top(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top()) move(left, top);
}

void SmallControlWindow::SwitchTo(const QString &other, const QString &oldView) {
    fw::forms::Form *next = fw::forms::FormRegistry::Instance().DefaultInstance(other);
    if (!next) return;
    main_.ActiveOverlay = next;
    ini::WriteString(main_.Context().settings.UserIniFile, QStringLiteral("QuickButtons"),
                     QStringLiteral("OldView"), oldView);
    if (auto *small = qobject_cast<SmallControlWindow *>(next)) small->PlacedByProgram();
    next->move(frameGeometry().topLeft());
    next->show();
    hide();
}

} // namespace rec
