// The watch-list tabs: the songs to record (index 0) and the songs to ignore (index 1). The
// boxes show the lists the engine matches songs against, and every change is saved at once.
#include "base/like.h"
#include "framework/forms/mouse_pointer.h"
#include "framework/forms/vb_controls.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QDesktopServices>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace rec {

using namespace fw::forms;

namespace {

// Entries sort without regard to case, as the lists compare them.
class WatchItem : public QListWidgetItem {
public:
    explicit WatchItem(const QString &text) : QListWidgetItem(text) {}
    bool operator<(const QListWidgetItem &other) const override {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

// Hands the events of one widget to a handler; true from the handler consumes the event.
class EventHook : public QObject {
public:
    EventHook(QObject *watched, std::function<bool(QEvent *)> handler)
        : QObject(watched), handler_(std::move(handler)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override { return handler_(event); }

private:
    std::function<bool(QEvent *)> handler_;
};

// The song name of a dropped song file: its name without folder and extension.
QString SongNameOf(const QString &path) {
    static const QRegularExpression songFile(QStringLiteral("^.+/(.*)(\\.wav|\\.wma|\\.mp3|\\.ogg)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = songFile.match(path);
    if (!m.hasMatch() || QFileInfo(path).isDir()) return {};
    return m.captured(1).trimmed();
}

// The local files among dropped data, in the order given.
QStringList DroppedFiles(const QMimeData *data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

} // namespace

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
    lstWatch[index]->setDragDropMode(QAbstractItemView::DropOnly);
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
    for (int i = 0; i < 2; ++i) {
        const auto index = std::int16_t(i);
        connect(txtWatch[i], &QLineEdit::textChanged, this,
                [this, i](const QString &text) { cmdAddToWatchList[i]->setEnabled(!text.isEmpty()); });
        connect(txtWatch[i], &QLineEdit::returnPressed, this, [this, index] {
            if (!txtWatch[index]->text().isEmpty()) cmdAddToWatchList_Click(index);
        });
        connect(cmdAddToWatchList[i], &QPushButton::clicked, this,
                [this, index] { cmdAddToWatchList_Click(index); });
        connect(cmdDeleteFromWatchList[i], &QPushButton::clicked, this,
                [this, index] { cmdDeleteFromWatchList_Click(index); });
        connect(cmdEditWatchList[i], &QPushButton::clicked, this, [this, i] { cmdEditWatchList_Click(i); });
        connect(lstWatch[i], &QListWidget::itemSelectionChanged, this, [this, i] {
            cmdDeleteFromWatchList[i]->setEnabled(!lstWatch[i]->selectedItems().isEmpty());
        });
        connect(lstWatch[i], &QListWidget::itemDoubleClicked, this, [this, i](QListWidgetItem *item) {
            if (item) txtWatch[i]->setText(item->text()); // ready to be changed and added again
        });
        new EventHook(lstWatch[i], [this, index](QEvent *e) {
            if (e->type() != QEvent::KeyRelease) return false;
            const auto *k = static_cast<QKeyEvent *>(e);
            const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (k->key() == Qt::Key_Delete && mods == Qt::NoModifier &&
                !lstWatch[index]->selectedItems().isEmpty())
                cmdDeleteFromWatchList_Click(index);
            return false;
        });
        new EventHook(lstWatch[i]->viewport(), [this, i](QEvent *e) { return lstWatch_DragEvent(i, e); });
    }
    // The hidden technical boxes: a double click empties them.
    new EventHook(lstTest->viewport(), [this](QEvent *e) {
        if (e->type() == QEvent::MouseButtonDblClick) lstTest->clear();
        return false;
    });
    new EventHook(txtTest->viewport(), [this](QEvent *e) {
        if (e->type() == QEvent::MouseButtonDblClick) txtTest->clear();
        return false;
    });
    OnClick(chkAutoExclude, [this] {
        ctx_.settings.AutoExclude = CheckValue(chkAutoExclude) != 0;
        WriteIni(QStringLiteral("Options"), QStringLiteral("AutoExclude"),
                 QString::number(CheckValue(chkAutoExclude)));
        ChangedSetting();
    });
}

void frmMain::RegisterWatchListProcedures() {
    auto &p = procedures_;
    p.Add(QStringLiteral("cmdAddToWatchList_Click"), this, &frmMain::cmdAddToWatchList_Click);
    p.Add(QStringLiteral("AddToWatchList"), this, &frmMain::AddToWatchList);
    p.Add(QStringLiteral("cmdDeleteFromWatchList_Click"), this, &frmMain::cmdDeleteFromWatchList_Click);
}

void frmMain::FillWatchListBoxes() {
    clsMousePointer hourglass;
    setUpdatesEnabled(false);
    for (int i = 0; i < 2; ++i) {
        lstWatch[i]->clear();
        if (ctx_.watchLists.LoadWatchList(i)) FillWatchListBox(i);
    }
    setUpdatesEnabled(true);
}

void frmMain::FillWatchListBox(int index) {
    QListWidget *box = lstWatch[index];
    box->clear();
    const vb::Collection<QString> &list = ctx_.watchLists.WatchLists[index];
    for (int i = 1; i <= list.Count(); ++i) box->addItem(new WatchItem(list.Item(i)));
    cmdDeleteFromWatchList[index]->setEnabled(false);
}

void frmMain::RefreshWatchList(int index) {
    if (ctx_.watchLists.RefreshWatchList(index)) FillWatchListBox(index);
}

void frmMain::cmdAddToWatchList_Click(std::int16_t Index) {
    if (Index != 0 && Index != 1) return;
    QString song = txtWatch[Index]->text();
    AddToWatchList(Index, song);
    txtWatch[Index]->clear();
    cmdAddToWatchList[Index]->setEnabled(false);
}

void frmMain::AddToWatchList(std::int16_t Index, QString &Song) {
    Song = Song.trimmed();
    if ((Index != 0 && Index != 1) || Song.isEmpty()) return;
    RefreshWatchList(Index);
    if (!ctx_.watchLists.AddEntry(Index, Song)) return; // a duplicate, also in other letter case
    auto *item = new WatchItem(Song);
    lstWatch[Index]->addItem(item);
    lstWatch[Index]->scrollToItem(item);
    ctx_.watchLists.SaveWatchList(Index);
}

void frmMain::cmdDeleteFromWatchList_Click(std::int16_t Index) {
    if (Index != 0 && Index != 1) return;
    clsMousePointer hourglass;
    QStringList chosen;
    for (const QListWidgetItem *item : lstWatch[Index]->selectedItems()) chosen << item->text();
    setUpdatesEnabled(false);
    RefreshWatchList(Index);
    vb::Collection<QString> &list = ctx_.watchLists.WatchLists[Index];
    for (const QString &entry : chosen) {
        if (list.Exists(entry)) list.Remove(entry);
        for (QListWidgetItem *item : lstWatch[Index]->findItems(entry, Qt::MatchFixedString)) delete item;
    }
    ctx_.watchLists.SaveWatchList(Index);
    cmdDeleteFromWatchList[Index]->setEnabled(false);
    setUpdatesEnabled(true);
}

void frmMain::cmdEditWatchList_Click(int index) {
    const QString file = engine::WatchListSet::ListFile(index);
    // The editor gets a file to open also before the first entry was added.
    if (!QFileInfo::exists(file)) ctx_.watchLists.SaveWatchList(index);
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool frmMain::lstWatch_DragEvent(int index, QEvent *e) {
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *d = static_cast<QDragMoveEvent *>(e);
        DragButton = std::int16_t(((d->buttons() & Qt::LeftButton) ? 1 : 0) |
                                  ((d->buttons() & Qt::RightButton) ? 2 : 0));
        if (!DroppedFiles(d->mimeData()).isEmpty() && (d->possibleActions() & Qt::CopyAction)) {
            d->setDropAction(Qt::CopyAction);
            d->accept();
        } else {
            d->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(e);
        const QStringList files = DroppedFiles(d->mimeData());
        if (!files.isEmpty()) {
            d->setDropAction(Qt::CopyAction);
            d->accept();
            lstWatch_OLEDragDrop(index, files);
        }
        return true;
    }
    default:
        return false;
    }
}

void frmMain::lstWatch_OLEDragDrop(int index, const QStringList &files) {
    clsMousePointer hourglass;
    setUpdatesEnabled(false);
    RefreshWatchList(index);
    const bool remove = DragButton & 2;
    vb::Collection<QString> &list = ctx_.watchLists.WatchLists[index];
    QListWidgetItem *lastAdded = nullptr;
    for (const QString &path : files) {
        // Escaped as AutoExclude escapes names, so the entry matches exactly this song.
        const QString name = SongNameOf(path);
        if (name.isEmpty()) continue;
        const QString entry = vb::EscapeLike(name);
        if (remove) {
            if (list.Exists(entry)) list.Remove(entry);
        } else if (ctx_.watchLists.AddEntry(index, entry)) {
            lastAdded = new WatchItem(entry);
            lstWatch[index]->addItem(lastAdded);
        }
    }
    ctx_.watchLists.SaveWatchList(index);
    if (remove) {
        ctx_.watchLists.LoadWatchList(index);
        FillWatchListBox(index);
    } else if (lastAdded) {
        lstWatch[index]->scrollToItem(lastAdded);
    }
    setUpdatesEnabled(true);
}

} // namespace rec
