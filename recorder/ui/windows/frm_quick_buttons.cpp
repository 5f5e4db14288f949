#include "recorder/ui/windows/frm_quick_buttons.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/localize_controls.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/vb_controls.h"
#include "framework/forms/window_frame.h"
#include "platform/ini/ini.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/skip_failure.h"
#include "recorder/ui/windows/small_window_place.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace rec {

namespace {

// Design positions in twips at 12 twips per pixel, which is the pixel layout.
QRect BarDesign(int left, int top, int width, int height) {
    return QRect(left / 12, top / 12, width / 12, height / 12);
}

QLabel *Symbol(QWidget *parent, const QString &name, int index, const QRect &at, const QPixmap &pixmap) {
    QLabel *l = make::Label(parent, name, index, 0, QString());
    l->setPixmap(pixmap);
    l->setGeometry(at);
    // Clicks go to the button below; the symbol keeps its colours.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

frmQuickButtons::frmQuickButtons(frmMain &main)
    : SmallControlWindow(QStringLiteral("frmQuickButtons"), main,
                         Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    picButtons = make::Control(new QWidget(this), QStringLiteral("picButtons"), -1, 0);
    picButtons->setGeometry(BarDesign(0, 0, 5052, 312));
    cmdStartStop =
        make::Button(picButtons, QStringLiteral("cmdStartStop"), -1, 3110, QStringLiteral("  Record"));
    cmdStartStop->setGeometry(BarDesign(0, 0, 1092, 312));
    cmdQuickRecord = make::Button(picButtons, QStringLiteral("cmdQuickRecord"), -1, 3120,
                                  QStringLiteral("      Quick recording"));
    cmdQuickRecord->setGeometry(BarDesign(1080, 0, 1692, 312));
    cmdSkipThisRecording = make::Button(picButtons, QStringLiteral("cmdSkipThisRecording"), -1, 3130,
                                        QStringLiteral("Skip    "));
    cmdSkipThisRecording->setGeometry(BarDesign(2760, 0, 1692, 312));
    cmdSkipThisRecording->setEnabled(false);
    cmdSwitchDesign =
        make::Button(picButtons, QStringLiteral("cmdSwitchDesign"), -1, 3140, QStringLiteral("<>"));
    cmdSwitchDesign->setGeometry(BarDesign(4440, 0, 312, 312));
    cmdMinMax = make::Button(picButtons, QStringLiteral("cmdMinMax"), -1, 3150, QStringLiteral("_"));
    cmdMinMax->setGeometry(BarDesign(4740, 0, 312, 312));
    QFont bold = font;
    bold.setBold(true);
    cmdMinMax->setFont(bold);
    for (QPushButton *b : {cmdStartStop, cmdQuickRecord, cmdSkipThisRecording, cmdSwitchDesign, cmdMinMax})
        b->setFocusPolicy(Qt::TabFocus);

    picStart = Symbol(picButtons, QStringLiteral("picStart"), -1, BarDesign(84, 108, 120, 120),
                      icons::RecordSymbol(10));
    picStop = Symbol(picButtons, QStringLiteral("picStop"), -1, BarDesign(84, 108, 120, 120),
                     icons::StopSymbol(10));
    picStop->setVisible(false);
    Picture1[0] = Symbol(picButtons, QStringLiteral("Picture1"), 14, BarDesign(1164, 108, 120, 120),
                         icons::RecordSymbol(10));
    Picture1[1] = Symbol(picButtons, QStringLiteral("Picture1"), 18, BarDesign(1296, 108, 120, 120),
                         icons::StopSymbol(10));
    const int skipLeft[4] = {2844, 3000, 3000, 2844};
    for (int i = 0; i < 4; ++i) {
        picSkip[i] = Symbol(picButtons, QStringLiteral("picSkip"), i, BarDesign(skipLeft[i], 108, 120, 120),
                            icons::SkipArrow(10, i < 2));
        picSkip[i]->setVisible(i >= 2);
    }

    // The buttons act as the main window's own.
    connect(cmdStartStop, &QPushButton::clicked, this, [this] { main_.cmdStartStop_Click(); });
    connect(cmdQuickRecord, &QPushButton::clicked, this, [this] { main_.cmdQuickRecord_Click(); });
    connect(cmdSkipThisRecording, &QPushButton::clicked, this,
            [this] { main_.cmdSkipThisRecording_Click(); });
    connect(cmdMinMax, &QPushButton::clicked, this, [this] { main_.setVisible(!main_.isVisible()); });
    connect(cmdSwitchDesign, &QPushButton::clicked, this, [this] { cmdSwitchDesign_Click(); });
}

void frmQuickButtons::Form_Load() {
    fw::forms::LocalizeControls(this);
    fw::forms::ScaleForm(this, true);
    setFixedSize(picButtons->size());
    SkipFailure([&] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const auto stored =
            StoredSmallWindowPlace(main_.Context().settings.QuickButtonsPos, fw::forms::FrameGeometry(this).size(),
                                   screen->geometry().size(), main_.TwipsPerPixelX, main_.TwipsPerPixelY);
        defaultPlace_ = !stored;
        if (stored)
            move(*stored);
        else
            PlaceAtTopRight();
    });
    setWindowOpacity(kOpacity);
}

void frmQuickButtons::PlaceAtTopRight() {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().right() + 1 - fw::forms::FrameGeometry(this).width(), screen->geometry().top());
}

void frmQuickButtons::showEvent(QShowEvent *event) {
    SmallControlWindow::showEvent(event);
    // The frame is known once the window is shown: the corner place takes it into account.
    if (defaultPlace_) {
        defaultPlace_ = false;
        PlaceAtTopRight();
    }
}

void frmQuickButtons::PlacedByProgram() {
    // Where the other window stood, not in the corner.
    defaultPlace_ = false;
}

void frmQuickButtons::cmdSwitchDesign_Click() {
    SwitchTo(QStringLiteral("frmCoverButtons"), QStringLiteral("0"));
}

} // namespace rec
