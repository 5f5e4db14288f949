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

void frmQuickButtons::SetCaption(QPushButton *button, const QString &caption) {
    QList<const QWidget *> symbols;
    if (button == cmdStartStop) symbols = {picStart, picStop};
    if (button == cmdQuickRecord) symbols = {Picture1[0], Picture1[1]};
    if (button == cmdSkipThisRecording) symbols = {picSkip[0], picSkip[1], picSkip[2], picSkip[3]};
    QRect span;
    for (const QWidget *s : symbols) span |= s->geometry().translated(-button->pos());
    // The blanks a language file puts around a caption make room for the symbols in that
    // language only: the room is made here, on the symbols' side, for the caption's own width.
    QString text = caption.trimmed();
    if (span.isEmpty()) {
        button->setText(text);
        return;
    }
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    const QFontMetrics fm(button->font());
    const int gap = qMax(2, fm.horizontalAdvance(u' ') / 2);
    const int width = fm.horizontalAdvance(shown), blank = qMax(1, fm.horizontalAdvance(u' '));
    // The button centres its whole text: blanks on the symbols' side move the caption away.
    const bool before = span.center().x() < button->width() / 2;
    const int room = before ? 2 * (span.right() + 1 + gap) - button->width() + width
                            : button->width() + width - 2 * (span.left() - gap);
    const QString blanks(qMax(0, (room + blank - 1) / blank), u' ');
    button->setText(before ? blanks + text : text + blanks);
}

void frmQuickButtons::Form_Load() {
    fw::forms::LocalizeControls(this);
    fw::forms::ScaleForm(this, true);
    for (QPushButton *b : {cmdStartStop, cmdQuickRecord, cmdSkipThisRecording}) SetCaption(b, b->text());
    setFixedSize(picButtons->size());
    SkipFailure([&] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const auto stored = StoredSmallWindowPlace(
            main_.Context().settings.QuickButtonsPos, fw::forms::FrameGeometry(this).size(),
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
        move(screen->geometry().right() + 1 - fw::forms::FrameGeometry(this).width(),
             screen->geometry().top());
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
