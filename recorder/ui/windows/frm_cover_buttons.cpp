#include "recorder/ui/windows/frm_cover_buttons.h"

#include "base/convert.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/localize_controls.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/twips.h"
#include "framework/forms/vb_controls.h"
#include "framework/forms/window_frame.h"
#include "platform/ini/ini.h"
#include "recorder/engine/wav_file.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/skip_failure.h"
#include "recorder/ui/windows/cover_artwork.h"
#include "recorder/ui/windows/cover_image.h"
#include "recorder/ui/windows/small_window_place.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace rec {

namespace {

QRect Design(int left, int top, int width, int height) {
    return QRect(left / 12, top / 12, width / 12, height / 12);
}

const QByteArray kNoCover(1, '\0');

// Every pixel that is not the key colour, row by row.
QRegion OpaquePart(const QImage &image, QColor key) {
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            const bool opaque = x < image.width() && QColor(image.pixel(x, y)) != key;
            if (opaque && start < 0) start = x;
            if (!opaque && start >= 0) {
                region += QRect(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return region;
}

QLabel *TextLabel(QWidget *parent, const QString &name, const QRect &at, QColor colour, bool wrap) {
    QLabel *l = make::Label(parent, name, -1, 0, QString());
    l->setGeometry(at);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(10);
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setVisible(false);
    return l;
}

QLabel *Picture(QWidget *parent, const QString &name, int index, const QRect &at, const QPixmap &symbol) {
    QLabel *l = make::Label(parent, name, index, 0, QString());
    l->setGeometry(at);
    l->setPixmap(artwork::PictureButton(symbol, at.width(), at.height()));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

frmCoverButtons::frmCoverButtons(frmMain &main, std::function<QString()> recordingBaseName)
    : SmallControlWindow(QStringLiteral("frmCoverButtons"), main,
                         Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      recordingBaseName_(std::move(recordingBaseName)) {
    ShownCover = kNoCover;
    KeptCover = kNoCover;
    BuildControls();
    procedures_.Add(QStringLiteral("LoadImage"), this, &frmCoverButtons::LoadImage);
    procedures_.Add(QStringLiteral("SaveImage"), this, &frmCoverButtons::SaveImageByName);
}

void frmCoverButtons::BuildControls() {
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    artwork_ = artwork::CoverFrame(kWidth, kHeight, kKeyColour);
    setMask(OpaquePart(artwork_.toImage(), kKeyColour));

    coverFrame_ = Design(36, 36, 1200, 1200);
    imgCover = make::Label(this, QStringLiteral("imgCover"), -1, 0, QString());
    imgCover->setGeometry(coverFrame_);
    imgCover->setScaledContents(true);
    imgCover->setAttribute(Qt::WA_TransparentForMouseEvents);

    shpTop = make::Control(new QWidget(this), QStringLiteral("shpTop"), -1, 0);
    shpTop->setGeometry(Design(48, 168, 1176, 552));
    shpTop->setAutoFillBackground(true);
    QPalette dark = shpTop->palette();
    dark.setColor(QPalette::Window, QColor(64, 64, 64));
    shpTop->setPalette(dark);
    shpTop->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpTop->setVisible(false);
    lblArtist =
        TextLabel(this, QStringLiteral("lblArtist"), Design(60, 204, 1152, 156), QColor(0, 232, 232), false);
    lblSong =
        TextLabel(this, QStringLiteral("lblSong"), Design(60, 384, 1152, 312), QColor(128, 255, 255), true);
    lblArtist->setText(QStringLiteral("Sonvale by"));
    lblSong->setText(QStringLiteral("Bremwick"));

    picButtons = make::Control(new QWidget(this), QStringLiteral("picButtons"), -1, 0);
    picButtons->setGeometry(Design(48, 864, 1176, 240));
    picButtons->setAutoFillBackground(true);
    picButtons->setVisible(false);
    const QRect startAt = Design(0, 0, 325, 234);
    imgStart = Picture(picButtons, QStringLiteral("imgStart"), -1, startAt, icons::RecordSymbol(11));
    imgStop = Picture(picButtons, QStringLiteral("imgStop"), -1, startAt, icons::StopSymbol(11));
    imgStop->setVisible(false);
    imgStartStop = Picture(picButtons, QStringLiteral("imgStartStop"), -1, Design(312, 0, 455, 234),
                           icons::RecordSymbol(8));
    for (int i = 0; i < 2; ++i)
        imgSkip[i] = Picture(picButtons, QStringLiteral("imgSkip"), i, Design(741, 0, 455, 234),
                             icons::SkipArrow(10, i == 1));
    imgSkip[1]->setVisible(false);
    fw::forms::OnWidgetClick(imgStart, [this] { main_.cmdStartStop_Click(); });
    fw::forms::OnWidgetClick(imgStop, [this] { main_.cmdStartStop_Click(); });
    fw::forms::OnWidgetClick(imgStartStop, [this] { main_.cmdQuickRecord_Click(); });
    fw::forms::OnWidgetClick(imgSkip[1], [this] { main_.cmdSkipThisRecording_Click(); });

    tmrHide = new fw::forms::VbTimer(this, QStringLiteral("tmrHide"), 2000);
    connect(tmrHide, &QTimer::timeout, this, [this] { tmrHide_Timer(); });

    mnuContext = fw::forms::Named(new QMenu(this), QStringLiteral("mnuContext"));
    const struct {
        int index;
        int key;
        const char16_t *caption;
    } items[] = {{10, 3210, u"Hide/show Sonvale"},
                 {19, 0, u"-"},
                 {20, 3220, u"Close Quickbuttons"},
                 {30, 3230, u"Switch Quickbuttons design"}};
    for (const auto &item : items) {
        QAction *a =
            item.key ? mnuContext->addAction(QString::fromUtf16(item.caption)) : mnuContext->addSeparator();
        fw::forms::Named(a, QStringLiteral("mnuContextItem"), item.index);
        if (item.key) fw::forms::SetFormLocKey(a, item.key);
        const int index = item.index;
        connect(a, &QAction::triggered, this, [this, index] { mnuContextItem_Click(index); });
    }
}

void frmCoverButtons::Form_Load() {
    fw::forms::LocalizeControls(this);
    fw::forms::ScaleForm(this, false);
    SkipFailure([&] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const auto stored =
            StoredSmallWindowPlace(main_.Context().settings.QuickButtonsPos, size(),
                                   screen->geometry().size(), main_.TwipsPerPixelX, main_.TwipsPerPixelY);
        if (stored) {
            move(*stored);
            return;
        }
        // The window manager places the main window a moment after it is shown, and the main
        // window may grow or move later: this window keeps beside it until someone moves it,
        // so it never comes to lie over the main window's texts.
        PlaceBesideMain();
        followMain_ = true;
        main_.installEventFilter(this);
    });
    ShownCover = kNoCover;
    tmrHide->SetEnabled(true);
}

void frmCoverButtons::PlaceBesideMain() {
    const QScreen *screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    QRect owner = fw::forms::FrameGeometry(&main_);
    const QSize own = fw::forms::FrameGeometry(this).size();
    const int width = own.width();
    // A main window without a stored place of its own, on a screen too narrow for both side
    // by side where it stands, moves left once so that this window fits beside it.
    const int need = owner.width() + kBesideGap + width;
    if (!mainShifted_ && !MainPlaceStored() && need <= avail.width() &&
        owner.right() + 1 + kBesideGap + width > avail.right() + 1 &&
        owner.left() - kBesideGap - width < avail.left()) {
        mainShifted_ = true;
        const int left = avail.right() + 1 - need;
        main_.move(main_.pos() + QPoint(left - owner.left(), 0));
        owner.moveLeft(left);
    }
    move(BesideWindowPlace(owner, own, avail));
}

bool frmCoverButtons::MainPlaceStored() const {
    const fw::forms::StoredPos pos = fw::forms::ParseWindowPos(main_.Context().settings.FormPos);
    return vb::RoundHalfEven(pos.left) != 0 && vb::RoundHalfEven(pos.top) != 0;
}

bool frmCoverButtons::eventFilter(QObject *watched, QEvent *event) {
    // Where the window system put it after the program's own move is still the program's
    // place; only the user (a press on it) or a switch of design puts it elsewhere.
    if (watched == &main_ && followMain_) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show) PlaceBesideMain();
    }
    return SmallControlWindow::eventFilter(watched, event);
}

void frmCoverButtons::PlacedByProgram() {
    StopFollowingMain();
}

void frmCoverButtons::StopFollowingMain() {
    if (!followMain_) return;
    followMain_ = false;
    main_.removeEventFilter(this);
}

void frmCoverButtons::paintEvent(QPaintEvent *) {
    QPainter(this).drawPixmap(0, 0, artwork_);
}

void frmCoverButtons::ShowTexts(bool on) {
    for (QWidget *w :
         {shpTop, static_cast<QWidget *>(lblArtist), static_cast<QWidget *>(lblSong), picButtons})
        w->setVisible(on);
}

void frmCoverButtons::tmrHide_Timer() {
    const bool on = !HoldsCover(ShownCover) && !main_.Context().media.LiveSongData.Song.isEmpty();
    tmrHide->SetEnabled(on);
    ShowTexts(on);
}

void frmCoverButtons::mousePressEvent(QMouseEvent *event) {
    StopFollowingMain();
    pressButton_ = event->button();
    pressModifiers_ = event->modifiers();
    tmrHide->SetEnabled(false);
    // The move starts when the mouse moves with the button held: a window manager that moves
    // the window takes the mouse, and a press that started a move would never be part of a
    // double click.
    pressed_ = event->button() == Qt::LeftButton;
    moved_ = false;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    pressAt_ = event->globalPosition().toPoint();
}

void frmCoverButtons::mouseMoveEvent(QMouseEvent *event) {
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint at = event->globalPosition().toPoint();
        if (!dragging_ && (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            moved_ = true;
            // The window system moves the window where it can; elsewhere it follows the mouse.
            if (windowHandle() && windowHandle()->startSystemMove())
                pressed_ = false;
            else
                dragging_ = true;
        }
        if (dragging_) move(at - dragOffset_);
    }
    ShowTexts(true);
    // Each move starts the two seconds anew, so the texts stay while the mouse moves over them.
    tmrHide->start();
}

void frmCoverButtons::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = pressed_ && !moved_;
    dragging_ = false;
    pressed_ = false;
    const auto mods = pressModifiers_ & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (pressButton_ == Qt::RightButton && mods == Qt::NoModifier &&
        rect().contains(event->position().toPoint()))
        mnuContext->popup(event->globalPosition().toPoint());
    // A click gives the window the keyboard, so that the help keys reach it.
    else if (click && event->button() == Qt::LeftButton)
        activateWindow();
}

void frmCoverButtons::mouseDoubleClickEvent(QMouseEvent *) {
    ToggleMainWindow();
}

void frmCoverButtons::ToggleMainWindow() {
    main_.setVisible(!main_.isVisible());
}

void frmCoverButtons::mnuContextItem_Click(int Index) {
    SkipFailure([&] {
        switch (Index) {
        case 10:
            ToggleMainWindow();
            break;
        case 20:
            fw::forms::SetCheckValue(main_.chkQuickButtons, 1);
            hide();
            break;
        case 30:
            SwitchTo(QStringLiteral("frmQuickButtons"), QStringLiteral("1"));
            break;
        default:
            break;
        }
    });
}

void frmCoverButtons::CancelTransfer() {
    delete transfer_.data();
    transfer_ = nullptr;
}

void frmCoverButtons::LoadImage(QString address) {
    if (address == LastCoverAddress) return;
    // The cover of the song that is ending stays available for its recording.
    if (HoldsCover(ShownCover)) {
        KeptCover = ShownCover;
        keptAddress_ = shownAddress_;
    }
    imgCover->clear();
    ShownCover = kNoCover;
    shownAddress_.clear();
    // A download still running is for an earlier song: its cover must not arrive for this one.
    CancelTransfer();
    if (!address.isEmpty() && address.right(3).compare(u"gif", Qt::CaseInsensitive) != 0) {
        // Addresses come from media data: only http and https are fetched; any other address
        // counts as a download that could not start, so the same address is tried again.
        const QUrl url(address);
        if (!net::IsFetchableUrl(url)) return;
        transfer_ = new QObject(this);
        transferAddress_ = address;
        net::HttpRequest request;
        request.url = url;
        request.maxBytes = kCoverMaxBytes;
        inet_.get(request, transfer_, [this](const net::HttpReply &reply) { inet_Finished(reply); });
    } else {
        tmrHide->SetEnabled(true);
    }
    LastCoverAddress = address;
}

void frmCoverButtons::inet_Finished(const net::HttpReply &reply) {
    if (transfer_) transfer_->deleteLater();
    transfer_ = nullptr;
    if (!reply.ok) return;
    // Only a picture is a cover: an error page or other bytes leave this song without one.
    const QImage picture = HoldsCover(reply.body) ? DecodeCover(reply.body) : QImage();
    const bool cover = !picture.isNull();
    if (cover) {
        ShownCover = reply.body;
        shownAddress_ = transferAddress_;
    }
    // The cover kept for the song still being written stays until its file is closed: a
    // download for the next song arrives first when that song's end is found late.
    const QString &recorded = main_.Context().media.RecordedSongData.Cover;
    const bool keptForRecordedSong =
        HoldsCover(KeptCover) && keptAddress_ == recorded && transferAddress_ != recorded;
    if (main_.Context().pause.EndOfSongDetection != 1 && !keptForRecordedSong) {
        KeptCover = cover ? reply.body : kNoCover;
        keptAddress_ = cover ? transferAddress_ : QString();
    }
    if (!cover) return;
    ShowPicture(picture);
    tmrHide->SetEnabled(true);
}

void frmCoverButtons::ShowPicture(const QImage &picture) {
    imgCover->hide();
    if (picture.width() < coverFrame_.width() || picture.height() < coverFrame_.height()) {
        imgCover->setScaledContents(false);
        imgCover->setGeometry((width() - picture.width()) / 2, (height() - picture.height()) / 2,
                              picture.width(), picture.height());
    } else {
        imgCover->setScaledContents(true);
        imgCover->setGeometry(coverFrame_);
    }
    imgCover->setPixmap(QPixmap::fromImage(picture));
    imgCover->show();
}

bool frmCoverButtons::SaveImage() {
    const QString base = recordingBaseName_ ? recordingBaseName_() : QString();
    bool ok = true;
    // Only the song's own cover: a kept cover from another address belongs to another song.
    const QString &recorded = main_.Context().media.RecordedSongData.Cover;
    if (!base.isEmpty() && HoldsCover(KeptCover) && keptAddress_ == recorded)
        ok = WriteCoverFile(engine::RecordingFolder(), base, KeptCover);
    else if (!base.isEmpty() && HoldsCover(ShownCover) && shownAddress_ == recorded)
        ok = WriteCoverFile(engine::RecordingFolder(), base, ShownCover); // kept one went to the song before
    KeptCover = kNoCover;
    keptAddress_.clear();
    return ok;
}

void frmCoverButtons::SaveImageByName() {
    SaveImage();
}

} // namespace rec
