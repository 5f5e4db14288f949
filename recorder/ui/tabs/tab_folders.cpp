// The Folders tab: the three working folders and the name templates of the songs.
#include "framework/app_globals.h"
#include "framework/forms/focus_events.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

namespace {

constexpr int kFolderTitle = 4800; // %1: the folder's name, 4801 + index
constexpr int kNoSuchFolder = 811;
constexpr int kSameAsMusic = 812;
constexpr int kNextStart = 813;

const QString kFolderKeys[3] = {QStringLiteral("TempPath"), QStringLiteral("MusicPath"),
                                QStringLiteral("LogFilePath")};
const int kPathIndex[3] = {fw::TempPath, fw::MusicPath, fw::LogFilePath};

// Folders compare as the file system tells them apart: resolved and case-sensitive.
QString Canonical(const QString &folder) {
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : c;
}
bool SameFolder(const QString &a, const QString &b) {
    return Canonical(a) == Canonical(b);
}

} // namespace

QWidget *frmMain::BuildFoldersPage() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *fra = make::Frame(page, QStringLiteral("fraFolders"), 2000, QStringLiteral(" Folders "));
    auto *g = new QGridLayout(fra);
    const QString captions[] = {QStringLiteral("Folder for temporary files:"),
                                QStringLiteral("Destination folder for music:"),
                                QStringLiteral("Folder for log file:")};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(make::Label(fra, QStringLiteral("lblPath"), i, 2010 + i, captions[i]), i * 2, 0, 1, 2);
        txtPath[i] = make::Label(fra, QStringLiteral("txtPath"), i, 0, QString());
        txtPath[i]->setFrameShape(QFrame::Panel);
        txtPath[i]->setFrameShadow(QFrame::Sunken);
        txtPath[i]->setTextFormat(Qt::PlainText);
        txtPath[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        txtPath[i]->setMinimumWidth(300);
        cmdGetDir[i] = make::Button(fra, QStringLiteral("cmdGetDir"), i, 2020 + i, QStringLiteral("..."));
        cmdGetDir[i]->setFixedWidth(cmdGetDir[i]->fontMetrics().horizontalAdvance(QStringLiteral("....")) +
                                    16);
        g->addWidget(txtPath[i], i * 2 + 1, 0);
        g->addWidget(cmdGetDir[i], i * 2 + 1, 1);
    }
    g->setColumnStretch(0, 1);
    lay->addWidget(fra);

    auto *tpl = make::Frame(page, QStringLiteral("fraTemplates"), 2030, QStringLiteral(" Templates "));
    auto *t = new QVBoxLayout(tpl);
    chkUseMusicSubfolder =
        make::Check(tpl, QStringLiteral("chkUseMusicSubfolder"), -1, 2040,
                    QStringLiteral("Put (encode) music files into subfolder(s) with the following name:"));
    t->addWidget(chkUseMusicSubfolder);
    t->addWidget(make::Label(tpl, QStringLiteral("lblMusicFolderTemplate"), -1, 2050,
                             QStringLiteral("Format or name of music subfolder (if song data available):")));
    txtMusicFolderTemplate = make::TextBox(tpl, QStringLiteral("txtMusicFolderTemplate"), -1, 2051);
    t->addWidget(txtMusicFolderTemplate);
    const QString fileCaptions[] = {QStringLiteral("Format of music file name (if NO song data available):"),
                                    QStringLiteral("Format of music file name (if song data available):")};
    for (int i = 0; i < 2; ++i) {
        t->addWidget(make::Label(tpl, QStringLiteral("lblMusicFileTemplate"), i, 2060 + i, fileCaptions[i]));
        txtMusicFileTemplate[i] = make::TextBox(tpl, QStringLiteral("txtMusicFileTemplate"), i, 2062 + i);
        t->addWidget(txtMusicFileTemplate[i]);
    }
    txtMusicFileTemplate[0]->setReadOnly(true);
    lay->addWidget(tpl);
    lay->addStretch();
    return page;
}

void frmMain::ConnectFolderHandlers() {
    RecorderSettings &s = ctx_.settings;
    for (int i = 0; i < 3; ++i) {
        const auto index = std::int16_t(i);
        connect(cmdGetDir[i], &QPushButton::clicked, this, [this, index] { cmdGetDir_Click(index); });
    }
    OnClick(chkUseMusicSubfolder, [this, &s] {
        s.UseMusicSubfolder = CheckValue(chkUseMusicSubfolder) != 0;
        WriteIni(QStringLiteral("Options"), QStringLiteral("UseMusicSubfolder"),
                 QString::number(CheckValue(chkUseMusicSubfolder)));
        ChangedSetting();
    });
    OnLostFocus(txtMusicFolderTemplate, [this, &s] {
        s.MusicFolderTemplate = txtMusicFolderTemplate->text();
        WriteIni(QStringLiteral("Options"), QStringLiteral("MusicFolderTemplate"), s.MusicFolderTemplate);
        ChangedSetting();
    });
    for (int i = 0; i < 2; ++i)
        OnLostFocus(txtMusicFileTemplate[i], [this, &s, i] {
            s.MusicFileTemplate[i] = txtMusicFileTemplate[i]->text();
            WriteIni(QStringLiteral("Options"), QStringLiteral("MusicFileTemplate") + QString::number(i + 1),
                     s.MusicFileTemplate[i]);
            ChangedSetting();
        });
}

void frmMain::RegisterFolderProcedures() {
    auto &p = procedures_;
    p.Add(QStringLiteral("cmdGetDir_Click"), this, &frmMain::cmdGetDir_Click);
    p.Add(QStringLiteral("cmdNews_Click"), this, &frmMain::cmdNews_Click);
    p.Add(QStringLiteral("cmdCheckUpdateNow_Click"), this, &frmMain::cmdCheckUpdateNow_Click);
    p.Add(QStringLiteral("cmdDeleteLogFiles_Click"), this, &frmMain::cmdDeleteLogFiles_Click);
    p.Add(QStringLiteral("cmdOpenLogFile_Click"), this, &frmMain::cmdOpenLogFile_Click);
}

// The folder dialog, again while the folder in force does not exist, also after Cancel: the
// music and log folders insist on an existing folder. The temporary folder (which changes only
// at the next start) ends at Cancel or when a new folder was stored; an unattended run, where
// neither the box nor the dialog is shown, ends at Cancel too.
void frmMain::cmdGetDir_Click(std::int16_t Index) {
    if (Index < 0 || Index > 2) return;
    for (;;) {
        const QString start = txtPath[Index]->toolTip();
        const QString title = fw::FormatMsg(kFolderTitle, {fw::FormatMsg(kFolderTitle + 1 + Index)});
        const QString chosen = BrowseForFolder(this, start, title);
        if (chosen.isEmpty() &&
            (Index == 0 || fw::forms::DontAsk() || !qEnvironmentVariableIsEmpty("SONVALE_MESSAGE_LOG")))
            break;
        if (chosen.isEmpty()) {
            if (QFileInfo(fw::app().Paths[kPathIndex[Index]]).isDir()) break;
            MsgBox(fw::FormatMsg(kNoSuchFolder), vbExclamation, {}, this);
            continue;
        }
        const bool stored = !SameFolder(chosen, start) && StoreFolder(Index, chosen);
        if ((Index == 0 && stored) || QFileInfo(fw::app().Paths[kPathIndex[Index]]).isDir()) break;
        MsgBox(fw::FormatMsg(kNoSuchFolder), vbExclamation, {}, this);
    }
    raise();
    activateWindow();
}

// Stores a newly chosen folder; false when it is refused (the temporary and the music
// folder must differ).
bool frmMain::StoreFolder(int index, const QString &chosen) {
    if (index < 2 && SameFolder(chosen, txtPath[1 - index]->toolTip())) {
        MsgBox(fw::FormatMsg(kSameAsMusic), vbExclamation, {}, this);
        return false;
    }
    WriteIni(QStringLiteral("Options"), kFolderKeys[index], chosen);
    ShowPath(txtPath[index], chosen);
    if (index == 0) {
        MsgBox(fw::FormatMsg(kNextStart), vbInformation, {}, this); // Paths(0) stays until then
    } else {
        // Songs are encoded, and the log and watch lists written, into it from now on.
        fw::app().Paths[kPathIndex[index]] = chosen;
    }
    return true;
}

} // namespace rec
