#pragma once
// frmCoverButtons: the newer small control window, a shaped always-on-top window showing the
// cover of the song now playing and, while the mouse is over it, the artist, the title and
// three picture buttons. It also owns the cover images: LoadImage downloads and shows the
// cover of the current media data, SaveImage stores the cover kept for a finished recording
// beside its temporary WAV, where the song naming gives it the song's name.
#include "platform/net/http_client.h"
#include "recorder/ui/windows/small_control_window.h"

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <functional>

class QLabel;
class QMenu;

namespace fw::forms {
class VbTimer;
}

namespace rec {

class frmMain;

class frmCoverButtons : public SmallControlWindow {
    Q_OBJECT
public:
    // recordingBaseName: the base name of the recording in progress ("" when none).
    frmCoverButtons(frmMain &main, std::function<QString()> recordingBaseName);

    // Public procedures (also callable by name from help pages).
    void LoadImage(QString address);
    bool SaveImage();

    // Context menu items 10, 20 and 30.
    void mnuContextItem_Click(int Index);

    QLabel *imgCover = nullptr;
    QWidget *shpTop = nullptr;
    QLabel *lblArtist = nullptr;
    QLabel *lblSong = nullptr;
    QWidget *picButtons = nullptr;
    QLabel *imgStart = nullptr;
    QLabel *imgStop = nullptr;
    QLabel *imgStartStop = nullptr;
    QLabel *imgSkip[2] = {};
    fw::forms::VbTimer *tmrHide = nullptr;
    QMenu *mnuContext = nullptr;

    QByteArray ShownCover; // the cover being shown; one byte when none
    QByteArray KeptCover;  // the cover SaveImage stores for the recording in progress
    QString LastCoverAddress;

    static constexpr QColor kKeyColour{253, 253, 253}; // transparent parts of the frame artwork
    static constexpr int kWidth = 106, kHeight = 107;

    // A download of this window answered (the transfer's end).
    void inet_Finished(const net::HttpReply &reply);
    bool Downloading() const { return transfer_ != nullptr; }

protected:
    void Form_Load() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void PlacedByProgram() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Beside the main window, covering none of it, inside the screen.
    void PlaceBesideMain();
    void StopFollowingMain();
    bool MainPlaceStored() const;
    void BuildControls();
    void tmrHide_Timer();
    void ShowTexts(bool on);
    void ShowPicture(const QImage &picture);
    void CancelTransfer();
    void ToggleMainWindow();
    void SaveImageByName();

    std::function<QString()> recordingBaseName_;
    net::HttpClient inet_;
    QPointer<QObject> transfer_; // the download in progress; deleting it cancels it
    QString transferAddress_;
    QString shownAddress_, keptAddress_; // the addresses the two covers came from
    QPixmap artwork_;
    QRect coverFrame_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    Qt::KeyboardModifiers pressModifiers_;
    QPoint dragOffset_, pressAt_;
    bool pressed_ = false; // the left button is down on the window
    bool moved_ = false;   // and the mouse moved it since
    bool dragging_ = false;
    bool followMain_ = false; // kept beside the main window until moved elsewhere
    bool mainShifted_ = false;
};

} // namespace rec
