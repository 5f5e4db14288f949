// The Folders tab: the three working folders and the name templates of the songs.
#include "framework/forms/focus_events.h"
#include "framework/forms/vb_controls.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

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

} // namespace rec
