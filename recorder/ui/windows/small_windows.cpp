#include "recorder/ui/windows/small_windows.h"

#include "framework/forms/form_registry.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/frm_quick_buttons.h"

#include <QLabel>
#include <QPushButton>

namespace rec {

frmQuickButtons *LoadedQuickButtons() {
    return qobject_cast<frmQuickButtons *>(
        fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmQuickButtons")));
}

frmCoverButtons *LoadedCoverButtons() {
    return qobject_cast<frmCoverButtons *>(
        fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmCoverButtons")));
}

void ShowRecordButtonOnSmallWindows(const QString &caption, bool recording) {
    if (frmQuickButtons *q = LoadedQuickButtons()) {
        q->SetCaption(q->cmdStartStop, caption);
        q->picStart->setVisible(!recording);
        q->picStop->setVisible(recording);
    }
    if (frmCoverButtons *c = LoadedCoverButtons()) {
        c->imgStart->setVisible(!recording);
        c->imgStop->setVisible(recording);
    }
}

void ShowSkipOnSmallWindows(bool enabled) {
    if (frmQuickButtons *q = LoadedQuickButtons()) {
        q->cmdSkipThisRecording->setEnabled(enabled);
        for (int i = 0; i < 4; ++i) q->picSkip[i]->setVisible((i < 2) == enabled);
    }
    if (frmCoverButtons *c = LoadedCoverButtons()) {
        c->imgSkip[0]->setVisible(!enabled);
        c->imgSkip[1]->setVisible(enabled);
    }
}

void ShowTitleOnSmallWindows(const QString &quickButtonsCaption, const QString &artist, const QString &song) {
    if (frmQuickButtons *q = LoadedQuickButtons()) q->setWindowTitle(quickButtonsCaption);
    if (frmCoverButtons *c = LoadedCoverButtons()) {
        c->lblArtist->setText(artist);
        c->lblSong->setText(song);
    }
}

} // namespace rec
