// The encoder tab: the format of the finished songs and the quality of each compressed
// format; choosing a quality also chooses its format.
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/skip_failure.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

QWidget *frmMain::BuildEncoderPage() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *fra = make::Frame(page, QStringLiteral("fraEncoder"), 1700, QStringLiteral(" Encoding Format "));
    auto *g = new QGridLayout(fra);
    g->addWidget(
        make::Label(fra, QStringLiteral("lblQuality"), -1, 1720, QStringLiteral("Recording quality:")), 0, 1);
    optEncoder = std::make_unique<OptionArray>(this);
    const QString captions[] = {QStringLiteral("WAV 44 kHz:"),         QStringLiteral("MP3:"),
                                QStringLiteral("Ogg Vorbis:"),         QStringLiteral("WMA 44 kHz:"),
                                QStringLiteral("WMA 48 kHz (SPDIF):"), QStringLiteral("WAV 48 kHz (SPDIF):")};
    QComboBox **lists[] = {nullptr, &cmbMP3, &cmbOgg, &cmbWMA44, &cmbWMA48, nullptr};
    const QString listNames[] = {QString(),
                                 QStringLiteral("cmbMP3"),
                                 QStringLiteral("cmbOgg"),
                                 QStringLiteral("cmbWMA44"),
                                 QStringLiteral("cmbWMA48"),
                                 QString()};
    // Shown in the order WAV 44, WAV 48, MP3, Ogg, WMA 44, WMA 48.
    const int order[] = {0, 5, 1, 2, 3, 4};
    int row = 1;
    for (int i : order) {
        QRadioButton *b = make::Option(fra, QStringLiteral("optEncoder"), i, 1710 + i, captions[i]);
        b->setEnabled(i == 0);
        g->addWidget(b, row, 0);
        if (lists[i]) {
            *lists[i] = make::Control(new QComboBox(fra), listNames[i], -1, 1730 + i - 1);
            (*lists[i])->setEnabled(false);
            (*lists[i])->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            (*lists[i])->setMinimumContentsLength(22);
            g->addWidget(*lists[i], row, 1);
        }
        ++row;
    }
    for (int i = 0; i < 6; ++i)
        for (QRadioButton *b : fra->findChildren<QRadioButton *>(QStringLiteral("optEncoder")))
            if (IndexOf(b) == i) optEncoder->Add(b);
    (*optEncoder)(0)->setChecked(true);
    g->setColumnStretch(1, 1);
    lay->addWidget(fra);

    auto *buttons = new QHBoxLayout;
    cmdGetEncoder[0] =
        make::Button(page, QStringLiteral("cmdGetEncoder"), 0, 1740, QStringLiteral("Download WMA encoder"));
    cmdGetEncoder[1] =
        make::Button(page, QStringLiteral("cmdGetEncoder"), 1, 1741, QStringLiteral("Download MP3 encoder"));
    buttons->addWidget(cmdGetEncoder[0]);
    buttons->addWidget(cmdGetEncoder[1]);
    buttons->addStretch();
    lay->addLayout(buttons);
    lay->addStretch();
    return page;
}

void frmMain::ConnectEncoderHandlers() {
    optEncoder->OnClick([this](int index) {
        ctx_.settings.Encoder = std::int16_t(index);
        WriteIni(QStringLiteral("Options"), QStringLiteral("Encoder"), QString::number(index));
        ChangedSetting();
    });
    RecorderSettings &s = ctx_.settings;
    OnClick(cmbMP3, [this, &s] { QualityClick(cmbMP3, &s.MP3Quality, QStringLiteral("MP3Quality"), MP3); });
    OnClick(cmbOgg, [this, &s] {
        QualityClick(cmbOgg, &s.OggVorbisQuality, QStringLiteral("OggVorbisQuality"), OggVorbis);
    });
    OnClick(cmbWMA44,
            [this, &s] { QualityClick(cmbWMA44, &s.WMA44Quality, QStringLiteral("WMA44Quality"), WMA44); });
    OnClick(cmbWMA48,
            [this, &s] { QualityClick(cmbWMA48, &s.WMA48Quality, QStringLiteral("WMA48Quality"), WMA48); });
    for (int i = 0; i < 2; ++i)
        connect(cmdGetEncoder[i], &QPushButton::clicked, this,
                [this, i] { cmdGetEncoder_Click(std::int16_t(i)); });
}

void frmMain::QualityClick(QComboBox *list, std::int16_t *global, const QString &key, int encoder) {
    *global = std::int16_t(ListIndex(list));
    WriteIni(QStringLiteral("Options"), key, QString::number(*global));
    ChangedSetting();
    optEncoder->Select(encoder);
}

// The language file may give a format's whole list ("EncQuality_MP3"); it is used only when it
// names as many qualities as the fixed INI, whose entries stay parallel to the encoder
// parameters. Only the texts change: the chosen entry and its handlers are untouched.
void frmMain::LocalizeQualityNames() {
    const struct {
        const char16_t *format;
        QComboBox *list;
    } lists[] = {{u"MP3", cmbMP3}, {u"OggVorbis", cmbOgg}, {u"WMA44", cmbWMA44}, {u"WMA48", cmbWMA48}};
    for (const auto &l : lists) {
        const QString own =
            fw::Localizer().Caption(QStringLiteral("EncQuality_") + QString::fromUtf16(l.format));
        if (own.isEmpty() || !l.list) continue;
        const QStringList names = own.split(u';');
        if (names.size() != l.list->count()) continue;
        for (int i = 0; i < names.size(); ++i) l.list->setItemText(i, names[i]);
    }
}

void frmMain::cmdGetEncoder_Click(std::int16_t Index) {
    ctx_.AssistantActive = true;
    try {
        CallFormProcedure(
            QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
            {Index == 0 ? QStringLiteral("wiz_wma.htm") : QStringLiteral("wiz_lame.htm"), true});
    } catch (const vb::Error &) {
    }
}

} // namespace rec
