// The Recording tab: the recording check boxes and buttons, and the media-data frame with
// the station list.
#include "framework/forms/vb_controls.h"
#include "framework/hardcore_tools.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/shell/folders.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/station_browser.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

QWidget *frmMain::BuildRecordingPage() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);

    fraRecording = make::Frame(page, QStringLiteral("fraRecording"), 1010, QStringLiteral(" Recording "));
    auto *rg = new QGridLayout(fraRecording);
    chkStartStop[0] = make::Check(fraRecording, QStringLiteral("chkStartStop"), 0, 1020,
                                  QStringLiteral("Record current song"));
    chkStartStop[1] = make::Check(fraRecording, QStringLiteral("chkStartStop"), 1, 1040,
                                  QStringLiteral("Start recording with next song"));
    chkStopRecording[0] = make::Check(fraRecording, QStringLiteral("chkStopRecording"), 0, 1030,
                                      QStringLiteral("Stop recording at end of song"));
    chkStopRecording[1] = make::Check(fraRecording, QStringLiteral("chkStopRecording"), 1, 1050,
                                      QStringLiteral("Stop recording after "));
    chkStopRecording[0]->setEnabled(false);
    chkStopRecording[1]->setEnabled(false);
    txtRecordingPeriod =
        make::NumberBox(fraRecording, QStringLiteral("txtRecordingPeriod"), 1070, QStringLiteral("60"), 4);
    txtRecordingPeriod->setEnabled(false);
    lblStopRecording =
        make::Label(fraRecording, QStringLiteral("lblStopRecording"), -1, 1060, QStringLiteral("minutes"));
    lblStopRecording->setEnabled(false);

    cmdStartStop =
        make::Button(fraRecording, QStringLiteral("cmdStartStop"), -1, 1310, QStringLiteral("  Record"));
    picStart = make::Label(cmdStartStop, QStringLiteral("picStart"), -1, 0, QString());
    picStart->setPixmap(icons::RecordSymbol(14));
    picStop = make::Label(cmdStartStop, QStringLiteral("picStop"), -1, 0, QString());
    picStop->setPixmap(icons::StopSymbol(14));
    picStop->setVisible(false);
    auto *bl = new QHBoxLayout(cmdStartStop);
    bl->setContentsMargins(8, 0, 0, 0);
    bl->addWidget(picStart);
    bl->addWidget(picStop);
    bl->addStretch();
    cmdQuickRecord = make::Button(fraRecording, QStringLiteral("cmdQuickRecord"), -1, 1080,
                                  QStringLiteral("Quick recording"));
    cmdSkipThisRecording = make::Button(fraRecording, QStringLiteral("cmdSkipThisRecording"), -1, 1090,
                                        QStringLiteral("Skip    "));
    cmdSkipThisRecording->setEnabled(false);
    auto *sl = new QHBoxLayout(cmdSkipThisRecording);
    sl->setContentsMargins(0, 0, 8, 0);
    sl->addStretch();
    for (int i = 0; i < 4; ++i) {
        picSkip[i] = make::Label(cmdSkipThisRecording, QStringLiteral("picSkip"), i, 0, QString());
        picSkip[i]->setPixmap(icons::SkipArrow(10, i < 2));
        picSkip[i]->setVisible(i >= 2);
        sl->addWidget(picSkip[i]);
    }
    for (QPushButton *b : {cmdStartStop, cmdQuickRecord, cmdSkipThisRecording})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("      Quick recording      ")));

    auto *period = new QHBoxLayout;
    period->addWidget(chkStopRecording[1]);
    period->addWidget(txtRecordingPeriod);
    period->addWidget(lblStopRecording);
    period->addStretch();
    rg->addWidget(chkStartStop[0], 0, 0);
    rg->addWidget(chkStartStop[1], 1, 0);
    rg->addWidget(chkStopRecording[0], 2, 0);
    rg->addLayout(period, 3, 0);
    rg->addWidget(cmdStartStop, 0, 1);
    rg->addWidget(cmdQuickRecord, 1, 1);
    rg->addWidget(cmdSkipThisRecording, 2, 1);
    rg->setColumnStretch(0, 1);
    lay->addWidget(fraRecording);

    fraCurrentSong = make::Frame(page, QStringLiteral("fraCurrentSong"), 0, QString());
    auto *cg = new QGridLayout(fraCurrentSong);
    auto *title = new QHBoxLayout;
    chkStationDataEnable =
        make::Check(fraCurrentSong, QStringLiteral("chkStationDataEnable"), -1, 1260, QString());
    lblStationDataEnable = make::Label(fraCurrentSong, QStringLiteral("lblStationDataEnable"), -1, 1210,
                                       QStringLiteral("Get media data from provider "));
    lblProvider[0] = make::Label(fraCurrentSong, QStringLiteral("lblProvider"), 0, 0, QString());
    lblProvider[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    title->addWidget(chkStationDataEnable);
    title->addWidget(lblStationDataEnable);
    title->addStretch();
    title->addWidget(lblProvider[0]);
    cg->addLayout(title, 0, 0, 1, 2);
    const QString media[] = {QStringLiteral("Station name:"), QStringLiteral("Artist:"),
                             QStringLiteral("Title:"), QStringLiteral("Album title:"),
                             QStringLiteral("Time:")};
    QLabel **values[] = {&txtStation, &txtArtist, &txtSong, &txtAlbum, &txtTimeRemaining};
    const QString valueNames[] = {QStringLiteral("txtStation"), QStringLiteral("txtArtist"),
                                  QStringLiteral("txtSong"), QStringLiteral("txtAlbum"),
                                  QStringLiteral("txtTimeRemaining")};
    for (int i = 0; i < 5; ++i) {
        lblMedia[i] = make::Label(fraCurrentSong, QStringLiteral("lblMedia"), i, 1220 + i, media[i]);
        *values[i] = make::Label(fraCurrentSong, valueNames[i], -1, 0, QString());
        (*values[i])->setTextFormat(Qt::PlainText);
        (*values[i])->setMinimumWidth(200);
        (*values[i])->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        cg->addWidget(lblMedia[i], i + 1, 0);
        cg->addWidget(*values[i], i + 1, 1);
    }
    lblMedia[4]->setVisible(false);
    txtTimeRemaining->setVisible(false);
    cmdGetStationID = make::Button(fraCurrentSong, QStringLiteral("cmdGetStationID"), -1, 1230,
                                   QStringLiteral("Update media data"));
    cmdGetStationID->setEnabled(false);
    auto *update = new QHBoxLayout;
    update->addStretch();
    update->addWidget(cmdGetStationID);
    cg->addLayout(update, 6, 0, 1, 2);
    cmbURL = make::Control(new QComboBox(fraCurrentSong), QStringLiteral("cmbURL"), -1, 1240);
    cmbURL->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbURL->setMinimumContentsLength(20);
    cmdLaunchURL = make::Button(fraCurrentSong, QStringLiteral("cmdLaunchURL"), -1, 1250,
                                QStringLiteral("<\u2013 Launch selection"));
    auto *stations = new QHBoxLayout;
    stations->addWidget(cmbURL, 1);
    stations->addWidget(cmdLaunchURL);
    cg->addLayout(stations, 7, 0, 1, 2);
    cg->setColumnStretch(1, 1);
    lay->addWidget(fraCurrentSong);
    lay->addStretch();
    return page;
}

void frmMain::ConnectRecordingHandlers() {
    OnClick(cmbURL, [this] {
        ctx_.settings.URLsCurrent = std::int16_t(ListIndex(cmbURL));
        WriteIni(QStringLiteral("URLs"), QStringLiteral("Current"),
                 QString::number(ctx_.settings.URLsCurrent));
    });
    OnClick(chkStationDataEnable, [this] { chkStationDataEnable_Click(); });
    connect(cmdLaunchURL, &QPushButton::clicked, this, [this] { cmdLaunchURL_Click(); });
    connect(cmdGetStationID, &QPushButton::clicked, this, [this] { cmdGetStationID_Click(); });
    ConnectStationBrowser();
    OnWidgetClick(lblStationDataEnable, [this] {
        SetCheckValue(chkStationDataEnable, CheckValue(chkStationDataEnable) == 0 ? 1 : 0);
    });
}

void frmMain::chkStationDataEnable_Click() {
    port_.DiscardRecording();
    const bool on = CheckValue(chkStationDataEnable) != 0;
    ctx_.media.ProvidersEnable = on;
    WriteIni(QStringLiteral("Providers"), QStringLiteral("Enable"),
             QString::number(CheckValue(chkStationDataEnable)));
    cmdGetStationID->setEnabled(on);
    for (QLabel *l : lblMedia) l->setEnabled(on);
    ctx_.flags.CaptureToFile = on;
    ctx_.media.RecordedSongData.Clear();
    ChangedSetting();
    port_.MediaDataSwitched(on);
    // Every buffer is written until a provider takes over again.
    if (on) ctx_.level.PauseDetectionMode = -1;
    for (QLabel *l : lblProvider)
        if (l) l->setText(QStringLiteral(" \u2022 "));
}

namespace {

QString Quoted(QString arg) {
    return u'"' + arg.replace(u'"', QStringLiteral("\"\"\"")) + u'"';
}

// A web entry of the station list as an address: "%AppDir%" names the program folder, so a
// page shipped there can be played (its path encoded as an address path).
QUrl WebEntryUrl(const QString &entry, const QString &programFolder) {
    QString text = entry;
    text.replace(QStringLiteral("%AppDir%"),
                 QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(programFolder), "/")),
                 Qt::CaseInsensitive);
    return QUrl(text);
}

// Opens an entry of the station list that is no web address: a program is started, a file
// is opened with the desktop's program for it, a command line is split into its arguments.
// No shell ever reads the entry.
void OpenStationEntry(EnginePort &port, const QString &entry) {
    const QFileInfo file(entry);
    if (file.isFile() && file.isExecutable()) {
        port.StartProgram(entry, QString(), file.absolutePath());
        return;
    }
    if (file.exists()) {
        port.StartProgram(QStringLiteral("xdg-open"), Quoted(entry), QString());
        return;
    }
    QStringList argv = QProcess::splitCommand(entry);
    if (argv.isEmpty()) return;
    const QString program = argv.takeFirst();
    QStringList params;
    for (const QString &a : argv) params << Quoted(a);
    port.StartProgram(program, params.join(u' '), QString());
}

} // namespace

void frmMain::ConnectStationBrowser() {
    stationBrowser = new StationBrowser(objWebBrowser, this);
    connect(stationBrowser, &StationBrowser::DownloadComplete, this, [this] {
        if (!PageLoading) return;
        QApplication::restoreOverrideCursor();
        cmdLaunchURL->setEnabled(true);
        PageLoading = false;
    });
    connect(stationBrowser, &StationBrowser::ProgressChange, this, [this](int progress, int progressMax) {
        if (PageLoading) lblStatus[3]->setText(ProgressText(progress, progressMax));
    });
    connect(stationBrowser, &StationBrowser::StatusTextChange, this, [this](const QString &text) {
        if (PageLoading && !text.isEmpty()) lblStatus[1]->setText(text);
    });
}

void frmMain::cmdLaunchURL_Click() {
    const int index = ctx_.settings.URLsCurrent;
    // An empty list or a stored index outside it opens nothing.
    if (index < 0 || index >= ctx_.settings.URLs.size()) return;
    const QString entry = ctx_.settings.URLs[index];
    if (entry.contains(QLatin1String("://"))) {
        cmdLaunchURL->setEnabled(false);
        QCoreApplication::processEvents();
        stationBrowser->Navigate(WebEntryUrl(entry, shell::ProgramFolder()));
        if (!PageLoading) QApplication::setOverrideCursor(Qt::WaitCursor);
        PageLoading = true;
    } else {
        OpenStationEntry(port_, fw::ExpandPlaceholders(entry));
    }
}

void frmMain::cmdGetStationID_Click() {
    cmdGetStationID->setEnabled(false);
    if (ctx_.media.SourceName == QLatin1String("Windows Media Player") && ctx_.media.ProvidersEnable) {
        // The plug-in is registered again: unregistered, then registered, by the registration
        // tool of the program folder, when it is there.
        const QString tool = ctx_.ProgramFolder + QStringLiteral("/sonvale-regsvr");
        if (QFileInfo(tool).isExecutable()) {
            const QString library = ctx_.ProgramFolder + QStringLiteral("/libSonvale4WMP.so");
            proc::StartOptions opt;
            opt.belowNormalPriority = false;
            const proc::JobId unregister =
                proc::Start(tool, {QStringLiteral("/u"), QStringLiteral("/s"), library}, opt);
            QElapsedTimer waited;
            waited.start();
            constexpr int kMaxWaitMs = 10000;
            while (unregister != 0 && proc::Status(unregister).state == proc::JobState::Running &&
                   waited.elapsed() < kMaxWaitMs)
                fw::WaitWithEvents(20);
            proc::Start(tool, {QStringLiteral("/s"), library}, opt);
        }
        fw::WaitWithEvents(500);
    }
    port_.UpdateMediaData();
    cmdGetStationID->setEnabled(true);
}

} // namespace rec
