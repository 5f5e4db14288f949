// The Audio Devices tab: capture device, mixer buttons, level meter with the level
// multiplier, and the histogram of the last ten seconds.
#include "base/convert.h"
#include "framework/forms/mouse_pointer.h"
#include "framework/forms/picture_box.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "recorder/engine/level_history.h"
#include "recorder/engine/mixer_settings.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/gain_scroll_bar.h"
#include "recorder/ui/help_window.h"
#include "recorder/ui/level_meter.h"
#include "recorder/ui/skip_failure.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

namespace {

// The sound server's mixer program, opened on its tab of input devices.
const QString kMixerProgram = QStringLiteral("pavucontrol");
const QString kInputDevicesTab = QStringLiteral("--tab=4");
constexpr int MsgMixerProgramMissing = 1481;

fw::forms::PictureBox *Picture(QWidget *parent, const QString &name, int key, int w, int h) {
    auto *p = make::Control(new fw::forms::PictureBox(parent, w, h), name, -1, key);
    return p;
}

// Opens the mixer program on its input devices; false when it is not installed.
bool OpenMixerProgram(EnginePort &port) {
    const QString path = QStandardPaths::findExecutable(kMixerProgram);
    if (path.isEmpty()) return false;
    port.StartProgram(path, kInputDevicesTab, QString());
    return true;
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
    picVUMeter = Picture(fraLevel, QStringLiteral("picVUMeter"), 0, 20, 84);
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
        make::Control(new GainScrollBar(fraLevel), QStringLiteral("vscMultiplier"), -1, 1520);
    vscMultiplier->setRange(100, 1000);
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
    picHistogram = Picture(fraHistogram, QStringLiteral("picHistogram"), 1540, 200, 84);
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
    meter_ = std::make_unique<LevelMeter>(*picVUMeter, *picHistogram, *lblHistogramMax, *lblHistogramMin);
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
    OnChange(vscMultiplier, [this] { vscMultiplier_Change(); });
    OnScroll(vscMultiplier, [this] { vscMultiplier_Scroll(); });
    connect(cmdAutoInput, &QPushButton::clicked, this, [this] { cmdAutoInput_Click(); });
    connect(cmdAGC, &QPushButton::clicked, this, [this] { cmdAGC_Click(); });
    connect(cmdOpenMixer, &QPushButton::clicked, this, [this] { cmdOpenMixer_Click(); });
    connect(cmdResetMixerSettings, &QPushButton::clicked, this, [this] { cmdResetMixerSettings_Click(); });
    connect(cmdSaveMixerSettings, &QPushButton::clicked, this, [this] { cmdSaveMixerSettings_Click(); });
    connect(cmdAutoPauseParams, &QPushButton::clicked, this, [this] { cmdAutoPauseParams_Click(); });
    connect(tmrVU, &QTimer::timeout, this, [this] { tmrVU_Timer(); });
    connect(picHistogram, &fw::forms::PictureBox::Clicked, this, [this] {
        static const engine::LevelHistoryList none;
        const engine::LevelHistoryList *h = port_.LevelHistory();
        meter_->Click(h ? *h : none, ctx_.RedrawHistogram);
    });
    connect(picHistogram, &fw::forms::PictureBox::MouseMoved, this,
            [this](double x, double) { meter_->MouseMove(x, ctx_.HistogramMin); });

    auto &p = procedures_;
    p.Add(QStringLiteral("cmdAutoInput_Click"), this, &frmMain::cmdAutoInput_Click);
    p.Add(QStringLiteral("cmdAGC_Click"), this, &frmMain::cmdAGC_Click);
    p.Add(QStringLiteral("cmdOpenMixer_Click"), this, &frmMain::cmdOpenMixer_Click);
    p.Add(QStringLiteral("cmdResetMixerSettings_Click"), this, &frmMain::cmdResetMixerSettings_Click);
    p.Add(QStringLiteral("cmdSaveMixerSettings_Click"), this, &frmMain::cmdSaveMixerSettings_Click);
    p.Add(QStringLiteral("vscMultiplier_Change"), this, &frmMain::vscMultiplier_Change);
    p.Add(QStringLiteral("vscMultiplier_Scroll"), this, &frmMain::vscMultiplier_Scroll);
    p.Add(QStringLiteral("cmdAutoPauseParams_Click"), this, &frmMain::cmdAutoPauseParams_Click);
}

void frmMain::vscMultiplier_Change() {
    lblMultiplier->setText(QString::number(vscMultiplier->value()) + u'%');
    ctx_.pause.LevelMultiplier = vscMultiplier->value();
    WriteIni(ctx_.media.MixerSection, QStringLiteral("LevelMultiplier"),
             QString::number(vscMultiplier->value()));
    ChangedSetting();
}

void frmMain::vscMultiplier_Scroll() {
    lblMultiplier->setText(QString::number(vscMultiplier->sliderPosition()) + u'%');
    ctx_.pause.LevelMultiplier = vscMultiplier->sliderPosition();
    ChangedSetting();
}

void frmMain::tmrVU_Timer() {
    static const engine::LevelHistoryList none;
    const engine::LevelHistoryList *h = port_.LevelHistory();
    meter_->Tick({ctx_.level.PeakLeft, ctx_.level.PeakRight, h ? *h : none, ctx_.pause.SilenceAmplitude,
                  ctx_.RedrawHistogram, ctx_.HistogramMin, ctx_.HistogramMax});
}

bool frmMain::MeterSeen() const {
    return SelectedTabKey() == u"TAB_AUDIO" && isVisible() && !(windowState() & Qt::WindowMinimized);
}

// The peaks start afresh and the histogram is drawn whole, as nothing was drawn meanwhile.
void frmMain::StartMeter() {
    ctx_.level.PeakLeft = 0;
    ctx_.level.PeakRight = 0;
    ctx_.RedrawHistogram = true;
    tmrVU->SetEnabled(true);
}

void frmMain::FollowMeterVisibility() {
    if (timersStopped_) return;
    const bool seen = MeterSeen();
    if (seen && !tmrVU->Enabled()) StartMeter();
    if (!seen && tmrVU->Enabled()) tmrVU->SetEnabled(false);
}

void frmMain::ShowMixerProgram() {
    // Without the mixer program the button says so instead of doing nothing.
    if (!QStandardPaths::findExecutable(kMixerProgram).isEmpty()) return;
    cmdOpenMixer->setText(fw::FormatMsg(MsgMixerProgramMissing, {kMixerProgram}));
    cmdOpenMixer->setEnabled(false);
    fw::forms::ScaleForm(this, false); // room for the longer text
}

void frmMain::cmdAutoInput_Click() {
    if (fw::IsVista()) {
        if (MsgBox(fw::FormatMsg(819), vbYesNo | vbInformation | vbDefaultButton2) == vbYes) {
            ctx_.AssistantActive = true;
            CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                        {QStringLiteral("vista.htm"), true});
            setEnabled(false);
            OpenMixerProgram(port_);
            // Only while the help window is really there: it may never have opened.
            while (ctx_.AssistantActive && HelpWindowShown()) fw::WaitWithEvents(200);
        }
    }
    setEnabled(false);
    if (MsgBox(fw::FormatMsg(815), vbOKCancel | vbQuestion) != vbCancel && port_.FillInputDevices()) {
        QString name;
        {
            clsMousePointer hourglass;
            name = port_.AutoSelectInput();
        }
        if (!name.isEmpty()) {
            if (fw::IsVista()) {
                const int id = port_.InputDeviceId();
                for (int i = 0; i < cmbInputDevices->count(); ++i)
                    if (cmbInputDevices->itemData(i).toInt() == id && ListIndex(cmbInputDevices) != i)
                        SetListIndex(cmbInputDevices, i);
            }
            if (MsgBox(fw::FormatMsg(817, {name}), vbYesNo | vbInformation) == vbYes) cmdAGC_Click();
        } else {
            MsgBox(fw::FormatMsg(816), vbExclamation);
        }
    }
    setEnabled(true);
}

void frmMain::cmdAGC_Click() {
    setEnabled(false);
    if (MsgBox(fw::FormatMsg(820), vbOKCancel | vbQuestion) == vbOK) {
        bool ok = false;
        {
            clsMousePointer hourglass;
            ok = port_.AutoAdjustGain();
        }
        const int multiplier =
            qBound(vscMultiplier->minimum(), int(ctx_.pause.LevelMultiplier), vscMultiplier->maximum());
        if (multiplier != vscMultiplier->value()) SetSliderValue(vscMultiplier, multiplier);
        const int answer = ok ? MsgBox(fw::FormatMsg(821), vbYesNo | vbInformation)
                              : MsgBox(fw::FormatMsg(822), vbYesNo | vbExclamation);
        if (answer == vbYes) port_.ProcessMixerSettings(engine::MixerSaveSection);
    }
    setEnabled(true);
}

void frmMain::cmdOpenMixer_Click() {
    if (!OpenMixerProgram(port_)) ShowMixerProgram();
}

void frmMain::cmdResetMixerSettings_Click() {
    port_.ProcessMixerSettings(engine::MixerRestoreSnapshot);
    port_.ProcessMixerSettings(engine::MixerDeleteSection);
}

void frmMain::cmdSaveMixerSettings_Click() {
    port_.ProcessMixerSettings(engine::MixerSaveSection);
}

void frmMain::cmdAutoPauseParams_Click() {
    const std::int32_t m = ctx_.HistogramMin;
    if (m > 2000) {
        MsgBox(fw::FormatMsg(825), vbExclamation);
        return;
    }
    if (m > 200) {
        txtSilenceAmplitude->setText(QString::number(std::int64_t(vb::RoundHalfEven(m * 1.1))));
        SetCheckValue(chkDetectSilenceByPeak, 1);
    } else {
        txtSilenceAmplitude->setText(QString::number(m + 20));
        SetCheckValue(chkDetectSilenceByPeak, 0);
    }
    ctx_.pause.EndOfSilenceAmplitude = 0;
    bool cancel = false;
    txtSilenceAmplitude_Validate(cancel);
    const int method = ctx_.pause.DetectSilenceByPeak ? 827 : 828;
    MsgBox(fw::FormatMsg(
               826, {txtSilenceAmplitude->text(), txtEndOfSilenceAmplitude->text(), fw::FormatMsg(method)}),
           vbExclamation);
}

} // namespace rec
