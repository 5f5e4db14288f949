// The "Options 1" tab: behaviour around recording and encoding, and two internal timing
// values shown as one-line lists; also the hidden first-run check box.
#include "framework/forms/focus_events.h"
#include "framework/forms/one_line_list.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

QWidget *frmMain::BuildOptions1Page() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *fra = make::Frame(page, QStringLiteral("fraMisc"), 1800, QStringLiteral(" Miscellaneous "));
    auto *g = new QGridLayout(fra);
    struct Box {
        QCheckBox **control;
        const char16_t *name;
        int key;
        const char16_t *caption;
    };
    const Box boxes[] = {
        {&chkDisableSoundScheme, u"chkDisableSoundScheme", 1810, u"Disable sound scheme when Sonvale starts"},
        {&chkDelayUnload, u"chkDelayUnload", 1811, u"Delay program termination until end of song"},
        {&chkQuitAfterRecording, u"chkQuitAfterRecording", 1812,
         u"Terminate program at end of timed recording"},
        {&chkDelTemp, u"chkDelTemp", 1813, u"Delete temporary files after encoding"},
        {&chkDelTempFolder, u"chkDelTempFolder", 1814,
         u"Delete temporary files and folder at program termination"},
        {&chkEncodeOffline, u"chkEncodeOffline", 1815, u"Do not encode while recording"},
        {&chkNormalize, u"chkNormalize", 1816, u"Normalize music files after recording"},
        {&chkRestartRadioIfSilent, u"chkRestartRadioIfSilent", 1817,
         u"Try to restart radio if silence detected"},
        {&chkQuickButtons, u"chkQuickButtons", 1818, u"Show/hide quick button bar"},
        {&chkStoreCoverImage, u"chkStoreCoverImage", 1819, u"Store cover image if possible"},
    };
    int row = 0;
    for (const Box &b : boxes) {
        *b.control = make::Check(fra, QString::fromUtf16(b.name), -1, b.key, QString::fromUtf16(b.caption));
        g->addWidget(*b.control, row++, 0, 1, 2);
    }
    lstBufferFlag = make::Control(new OneLineList(fra), QStringLiteral("lstBufferFlag"), -1, 1821);
    for (int i = 4; i >= 1; --i) lstBufferFlag->addItem(QStringLiteral(" %1").arg(i));
    lstEncodeDelay = make::Control(new OneLineList(fra), QStringLiteral("lstEncodeDelay"), -1, 1823);
    for (int i = 30; i >= 0; --i) lstEncodeDelay->addItem(QStringLiteral(" %1").arg(i));
    auto *lblBuffer = make::Label(fra, QStringLiteral("lblBufferFlag"), -1, 1820,
                                  QStringLiteral("Buffer processing method"));
    auto *lblDelay =
        make::Label(fra, QStringLiteral("lblEncodeDelay"), -1, 1822,
                    QStringLiteral("Start encoding to MP3, WMA etc. after a delay of n seconds"));
    lblDelay->setWordWrap(true);
    g->addWidget(lstBufferFlag, row, 0);
    g->addWidget(lblBuffer, row++, 1);
    g->addWidget(lstEncodeDelay, row, 0);
    g->addWidget(lblDelay, row++, 1);
    g->setColumnStretch(1, 1);
    lay->addWidget(fra);
    lay->addStretch();
    return page;
}

void frmMain::CheckBoxToIni(QCheckBox *c, const QString &key, bool *global) {
    WriteIni(QStringLiteral("Options"), key, QString::number(CheckValue(c)));
    if (global) {
        *global = CheckValue(c) != 0;
        ChangedSetting();
    }
}

void frmMain::ConnectOptionsHandlers() {
    RecorderSettings &s = ctx_.settings;
    OnClick(chkDisableSoundScheme, [this] {
        CheckBoxToIni(chkDisableSoundScheme, QStringLiteral("DisableSoundScheme"), nullptr);
        if (CheckValue(chkDisableSoundScheme) == 1) {
            port_.SaveSoundScheme();
            port_.DisableSoundScheme();
        } else {
            port_.RestoreSoundScheme();
        }
    });
    OnClick(chkDelayUnload, [this] {
        CheckBoxToIni(chkDelayUnload, QStringLiteral("DelayUnload"), nullptr);
        ctx_.flags.QuitRequested = false;
        lblStatus[1]->clear();
        ChangedSetting();
    });
    OnClick(chkQuitAfterRecording, [this, &s] {
        CheckBoxToIni(chkQuitAfterRecording, QStringLiteral("QuitAfterRecording"), &s.QuitAfterRecording);
    });
    OnClick(chkDelTemp, [this, &s] {
        CheckBoxToIni(chkDelTemp, QStringLiteral("DelTemp"), &s.DelTemp);
        if (CheckValue(chkDelTemp) == 0) SetCheckValue(chkDelTempFolder, 0);
    });
    OnClick(chkDelTempFolder, [this, &s] {
        CheckBoxToIni(chkDelTempFolder, QStringLiteral("DelTempFolder"), &s.DelTempFolder);
        if (CheckValue(chkDelTempFolder) != 0) SetCheckValue(chkDelTemp, 1);
    });
    OnClick(chkEncodeOffline, [this, &s] {
        CheckBoxToIni(chkEncodeOffline, QStringLiteral("EncodeOffline"), &s.EncodeOffline);
    });
    OnClick(chkNormalize,
            [this, &s] { CheckBoxToIni(chkNormalize, QStringLiteral("Normalize"), &s.Normalize); });
    OnClick(chkRestartRadioIfSilent, [this, &s] {
        CheckBoxToIni(chkRestartRadioIfSilent, QStringLiteral("RestartRadioIfSilent"),
                      &s.RestartRadioIfSilent);
    });
    OnClick(chkStoreCoverImage, [this, &s] {
        CheckBoxToIni(chkStoreCoverImage, QStringLiteral("StoreCoverImage"), &s.StoreCoverImage);
    });
    OnClick(chkQuickButtons, [this] { chkQuickButtons_Click(); });
    OnClick(chkNoStartupInfo,
            [this] { CheckBoxToIni(chkNoStartupInfo, QStringLiteral("NoStartupInfo"), nullptr); });
    OnGotFocus(chkNoStartupInfo, [this] { setFocus(); });
    connect(lstBufferFlag, &OneLineList::Scrolled, this, [this] { lstBufferFlag_Scroll(); });
    connect(lstEncodeDelay, &OneLineList::Scrolled, this, [this] { lstEncodeDelay_Scroll(); });
    connect(tmrMsgBox, &QTimer::timeout, this, [this] {
        tmrMsgBox->SetEnabled(false);
        MsgBox(fw::FormatMsg(813), vbInformation);
    });
    ConnectOptions2Handlers();
}

void frmMain::chkQuickButtons_Click() {
    if (ActiveOverlay) ActiveOverlay->setVisible(CheckValue(chkQuickButtons) == 0);
}

void frmMain::lstBufferFlag_Scroll() {
    lstBufferFlag->SetListIndex(lstBufferFlag->TopIndex());
    lstBufferFlag->setFocus();
    WriteIni(QStringLiteral("DoNotChange"), QStringLiteral("PollRecordingBuffers"),
             QString::number(3 - lstBufferFlag->ListIndex()));
    if (!bufferFlagChanged_) {
        bufferFlagChanged_ = true;
        tmrMsgBox->SetEnabled(true);
    }
}

void frmMain::lstEncodeDelay_Scroll() {
    lstEncodeDelay->SetListIndex(lstEncodeDelay->TopIndex());
    lstEncodeDelay->setFocus();
    ctx_.settings.EncodeDelay = 30000 - 1000 * lstEncodeDelay->ListIndex();
    WriteIni(QStringLiteral("DoNotChange"), QStringLiteral("EncodeDelay"),
             QString::number(ctx_.settings.EncodeDelay));
    ChangedSetting();
}

} // namespace rec
