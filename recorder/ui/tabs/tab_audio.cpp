// The Audio Devices tab: capture device, mixer buttons, level meter with the level
// multiplier, and the histogram of the last ten seconds.
#include "framework/forms/vb_controls.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

namespace {

QLabel *Picture(QWidget *parent, const QString &name, int key, int w, int h) {
    auto *p = make::Label(parent, name, -1, key, QString());
    p->setFixedSize(w, h);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    p->setFrameShape(QFrame::Box);
    return p;
}

} // namespace

QWidget *frmMain::BuildAudioPage() {
    auto *page = new QWidget;
    auto *lay = new QGridLayout(page);

    auto *fraInput =
        make::Frame(page, QStringLiteral("fraInput"), 1550, QStringLiteral(" Recording device "));
    auto *ig = new QVBoxLayout(fraInput);
    cmbInputDevices = make::Control(new QComboBox(fraInput), QStringLiteral("cmbInputDevices"), -1, 1410);
    cmbInputDevices->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbInputDevices->setMinimumContentsLength(24);
    chk48kHz = make::Check(fraInput, QStringLiteral("chk48kHz"), -1, 1420,
                           QStringLiteral("Use optical input at 48 kHz"));
    ig->addWidget(cmbInputDevices);
    ig->addWidget(chk48kHz);
    lay->addWidget(fraInput, 0, 0, 1, 2);

    auto *fraMixer = make::Frame(page, QStringLiteral("fraMixer"), 1430, QStringLiteral(" Mixer "));
    auto *mg = new QGridLayout(fraMixer);
    lblProvider[2] = make::Label(fraMixer, QStringLiteral("lblProvider"), 2, 0, QString());
    lblProvider[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdAutoInput = make::Button(fraMixer, QStringLiteral("cmdAutoInput"), -1, 1440,
                                QStringLiteral("Automatic input search"));
    cmdAGC =
        make::Button(fraMixer, QStringLiteral("cmdAGC"), -1, 1450, QStringLiteral("Automatic gain control"));
    cmdAutoPauseParams = make::Button(fraMixer, QStringLiteral("cmdAutoPauseParams"), -1, 1460,
                                      QStringLiteral("Optimize pause recogn."));
    cmdOpenMixer = make::Button(fraMixer, QStringLiteral("cmdOpenMixer"), -1, 1480,
                                QStringLiteral("Open mixer settings"));
    cmdResetMixerSettings = make::Button(fraMixer, QStringLiteral("cmdResetMixerSettings"), -1, 1490,
                                         QStringLiteral("Reset mixer settings"));
    cmdSaveMixerSettings = make::Button(fraMixer, QStringLiteral("cmdSaveMixerSettings"), -1, 1500,
                                        QStringLiteral("Save mixer settings"));
    chkMixerAutoUpdate = make::Check(fraMixer, QStringLiteral("chkMixerAutoUpdate"), -1, 1470,
                                     QStringLiteral("Use saved mixer settings at start of Sonvale"));
    mg->addWidget(lblProvider[2], 0, 0, 1, 2);
    mg->addWidget(cmdAutoInput, 1, 0);
    mg->addWidget(cmdOpenMixer, 1, 1);
    mg->addWidget(cmdAGC, 2, 0);
    mg->addWidget(cmdSaveMixerSettings, 2, 1);
    mg->addWidget(cmdAutoPauseParams, 3, 0);
    mg->addWidget(cmdResetMixerSettings, 3, 1);
    mg->addWidget(chkMixerAutoUpdate, 4, 0, 1, 2);
    mg->setRowStretch(5, 1);
    lay->addWidget(fraMixer, 1, 0, 2, 1);

    auto *fraLevel = make::Frame(page, QStringLiteral("fraLevel"), 1510, QStringLiteral(" Level "));
    auto *lg = new QGridLayout(fraLevel);
    picVUMeter = Picture(fraLevel, QStringLiteral("picVUMeter"), 0, 22, 84);
    auto *scale = new QVBoxLayout;
    scale->setSpacing(0);
    const QString marks[] = {QStringLiteral("-100%"), QStringLiteral("-85%"), QStringLiteral("-50%"),
                             QStringLiteral("-0%")};
    for (int i = 0; i < 4; ++i) {
        auto *m = make::Label(fraLevel, QStringLiteral("lblVUScale"), i, 0, marks[i]);
        QFont f = m->font();
        f.setPointSizeF(f.pointSizeF() * 0.8);
        m->setFont(f);
        scale->addWidget(m);
        if (i < 3) scale->addStretch(i == 0 ? 15 : i == 1 ? 35 : 50);
    }
    vscMultiplier =
        make::Control(new QScrollBar(Qt::Vertical, fraLevel), QStringLiteral("vscMultiplier"), -1, 1520);
    vscMultiplier->setRange(100, 1000);
    vscMultiplier->setInvertedAppearance(true);
    vscMultiplier->setInvertedControls(true);
    vscMultiplier->setPageStep(10);
    vscMultiplier->setValue(100);
    vscMultiplier->setFixedHeight(84);
    lblMultiplier = make::Label(fraLevel, QStringLiteral("lblMultiplier"), -1, 0, QStringLiteral("100%"));
    lblMultiplier->setAlignment(Qt::AlignCenter);
    lg->addWidget(picVUMeter, 0, 0);
    lg->addLayout(scale, 0, 1);
    lg->addWidget(vscMultiplier, 0, 2);
    lg->addWidget(lblMultiplier, 1, 0, 1, 3);
    lay->addWidget(fraLevel, 1, 1);

    auto *fraHistogram =
        make::Frame(page, QStringLiteral("fraHistogram"), 1530, QStringLiteral(" Last 10 seconds "));
    auto *hg = new QGridLayout(fraHistogram);
    picHistogram = Picture(fraHistogram, QStringLiteral("picHistogram"), 1540, 202, 84);
    lblHistogramMax =
        make::Label(fraHistogram, QStringLiteral("lblHistogramMax"), -1, 0, QStringLiteral("0"));
    lblHistogramMin =
        make::Label(fraHistogram, QStringLiteral("lblHistogramMin"), -1, 0, QStringLiteral("32767"));
    hg->addWidget(picHistogram, 0, 0, 2, 1);
    hg->addWidget(lblHistogramMax, 0, 1, Qt::AlignTop);
    hg->addWidget(lblHistogramMin, 1, 1, Qt::AlignBottom);
    lay->addWidget(fraHistogram, 2, 1);
    lay->setRowStretch(3, 1);
    lay->setColumnStretch(0, 1);
    return page;
}

void frmMain::ConnectAudioHandlers() {
    OnClick(chk48kHz, [this] {
        WriteIni(QStringLiteral("Mixer"), QStringLiteral("SPDIF48kHz"),
                 QString::number(CheckValue(chk48kHz)));
    });
    OnClick(chkMixerAutoUpdate, [this] {
        ctx_.media.MixerAutoUpdate = CheckValue(chkMixerAutoUpdate) != 0;
        WriteIni(QStringLiteral("Mixer"), QStringLiteral("AutoUpdate"),
                 QString::number(CheckValue(chkMixerAutoUpdate)));
        ChangedSetting();
    });
    OnChange(vscMultiplier, [this] {
        lblMultiplier->setText(QString::number(vscMultiplier->value()) + u'%');
        ctx_.pause.LevelMultiplier = vscMultiplier->value();
        WriteIni(ctx_.media.MixerSection, QStringLiteral("LevelMultiplier"),
                 QString::number(vscMultiplier->value()));
        ChangedSetting();
    });
    OnScroll(vscMultiplier, [this] {
        lblMultiplier->setText(QString::number(vscMultiplier->sliderPosition()) + u'%');
        ctx_.pause.LevelMultiplier = vscMultiplier->sliderPosition();
        ChangedSetting();
    });
}

} // namespace rec
