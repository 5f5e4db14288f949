// The "Options 2" tab: the low-disk-space limits and the programs started with the recorder
// and when it quits.
#include "base/convert.h"
#include "framework/forms/focus_events.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/validate_number.h"
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

QWidget *frmMain::BuildOptions2Page() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);

    auto *space = make::Frame(page, QStringLiteral("fraSpace"), 1900, QStringLiteral(" Disk space "));
    auto *sg = new QGridLayout(space);
    sg->addWidget(make::Label(space, QStringLiteral("lblLowTempSpace"), 0, 1910,
                              QStringLiteral("Warn if available space gets below")),
                  0, 0, 1, 3);
    txtLowTempSpace =
        make::NumberBox(space, QStringLiteral("txtLowTempSpace"), 1912, QStringLiteral("300"), 8);
    txtLowMusicSpace =
        make::NumberBox(space, QStringLiteral("txtLowMusicSpace"), 1914, QStringLiteral("300"), 8);
    sg->addWidget(txtLowTempSpace, 1, 0);
    sg->addWidget(make::Label(space, QStringLiteral("lblLowTempSpace"), 1, 1911,
                              QStringLiteral("MB in folder for temporary data")),
                  1, 1);
    sg->addWidget(txtLowMusicSpace, 2, 0);
    sg->addWidget(make::Label(space, QStringLiteral("lblLowMusicSpace"), -1, 1913,
                              QStringLiteral("MB in music folder")),
                  2, 1);
    sg->setColumnStretch(1, 1);
    lay->addWidget(space);

    auto *apps = make::Frame(page, QStringLiteral("fraApps"), 1920, QStringLiteral(" Programs "));
    auto *ag = new QGridLayout(apps);
    const auto programRows = [&](int i, QCheckBox *&chk, QLineEdit *&file, QLineEdit *&params, int key,
                                 const QString &caption, const QString &base) {
        const int row = i * 3;
        chk = make::Check(apps, QStringLiteral("chk") + base, -1, key + 1, caption);
        file = make::TextBox(apps, QStringLiteral("txt") + base, -1, key + 2);
        cmdAppSearch[i] =
            make::Button(apps, QStringLiteral("cmdAppSearch"), i, key + 5, QStringLiteral("..."));
        cmdAppSearch[i]->setFixedWidth(
            cmdAppSearch[i]->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        params =
            make::TextBox(apps, QStringLiteral("txt") + base + QStringLiteral("CommandLine"), -1, key + 4);
        cmdApply[i] = make::Button(apps, QStringLiteral("cmdApply"), i, key + 6, QStringLiteral("OK"));
        ag->addWidget(chk, row, 0, 1, 3);
        ag->addWidget(file, row + 1, 0, 1, 2);
        ag->addWidget(cmdAppSearch[i], row + 1, 2);
        ag->addWidget(make::Label(apps, QStringLiteral("lbl") + base + QStringLiteral("CommandLine"), -1,
                                  key + 3, QStringLiteral("Parameter:")),
                      row + 2, 0);
        ag->addWidget(params, row + 2, 1);
        ag->addWidget(cmdApply[i], row + 2, 2);
    };
    programRows(0, chkStartApp, txtStartApp, txtStartAppCommandLine, 1920,
                QStringLiteral("Launch this program when Sonvale starts:"), QStringLiteral("StartApp"));
    programRows(1, chkStopApp, txtStopApp, txtStopAppCommandLine, 1930,
                QStringLiteral("Launch this program when Sonvale quits:"), QStringLiteral("StopApp"));
    ag->setColumnStretch(1, 1);
    lay->addWidget(apps);
    lay->addStretch();
    return page;
}

void frmMain::ConnectOptions2Handlers() {
    RecorderSettings &s = ctx_.settings;
    OnValidate(txtLowTempSpace, [this, &s](bool &c) {
        SpaceValidate(txtLowTempSpace, &s.LowTempSpace, QStringLiteral("LowTempSpace"), c);
    });
    OnValidate(txtLowMusicSpace, [this, &s](bool &c) {
        SpaceValidate(txtLowMusicSpace, &s.LowMusicSpace, QStringLiteral("LowMusicSpace"), c);
    });
    OnClick(chkStartApp, [this] { CheckBoxToIni(chkStartApp, QStringLiteral("StartApp"), nullptr); });
    OnClick(chkStopApp, [this] { CheckBoxToIni(chkStopApp, QStringLiteral("StopApp"), nullptr); });
    OnLostFocus(txtStartApp, [this] { ProgramLostFocus(txtStartApp, QStringLiteral("StartAppName")); });
    OnLostFocus(txtStartAppCommandLine,
                [this] { ProgramLostFocus(txtStartAppCommandLine, QStringLiteral("StartAppParams")); });
    OnLostFocus(txtStopApp, [this] { ProgramLostFocus(txtStopApp, QStringLiteral("StopAppName")); });
    OnLostFocus(txtStopAppCommandLine,
                [this] { ProgramLostFocus(txtStopAppCommandLine, QStringLiteral("StopAppParams")); });
    for (int i = 0; i < 2; ++i)
        connect(cmdAppSearch[i], &QPushButton::clicked, this,
                [this, i] { cmdAppSearch_Click(std::int16_t(i)); });
}

void frmMain::SpaceValidate(QLineEdit *box, std::int32_t *global, const QString &key, bool &Cancel) {
    Cancel = ValidateNumber(box, 100, 1000000, 1);
    if (Cancel) return;
    *global = vb::CLng(vb::CDbl(box->text()));
    WriteIni(QStringLiteral("Options"), key, box->text());
    ChangedSetting();
}

void frmMain::ProgramLostFocus(QLineEdit *box, const QString &key) {
    WriteIni(QStringLiteral("Options"), key, box->text());
}

QString frmMain::PickProgram() {
    FileDialogRequest r;
    r.owner = this;
    r.filter = fw::FormatMsg(5900, {QString(QChar(0))});
    r.filterIndex = 1;
    r.title = fw::FormatMsg(5910);
    r.mustExist = true;
    const QStringList chosen = Interaction().OpenFiles(r);
    return chosen.isEmpty() ? QString() : chosen.first().trimmed();
}

void frmMain::cmdAppSearch_Click(std::int16_t Index) {
    const QString path = PickProgram();
    if (path.isEmpty()) return;
    if (Index == 0) {
        txtStartApp->setText(path);
        ProgramLostFocus(txtStartApp, QStringLiteral("StartAppName"));
    } else if (Index == 1) {
        txtStopApp->setText(path);
        ProgramLostFocus(txtStopApp, QStringLiteral("StopAppName"));
    }
}

} // namespace rec
