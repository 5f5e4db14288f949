// The Pause Recognition tab: where a song ends for the current source. Every handler checks
// its control, sets the value the engine reads and writes the key into the source's section.
#include "base/convert.h"
#include "framework/forms/focus_events.h"
#include "framework/forms/validate_number.h"
#include "framework/forms/vb_controls.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

namespace {

QLabel *Unit(QWidget *parent, const QString &name, int index, int key, const QString &text) {
    return make::Label(parent, name, index, key, text);
}

} // namespace

QWidget *frmMain::BuildPausePage() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *fra = make::Frame(page, QStringLiteral("fraPause"), 1600, QStringLiteral(" Pause recognition "));
    auto *g = new QGridLayout(fra);
    g->setColumnStretch(3, 1);

    lblProvider[1] = make::Label(fra, QStringLiteral("lblProvider"), 1, 0, QString());
    lblProvider[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(lblProvider[1], 0, 0, 1, 4);

    int row = 1;
    const auto numberRow = [&](const QString &base, int key, const QString &caption, QLineEdit *box,
                               const QString &unit, QLabel **labels = nullptr) {
        QLabel *c = make::Label(fra, base, 0, key, caption);
        QLabel *u = Unit(fra, base, 1, key + 1, unit);
        if (labels) {
            labels[0] = c;
            labels[1] = u;
        }
        g->addWidget(c, row, 0);
        g->addWidget(box, row, 1);
        g->addWidget(u, row, 2);
        ++row;
    };
    txtLengthOfPause = make::NumberBox(fra, QStringLiteral("txtLengthOfPause"), 1612, QStringLiteral("50"));
    numberRow(QStringLiteral("lblLengthOfPause"), 1610, QStringLiteral("Length of pause between songs:"),
              txtLengthOfPause, QStringLiteral("msec"));
    txtSilenceAmplitude =
        make::NumberBox(fra, QStringLiteral("txtSilenceAmplitude"), 1622, QStringLiteral("100"));
    numberRow(QStringLiteral("lblSilenceAmplitude"), 1620, QStringLiteral("Max. silence volume (no sound):"),
              txtSilenceAmplitude, QStringLiteral("units"));
    txtEndOfSilenceAmplitude =
        make::NumberBox(fra, QStringLiteral("txtEndOfSilenceAmplitude"), 1632, QStringLiteral("100"));
    numberRow(QStringLiteral("lblEndOfSilenceAmplitude"), 1630,
              QStringLiteral("End of silence volume (sound):"), txtEndOfSilenceAmplitude,
              QStringLiteral("units"));

    auto *peak = new QHBoxLayout;
    chkDetectSilenceByPeak = make::Check(fra, QStringLiteral("chkDetectSilenceByPeak"), -1, 1640,
                                         QStringLiteral("Detect silence"));
    peak->addWidget(chkDetectSilenceByPeak);
    peak->addWidget(make::Label(fra, QStringLiteral("lblDetectSilenceByPeak"), -1, 1641,
                                QStringLiteral("by peak level")));
    peak->addStretch();
    g->addLayout(peak, row++, 0, 1, 4);

    txtQuitAfterSilence =
        make::NumberBox(fra, QStringLiteral("txtQuitAfterSilence"), 1652, QStringLiteral("5"));
    numberRow(QStringLiteral("lblQuitAfterSilence"), 1650, QStringLiteral("End of recording after silence:"),
              txtQuitAfterSilence, QStringLiteral("min"), lblQuitAfterSilence);
    auto *ignore = new QHBoxLayout;
    chkIgnoreSilence =
        make::Check(fra, QStringLiteral("chkIgnoreSilence"), -1, 1660, QStringLiteral("Do not record"));
    chkIgnoreSilence->setEnabled(false);
    txtIgnoreSilence =
        make::Label(fra, QStringLiteral("txtIgnoreSilence"), -1, 1661, QStringLiteral("silence"));
    txtIgnoreSilence->setEnabled(false);
    ignore->addWidget(chkIgnoreSilence);
    ignore->addWidget(txtIgnoreSilence);
    ignore->addStretch();
    g->addLayout(ignore, row++, 0, 1, 4);
    txtIgnoreShortSongs =
        make::NumberBox(fra, QStringLiteral("txtIgnoreShortSongs"), 1672, QStringLiteral("35"));
    numberRow(QStringLiteral("lblIgnoreShortSongs"), 1670,
              QStringLiteral("Ignore songs that are shorter than:"), txtIgnoreShortSongs,
              QStringLiteral("sec"));
    lay->addWidget(fra);

    auto *fraEnd = make::Frame(page, QStringLiteral("fraEndOfSong"), 0, QString());
    auto *e = new QGridLayout(fraEnd);
    e->addWidget(make::Label(fraEnd, QStringLiteral("lblEndOfSong"), -1, 1680,
                             QStringLiteral("Assume end of song when:")),
                 0, 0, 1, 3);
    optEndOfSong = std::make_unique<OptionArray>(this);
    const QString ends[] = {QStringLiteral("silence is recognized,"), QStringLiteral("media data changes or"),
                            QStringLiteral("after fixed time period of")};
    for (int i = 0; i < 3; ++i)
        optEndOfSong->Add(make::Option(fraEnd, QStringLiteral("optEndOfSong"), i, 1681 + i, ends[i]));
    (*optEndOfSong)(0)->setChecked(true);
    e->addWidget((*optEndOfSong)(0), 1, 0, 1, 3);
    e->addWidget((*optEndOfSong)(1), 2, 0, 1, 3);
    auto *timer = new QHBoxLayout;
    txtEndOfSongTimer =
        make::NumberBox(fraEnd, QStringLiteral("txtEndOfSongTimer"), 1685, QStringLiteral("5"), 4);
    txtEndOfSongTimer->setEnabled(false);
    timer->addWidget((*optEndOfSong)(2));
    timer->addWidget(txtEndOfSongTimer);
    timer->addWidget(
        make::Label(fraEnd, QStringLiteral("lblEndOfSongTimer"), -1, 1684, QStringLiteral("min")));
    timer->addStretch();
    e->addLayout(timer, 3, 0, 1, 3);

    optDuplicatePartOfSong = std::make_unique<OptionArray>(this);
    optDuplicatePartOfSong->Add(
        make::Option(fraEnd, QStringLiteral("optDuplicatePartOfSong"), 0, 1690,
                     QStringLiteral("Search for end of song within these time intervals")));
    optDuplicatePartOfSong->Add(make::Option(fraEnd, QStringLiteral("optDuplicatePartOfSong"), 1, 1691,
                                             QStringLiteral("Duplicate this amount of music")));
    (*optDuplicatePartOfSong)(0)->setChecked(true);
    for (int i = 0; i < 2; ++i) {
        (*optDuplicatePartOfSong)(i)->setEnabled(false);
        e->addWidget((*optDuplicatePartOfSong)(i), 4 + i, 0, 1, 3);
    }

    const QString thresholdTexts[] = {QStringLiteral("3"),
                                      QStringLiteral("3"),
                                      QStringLiteral("sec"),
                                      QStringLiteral("before"),
                                      QStringLiteral("change of media data"),
                                      QStringLiteral("after"),
                                      QStringLiteral("sec")};
    for (int i = 0; i < 7; ++i) {
        lblEndOfSongThreshold[i] = make::Label(fraEnd, QStringLiteral("lblEndOfSongThreshold"), i,
                                               i >= 2 ? 1690 + i : 0, thresholdTexts[i]);
        lblEndOfSongThreshold[i]->setEnabled(false);
    }
    for (int i = 0; i < 2; ++i) {
        auto *s =
            make::Control(new QSlider(Qt::Horizontal, fraEnd), QStringLiteral("sldEndOfSongThreshold"), i, 0);
        s->setRange(i == 0 ? -10 : 0, i == 0 ? 0 : 10);
        s->setValue(0);
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(2);
        s->setEnabled(false);
        s->setMinimumWidth(140);
        sldEndOfSongThreshold[i] = s;
    }
    auto *mark = new QFrame(fraEnd);
    mark->setObjectName(QStringLiteral("linChange"));
    mark->setFixedWidth(2);
    mark->setAutoFillBackground(true);
    QPalette red = mark->palette();
    red.setColor(QPalette::Window, Qt::red);
    mark->setPalette(red);

    auto *window = new QGridLayout;
    window->addWidget(lblEndOfSongThreshold[3], 0, 0, Qt::AlignLeft);
    window->addWidget(lblEndOfSongThreshold[4], 0, 1, 1, 1, Qt::AlignHCenter);
    window->addWidget(lblEndOfSongThreshold[5], 0, 2, Qt::AlignRight);
    window->addWidget(sldEndOfSongThreshold[0], 1, 0);
    window->addWidget(mark, 1, 1, Qt::AlignHCenter);
    window->addWidget(sldEndOfSongThreshold[1], 1, 2);
    auto *before = new QHBoxLayout;
    before->addWidget(lblEndOfSongThreshold[0]);
    before->addWidget(lblEndOfSongThreshold[2]);
    before->addStretch();
    auto *after = new QHBoxLayout;
    after->addStretch();
    after->addWidget(lblEndOfSongThreshold[1]);
    after->addWidget(lblEndOfSongThreshold[6]);
    window->addLayout(before, 2, 0);
    window->addLayout(after, 2, 2);
    window->setColumnStretch(0, 1);
    window->setColumnStretch(2, 1);
    e->addLayout(window, 6, 0, 1, 3);
    lay->addWidget(fraEnd);
    lay->addStretch();
    return page;
}

void frmMain::ConnectPauseHandlers() {
    OnValidate(txtLengthOfPause, [this](bool &c) { txtLengthOfPause_Validate(c); });
    OnValidate(txtSilenceAmplitude, [this](bool &c) { txtSilenceAmplitude_Validate(c); });
    OnValidate(txtEndOfSilenceAmplitude, [this](bool &c) { txtEndOfSilenceAmplitude_Validate(c); });
    OnValidate(txtQuitAfterSilence, [this](bool &c) { txtQuitAfterSilence_Validate(c); });
    OnValidate(txtIgnoreShortSongs, [this](bool &c) { txtIgnoreShortSongs_Validate(c); });
    OnValidate(txtEndOfSongTimer, [this](bool &c) { txtEndOfSongTimer_Validate(c); });
    OnClick(chkDetectSilenceByPeak, [this] { chkDetectSilenceByPeak_Click(); });
    OnClick(chkIgnoreSilence, [this] { chkIgnoreSilence_Click(); });
    optEndOfSong->OnClick([this](int i) { optEndOfSong_Click(std::int16_t(i)); });
    optDuplicatePartOfSong->OnClick([this](int i) { optDuplicatePartOfSong_Click(std::int16_t(i)); });
    for (int i = 0; i < 2; ++i) {
        OnChange(sldEndOfSongThreshold[i], [this, i] { sldEndOfSongThreshold_Change(i); });
        OnScroll(sldEndOfSongThreshold[i], [this, i] { sldEndOfSongThreshold_Scroll(i); });
    }
}

void frmMain::txtLengthOfPause_Validate(bool &Cancel) {
    Cancel = ValidateNumber(txtLengthOfPause, 50, 10000, 50);
    if (Cancel) return;
    ctx_.pause.LengthOfPause =
        int(vb::IntDiv(std::int64_t(vb::RoundHalfEven(vb::Val(txtLengthOfPause->text()))), 50));
    WriteSourceKey(QStringLiteral("LengthOfPause"), txtLengthOfPause->text());
    ChangedSetting();
}

void frmMain::txtSilenceAmplitude_Validate(bool &Cancel) {
    Cancel = ValidateNumber(txtSilenceAmplitude, -1, 5000, 1);
    if (!Cancel) {
        ctx_.pause.SilenceAmplitude = vb::CInt(vb::CDbl(txtSilenceAmplitude->text()));
        WriteSourceKey(QStringLiteral("SilenceAmplitude"), txtSilenceAmplitude->text());
        ChangedSetting();
    }
    if (ctx_.pause.EndOfSilenceAmplitude < ctx_.pause.SilenceAmplitude) {
        ctx_.pause.EndOfSilenceAmplitude = int(vb::RoundHalfEven(ctx_.pause.SilenceAmplitude * 1.2));
        txtEndOfSilenceAmplitude->setText(QString::number(ctx_.pause.EndOfSilenceAmplitude));
        bool ignored = false;
        txtEndOfSilenceAmplitude_Validate(ignored);
    }
}

void frmMain::txtEndOfSilenceAmplitude_Validate(bool &Cancel) {
    Cancel = ValidateNumber(txtEndOfSilenceAmplitude, qMax(1, ctx_.pause.SilenceAmplitude), 12000, 1);
    if (Cancel) return;
    ctx_.pause.EndOfSilenceAmplitude = vb::CInt(vb::CDbl(txtEndOfSilenceAmplitude->text()));
    WriteSourceKey(QStringLiteral("EndOfSilenceAmplitude"), txtEndOfSilenceAmplitude->text());
    ChangedSetting();
}

void frmMain::chkDetectSilenceByPeak_Click() {
    ctx_.pause.DetectSilenceByPeak = CheckValue(chkDetectSilenceByPeak) != 0;
    WriteSourceKey(QStringLiteral("DetectSilenceByPeak"),
                   QString::number(CheckValue(chkDetectSilenceByPeak)));
    ChangedSetting();
}

void frmMain::txtQuitAfterSilence_Validate(bool &Cancel) {
    Cancel = ValidateNumber(txtQuitAfterSilence, 3, 60, 1);
    if (Cancel) return;
    ctx_.settings.QuitAfterSilence = vb::CLng(vb::CDbl(txtQuitAfterSilence->text()) * 60);
    WriteSourceKey(QStringLiteral("QuitAfterSilence"), txtQuitAfterSilence->text());
    ChangedSetting();
}

void frmMain::txtIgnoreShortSongs_Validate(bool &Cancel) {
    Cancel = ValidateNumber(txtIgnoreShortSongs, 0, 120, 1);
    if (Cancel) return;
    ctx_.settings.IgnoreShortSongs = vb::CLng(vb::CDbl(txtIgnoreShortSongs->text()));
    WriteSourceKey(QStringLiteral("IgnoreShortSongs"), txtIgnoreShortSongs->text());
    ChangedSetting();
}

void frmMain::chkIgnoreSilence_Click() {
    ctx_.pause.IgnoreSilence = CheckValue(chkIgnoreSilence) != 0;
    WriteSourceKey(QStringLiteral("IgnoreSilence"), QString::number(CheckValue(chkIgnoreSilence)));
    for (QWidget *w :
         {static_cast<QWidget *>(txtQuitAfterSilence), static_cast<QWidget *>(lblQuitAfterSilence[0]),
          static_cast<QWidget *>(lblQuitAfterSilence[1])})
        w->setEnabled(!ctx_.pause.IgnoreSilence);
    ChangedSetting();
}

void frmMain::optEndOfSong_Click(std::int16_t Index) {
    const bool silence = Index == 0, media = Index == 1, fixed = Index == 2;
    chkIgnoreSilence->setEnabled(!silence);
    if (silence) SetCheckValue(chkIgnoreSilence, 0);
    txtIgnoreSilence->setEnabled(!silence);
    txtEndOfSongTimer->setEnabled(fixed);
    (*optDuplicatePartOfSong)(0)->setEnabled(media);
    if (media) optDuplicatePartOfSong->Select(0);
    (*optDuplicatePartOfSong)(1)->setEnabled(!silence);
    if (fixed) optDuplicatePartOfSong->Select(1);
    for (QSlider *s : sldEndOfSongThreshold) s->setEnabled(!silence);
    for (QLabel *l : lblEndOfSongThreshold) l->setEnabled(!silence);
    if (silence) chkStationDataEnable->setEnabled(true);
    if (media) {
        SetCheckValue(chkStationDataEnable, 1);
        chkStationDataEnable->setEnabled(false);
    }
    tmrGetMediaData->SetEnabled(media);
    ctx_.pause.EndOfSongDetection = Index;
    WriteSourceKey(QStringLiteral("EndOfSongDetection"), QString::number(Index));
    ChangedSetting();
}

void frmMain::txtEndOfSongTimer_Validate(bool &Cancel) {
    Cancel = ValidateNumber(txtEndOfSongTimer, 1, 600, 1);
    if (Cancel) return;
    ctx_.settings.EndOfSongTimer = vb::CLng(vb::CDbl(txtEndOfSongTimer->text()) * 60);
    WriteSourceKey(QStringLiteral("EndOfSongTimer"), QString::number(ctx_.settings.EndOfSongTimer));
    ChangedSetting();
}

void frmMain::optDuplicatePartOfSong_Click(std::int16_t Index) {
    ctx_.settings.DuplicatePartOfSong = Index != 0;
    WriteSourceKey(QStringLiteral("DuplicatepartOfSong"), QString::number(Index));
    ChangedSetting();
}

void frmMain::sldEndOfSongThreshold_Change(int Index) {
    ctx_.settings.EndOfSongThreshold[Index] = std::abs(sldEndOfSongThreshold[Index]->value()) * 500;
    WriteSourceKey(QStringLiteral("EndOfSongThreshold") + QString::number(Index),
                   QString::number(ctx_.settings.EndOfSongThreshold[Index]));
    ChangedSetting();
}

void frmMain::sldEndOfSongThreshold_Scroll(int Index) {
    lblEndOfSongThreshold[Index]->setText(
        vb::CStr(std::abs(sldEndOfSongThreshold[Index]->sliderPosition()) * 0.5));
}

} // namespace rec
