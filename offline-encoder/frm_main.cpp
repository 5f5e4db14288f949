#include "offline-encoder/frm_main.h"

#include "base/errors.h"
#include "framework/app_globals.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/localize_controls.h"
#include "framework/forms/mouse_pointer.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/single_instance.h"
#include "framework/forms/user_interaction.h"
#include "framework/help/frm_wizard.h"
#include "framework/localizer.h"
#include "offline-encoder/command_line.h"
#include "offline-encoder/icons.h"
#include "platform/shell/folders.h"
#include "recorder/encoding/encoder_path.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace dov {

using namespace fw::forms;

namespace {

// Designed 7284 x 5184 twips at 12 twips per pixel.
constexpr int kWidth = 7284 / 12;
constexpr int kHeight = 5184 / 12;
constexpr int kIconSize = 32;

// Localization keys of the window's texts.
enum Key : int {
    kCaption = 27800,
    kInfoDrop = 27810,
    kInfoWhat = 27811,
    kDelTemp = 27820,
    kSelectFile = 27830,
    kStart = 27840,
    kStop = 27850,
    kHelpText = 27860,
    kHomePageLink = 2310,
    kHomePageTip = 2340,
    kFilter = 27900,
    kDialogTitle = 27910,
};

QString ProductName() {
    const QString p = shell::GetVersionInfo().productName;
    return p.isEmpty() ? QStringLiteral("Sonvale") : p;
}

QString ProgramFileName() {
    const QString n = shell::ProgramName();
    return n.isEmpty() ? QStringLiteral("dovrane") : n;
}

template <class W> W *Make(W *w, const QString &name, int index, int key) {
    Named(w, name, index);
    if (key) SetLocKey(w, key);
    return w;
}

QFrame *Line(QWidget *parent, int index) {
    auto *f = Make(new QFrame(parent), QStringLiteral("Line1"), index, 0);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The help window may not be there (tests): its absence and its failures are ignored.
void SetUrl(const QString &page, bool online) {
    try {
        CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {page, online});
    } catch (const vb::Error &) {
    }
}

} // namespace

frmMain::frmMain(QString programFolder, QStringList commandLine)
    : Form(QStringLiteral("frmMain"), nullptr,
           Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
               Qt::WindowCloseButtonHint),
      programFolder_(std::move(programFolder)), commandLine_(std::move(commandLine)),
      encoder_(settings_, programFolder_, ProductName()) {
    setProperty("Tag", QString::fromUtf16(kTag));
    CreateControls();
    ConnectHandlers();
    encoder_.showError = [this](int message, const QVariantList &params) {
        MsgBox(fw::FormatMsg(message, params), vbCritical, {}, this);
    };
}

frmMain::~frmMain() = default;

void frmMain::CreateControls() {
    setWindowTitle(QStringLiteral("Dovrane"));
    SetFormLocKey(this, kCaption);
    setWindowIcon(QIcon(icons::BusyStep(2, 48)));
    setAcceptDrops(true);

    picOptions = Make(new QWidget(this), QStringLiteral("picOptions"), -1, 0);
    picOptions->setAcceptDrops(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(picOptions);

    auto *grid = new QGridLayout(picOptions);
    grid->setContentsMargins(16, 12, 16, 12);
    picLogo = Make(new QLabel(picOptions), QStringLiteral("picLogo"), -1, 0);
    picLogo->setPixmap(icons::Logo(40));
    grid->addWidget(picLogo, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 5; ++i) {
        imgIcon[i] = Make(new QLabel(picOptions), QStringLiteral("imgIcon"), i, 0);
        if (i > 0) {
            imgIcon[i]->setPixmap(icons::BusyStep(i - 1, kIconSize));
            imgIcon[i]->hide();
        }
    }
    imgIcon[0]->setPixmap(imgIcon[3]->pixmap());
    imgIcon[0]->setCursor(Qt::PointingHandCursor);
    imgIcon[0]->setAcceptDrops(true);
    SetLocKey(imgIcon[0], kHomePageTip);
    grid->addWidget(imgIcon[0], 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    lblVersion = Make(new QLabel(picOptions), QStringLiteral("lblVersion"), -1, 0);
    grid->addWidget(lblVersion, 1, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(Line1[0] = Line(picOptions, 0), 2, 0, 1, 3);

    Label1_33 =
        Make(new QLabel(QStringLiteral("Drop WAV files on this window, or choose them with the button "
                                       "below. Start encodes them with Sonvale's encoder settings."),
                        picOptions),
             QStringLiteral("Label1"), 33, kInfoDrop);
    Label1_6 =
        Make(new QLabel(QStringLiteral("Names and tags come from the tags Sonvale wrote into each file, "
                                       "or from a file name of the form \"Artist - Title\"."),
                        picOptions),
             QStringLiteral("Label1"), 6, kInfoWhat);
    for (QLabel *l : {Label1_33, Label1_6}) {
        l->setWordWrap(true);
        l->setAcceptDrops(true);
    }
    grid->addWidget(Label1_33, 3, 0, 1, 3);
    grid->addWidget(Label1_6, 4, 0, 1, 3);
    grid->addWidget(Line1[2] = Line(picOptions, 2), 5, 0, 1, 3);

    chkDelTemp = Make(new QCheckBox(QStringLiteral("Delete temporary files after encoding"), picOptions),
                      QStringLiteral("chkDelTemp"), -1, kDelTemp);
    grid->addWidget(chkDelTemp, 6, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    cmdSelectFile = Make(new QPushButton(QStringLiteral("Select file(s)"), picOptions),
                         QStringLiteral("cmdSelectFile"), -1, kSelectFile);
    cmdStart =
        Make(new QPushButton(QStringLiteral("Start"), picOptions), QStringLiteral("cmdStart"), -1, kStart);
    cmdStart->setEnabled(false);
    for (QPushButton *b : {cmdSelectFile, cmdStart}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(140);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);
    grid->addWidget(Line1[3] = Line(picOptions, 3), 9, 0, 1, 3);

    txtlblF1 = Make(new QLineEdit(QStringLiteral("Help = F1 \u2022 Assistant = F2"), picOptions),
                    QStringLiteral("txtlblF1"), -1, kHelpText);
    txtlblF1->setReadOnly(true);
    txtlblF1->setFrame(false);
    txtlblF1->setFocusPolicy(Qt::NoFocus);
    txtlblF1->setCursor(Qt::PointingHandCursor);
    QFont bold = txtlblF1->font();
    bold.setBold(true);
    txtlblF1->setFont(bold);
    txtlblF1->setStyleSheet(QStringLiteral("background: transparent"));
    grid->addWidget(txtlblF1, 10, 0, 1, 2);
    lblHomePage = Make(new QLabel(QStringLiteral("www.quenlor.example"), picOptions),
                       QStringLiteral("lblHomePage"), -1, kHomePageLink);
    ShowAsLink(lblHomePage);
    grid->addWidget(lblHomePage, 10, 2, Qt::AlignRight);

    // Outside the container, at the top right.
    cmdStop = Make(new QPushButton(QStringLiteral("Stop"), this), QStringLiteral("cmdStop"), -1, kStop);
    cmdStop->setAutoDefault(false);

    tmrStillWorking = new VbTimer(this, QStringLiteral("tmrStillWorking"), 250);

    const QSize hint = sizeHint();
    setFixedSize(qMax(kWidth, hint.width()), qMax(kHeight, hint.height()));
    cmdStop->adjustSize();
    cmdStop->move(width() - cmdStop->width() - 12, 12);
    cmdStop->raise();
}

void frmMain::ConnectHandlers() {
    connect(cmdSelectFile, &QPushButton::clicked, this, [this] { cmdSelectFile_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    OnClick(chkDelTemp, [this] { chkDelTemp_Click(); });
    OnWidgetClick(imgIcon[0], [this] { OpenHomePage(); });
    OnWidgetClick(lblHomePage, [this] { OpenHomePage(); });
    OnWidgetClick(txtlblF1, [this] { SetUrl(QString::fromUtf16(kTag) + QStringLiteral(".htm"), true); });
    connect(tmrStillWorking, &QTimer::timeout, this, [this] { tmrStillWorking_Timer(); });
    for (QWidget *target : {static_cast<QWidget *>(this), picOptions, static_cast<QWidget *>(Label1_33),
                            static_cast<QWidget *>(Label1_6), static_cast<QWidget *>(imgIcon[0])})
        target->installEventFilter(this);
}

void frmMain::Form_Load() {
    auto hourglass = std::make_unique<clsMousePointer>();
    instance_ = std::make_unique<SingleInstance>(ProgramFileName());
    if (instance_->ActivateRunning()) {
        endedEarly_ = true;
        hourglass.reset();
        Unload(vbFormCode);
        return;
    }
    instance_->Listen();
    connect(instance_.get(), &SingleInstance::ActivateRequested, this, [this] { BringToFront(this); });

    const auto &v = shell::GetVersionInfo();
    lblVersion->setText(QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));

    // From here on a failing step is skipped.
    auto step = [](auto &&f) {
        try {
            f();
        } catch (const vb::Error &) {
        }
    };
    step([] { encoding::AppendToPath(encoding::EncoderFolder()); });
    step([&] {
        LoadEncoderSettings(settings_, programFolder_, ProductName(),
                            [this](bool on) { SetCheckValue(chkDelTemp, on ? 1 : 0); });
        chkDelTemp_Click(); // the box may already have shown that value
    });
    step([&] {
        LocalizeControls(this);
        // The room for the texts is made once they are known.
        ScaleForm(this, true);
        cmdStop->adjustSize();
        cmdStop->move(width() - cmdStop->width() - 12, 12);
    });
    step([&] { encoder_.FileList = ParseCommandLine(commandLine_); });
    qApp->installEventFilter(this); // the window sees every key first
    tmrStillWorking->SetEnabled(true);
    hourglass.reset();
    show();
    txtlblF1->raise();
    tmrStillWorking_Timer();
}

void frmMain::Form_Unload(bool &) {
    tmrStillWorking->SetEnabled(false);
    if (Form *help = FormRegistry::Instance().Find(QStringLiteral("frmWizard"))) help->Unload(vbFormCode);
    encoder_.LogSongsLeft();
    encoder_.DeleteOwnFiles();
}

void frmMain::Form_Released() {
    qApp->removeEventFilter(this);
    deleteLater();
}

void frmMain::cmdSelectFile_Click() {
    FileDialogRequest r;
    r.owner = this;
    r.filter = fw::FormatMsg(kFilter, {QString(QChar(0))});
    r.filterIndex = 1;
    r.title = fw::FormatMsg(kDialogTitle);
    r.initialFolder =
        fw::app().Paths[fw::TempPath] + QLatin1Char('/') + QString::fromUtf16(encoding::kRecorderProgramName);
    r.mustExist = true;
    r.multiSelect = true;
    const QStringList chosen = Interaction().OpenFiles(r);
    if (chosen.isEmpty()) return; // cancelled
    encoder_.FileList = chosen;
    tmrStillWorking_Timer();
}

void frmMain::cmdStart_Click() {
    if (encoder_.FileList.isEmpty()) {
        Beep();
        return;
    }
    encoder_.EncodeFiles();
    tmrStillWorking_Timer();
}

void frmMain::cmdStop_Click() {
    Unload(vbFormCode);
}

void frmMain::chkDelTemp_Click() {
    settings_.DelTemp = CheckValue(chkDelTemp) != 0;
}

void frmMain::tmrStillWorking_Timer() {
    if (encoder_.Busy()) {
        cmdStart->setEnabled(false);
        animation_ = (animation_ + 1) % 4;
        imgIcon[0]->setPixmap(imgIcon[animation_ + 1]->pixmap());
    } else {
        imgIcon[0]->setPixmap(imgIcon[3]->pixmap());
        animation_ = 0;
        cmdStart->setEnabled(!encoder_.FileList.isEmpty());
    }
}

void frmMain::OpenHomePage() {
    // Only web addresses: the language file's text never opens a local file or program.
    const QUrl url(fw::FormatMsg(QStringLiteral("homepage")).trimmed());
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void frmMain::DropFiles(const QMimeData *mime) {
    QStringList files;
    if (mime)
        for (const QUrl &u : mime->urls())
            if (u.isLocalFile()) files << u.toLocalFile();
    if (files.isEmpty()) {
        Beep();
        return;
    }
    encoder_.FileList = files;
    tmrStillWorking_Timer();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == this || watched == picOptions || watched == Label1_33 || watched == Label1_6 ||
            watched == imgIcon[0]) {
            static_cast<QDropEvent *>(event)->acceptProposedAction();
            return true;
        }
        return false;
    case QEvent::Drop:
        if (watched == this || watched == picOptions || watched == Label1_33 || watched == Label1_6 ||
            watched == imgIcon[0]) {
            auto *drop = static_cast<QDropEvent *>(event);
            drop->acceptProposedAction();
            DropFiles(drop->mimeData());
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->window() != this) return false;
        // Seen once, before the focused control (or by the window itself).
        if (watched != QApplication::focusWidget() && watched != this) return false;
        if (keyBusy_) return false;
        keyBusy_ = true;
        auto *ke = static_cast<QKeyEvent *>(event);
        bool consumed =
            fw::help::HandleHelpKey(ke->key(), ke->modifiers(), QString::fromUtf16(kTag), &AssistantActive);
        if (!consumed && ke->modifiers() == Qt::NoModifier) {
            if (ke->key() == Qt::Key_Escape) {
                consumed = true;
                cmdStop->click();
            } else if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // Enter presses the focused button, else the default button Start.
                auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
                QPushButton *target = focused && focused->window() == this ? focused : cmdStart;
                if (target->isEnabled()) target->click();
                consumed = true;
            }
        }
        keyBusy_ = false;
        return consumed;
    }
    default:
        return Form::eventFilter(watched, event);
    }
}

} // namespace dov
