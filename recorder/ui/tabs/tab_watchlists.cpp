// The watch-list tabs: the songs to record (index 0) and the songs to ignore (index 1).
#include "framework/forms/vb_controls.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QGridLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

QWidget *frmMain::BuildWatchListPage(int index) {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *fra =
        make::Frame(page, QStringLiteral("fraWatch"), 2200 + index,
                    index == 0 ? QStringLiteral(" Songs to record ") : QStringLiteral(" Songs to ignore "));
    Named(fra, QStringLiteral("fraWatch"), index);
    auto *g = new QGridLayout(fra);
    lstWatch[index] = make::Control(new QListWidget(fra), QStringLiteral("lstWatch"), index, 2260 + index);
    lstWatch[index]->setSortingEnabled(true);
    lstWatch[index]->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstWatch[index]->setAcceptDrops(true);
    txtWatch[index] = make::TextBox(fra, QStringLiteral("txtWatch"), index, 2250 + index);
    cmdAddToWatchList[index] = make::Button(fra, QStringLiteral("cmdAddToWatchList"), index, 2210 + index,
                                            QStringLiteral("Add to list"));
    cmdAddToWatchList[index]->setEnabled(false);
    cmdDeleteFromWatchList[index] = make::Button(fra, QStringLiteral("cmdDeleteFromWatchList"), index,
                                                 2220 + index, QStringLiteral("Delete selected items"));
    cmdDeleteFromWatchList[index]->setEnabled(false);
    cmdEditWatchList[index] = make::Button(fra, QStringLiteral("cmdEditWatchList"), index, 2230 + index,
                                           QStringLiteral("Edit list"));
    g->addWidget(lstWatch[index], 0, 0, 1, 3);
    g->addWidget(txtWatch[index], 1, 0, 1, 2);
    g->addWidget(cmdAddToWatchList[index], 1, 2);
    g->addWidget(cmdEditWatchList[index], 2, 1);
    g->addWidget(cmdDeleteFromWatchList[index], 2, 2);
    g->setColumnStretch(0, 1);
    if (index == 1) {
        chkAutoExclude = make::Check(fra, QStringLiteral("chkAutoExclude"), -1, 2240,
                                     QStringLiteral("Add recorded songs to blacklist"));
        g->addWidget(chkAutoExclude, 3, 0, 1, 3);
    }
    lay->addWidget(fra);
    return page;
}

void frmMain::ConnectWatchListHandlers() {
    OnClick(chkAutoExclude, [this] {
        ctx_.settings.AutoExclude = CheckValue(chkAutoExclude) != 0;
        WriteIni(QStringLiteral("Options"), QStringLiteral("AutoExclude"),
                 QString::number(CheckValue(chkAutoExclude)));
        ChangedSetting();
    });
}

} // namespace rec
