#include "recorder/ui/dlg_provider.h"

#include "framework/forms/localize_controls.h"
#include "framework/forms/vb_controls.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "recorder/engine/mixer_settings.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/skip_failure.h"
#include "recorder/ui/source_settings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

dlgProvider::dlgProvider(frmMain &main, QWidget *parent)
    : Form(QStringLiteral("dlgProvider"), parent,
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
               Qt::MSWindowsFixedSizeDialogHint),
      main_(main) {
    SetFormLocKey(this, 50000);
    setWindowTitle(QStringLiteral("Sonvale \u00B7 Information"));
    lblInfo = Named(new QLabel(this), QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText); // source names come from web pages
    Label1 = Named(new QLabel(QStringLiteral("Please select a provider to take the settings from"), this),
                   QStringLiteral("Label1"));
    SetLocKey(Label1, 50020);
    cboProvider = Named(new QComboBox(this), QStringLiteral("cboProvider"));
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"));
    SetLocKey(cmdOK, 50030);
    cmdOK->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("Abbrechen"), this), QStringLiteral("cmdCancel"));
    SetLocKey(cmdCancel, 50040);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblInfo);
    lay->addWidget(Label1);
    lay->addWidget(cboProvider);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    lay->addLayout(row);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lblInfo->setMinimumWidth(fontMetrics().horizontalAdvance(Label1->text()) * 6 / 5);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    procedures_.Add(QStringLiteral("cmdOK_Click"), this, &dlgProvider::cmdOK_Click);
    procedures_.Add(QStringLiteral("cmdCancel_Click"), this, &dlgProvider::cmdCancel_Click);
}

void dlgProvider::Form_Load() {
    LocalizeControls(this);
    engine::MediaData &m = main_.Context().media;
    lblInfo->setText(fw::FormatMsg(50010, {fw::StripNull(m.SourceName)}));
    // The box's layout rounds a wrapped text's lines at a fractional scale and may give it a
    // pixel less than its lines take: the text's own height is its least.
    lblInfo->setMinimumHeight(lblInfo->heightForWidth(lblInfo->minimumWidth()) + 1);
    for (int i = 1; i <= m.KnownSources.Count(); ++i) AddListItem(cboProvider, m.KnownSources.Item(i));
    SkipFailure([&] { SetListIndex(cboProvider, 0); });
}

void dlgProvider::cmdOK_Click() {
    RecorderContext &ctx = main_.Context();
    engine::MediaData &m = ctx.media;
    const QString chosen = cboProvider->currentText();
    SkipFailure([&] { LoadSourceSettings(main_, chosen); });
    // What the controls show now is stored for the new source.
    bool cancel = false;
    SkipFailure([&] { main_.txtLengthOfPause_Validate(cancel = false); });
    SkipFailure([&] { main_.txtSilenceAmplitude_Validate(cancel = false); });
    SkipFailure([&] { main_.txtEndOfSilenceAmplitude_Validate(cancel = false); });
    SkipFailure([&] { main_.chkDetectSilenceByPeak_Click(); });
    SkipFailure([&] { main_.txtQuitAfterSilence_Validate(cancel = false); });
    SkipFailure([&] { main_.txtIgnoreShortSongs_Validate(cancel = false); });
    SkipFailure([&] { main_.vscMultiplier_Change(); });
    SkipFailure([&] {
        const QString own = m.MixerSection;
        m.MixerSection = engine::MixerSectionOf(chosen);
        main_.Port().ProcessMixerSettings(engine::MixerLoadSection);
        m.MixerSection = own;
        main_.Port().ProcessMixerSettings(engine::MixerSaveSection);
    });
    m.AddKnownSource(m.SourceName);
    // The settings in force are the new source's now: a later change back to the chosen
    // source must read that source's settings again.
    ctx.LastSourceSection = m.SourceName;
    Unload(vbFormCode);
}

void dlgProvider::cmdCancel_Click() {
    Unload(vbFormCode);
}

void dlgProvider::keyPressEvent(QKeyEvent *event) {
    // A plain window has no dialog's default and cancel buttons: Enter presses the focused
    // button, else OK; Escape presses Cancel.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && event->key() == Qt::Key_Escape) {
        cmdCancel->click();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QPushButton *target = focused && focused->window() == this ? focused : cmdOK;
        if (target->isEnabled()) target->click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace rec
