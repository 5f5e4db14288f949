// The Information tab: the program's icon, logo and version, the home page link, news and
// the manual update check.
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "platform/shell/folders.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/skip_failure.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace rec {

QWidget *frmMain::BuildAboutPage() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *top = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        picTaskBar[i] = make::Label(page, QStringLiteral("picTaskBar"), i, i == 0 ? 2340 : 0, QString());
        picTaskBar[i]->setPixmap(icons::ProgramIcon(qMin(i, 2)).pixmap(i == 0 ? 32 : 16));
        picTaskBar[i]->setVisible(i == 0);
    }
    picTaskBar[0]->setCursor(Qt::PointingHandCursor);
    picLogo = make::Label(page, QStringLiteral("picLogo"), -1, 0, QString());
    picLogo->setPixmap(icons::Logo(48));
    lblVersion = make::Label(page, QStringLiteral("lblVersion"), -1, 0, QStringLiteral("1.2.345"));
    QFont big = lblVersion->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lblVersion->setFont(big);
    top->addWidget(picTaskBar[0], 0, 0, Qt::AlignTop);
    top->addWidget(picLogo, 0, 1);
    top->addWidget(lblVersion, 1, 1);
    top->setColumnStretch(2, 1);
    lay->addLayout(top);

    lblHomePage =
        make::Label(page, QStringLiteral("lblHomePage"), -1, 2310, QStringLiteral("www.quenlor.example"));
    fw::forms::ShowAsLink(lblHomePage);
    lblMailTo = make::Label(page, QStringLiteral("lblMailTo"), -1, 2350, QString());
    lblMailTo->setVisible(false);
    lay->addWidget(lblHomePage);

    auto *buttons = new QHBoxLayout;
    cmdNews = make::Button(page, QStringLiteral("cmdNews"), -1, 2320, QStringLiteral("&News && Updates"));
    cmdCheckUpdateNow = make::Button(page, QStringLiteral("cmdCheckUpdateNow"), -1, 2330,
                                     QStringLiteral("Look for &Update now"));
    buttons->addWidget(cmdNews);
    buttons->addWidget(cmdCheckUpdateNow);
    buttons->addStretch();
    lay->addLayout(buttons);
    lay->addStretch();
    return page;
}

void frmMain::ConnectAboutHandlers() {
    const auto home = [this] { OpenLink(fw::FormatMsg(QStringLiteral("homepage")), false); };
    for (QLabel *icon : picTaskBar) fw::forms::OnWidgetClick(icon, home);
    fw::forms::OnWidgetClick(lblHomePage, home);
    fw::forms::OnWidgetClick(lblMailTo, [this] { OpenLink(fw::FormatMsg(QStringLiteral("email")), true); });
    connect(cmdNews, &QPushButton::clicked, this, [this] { cmdNews_Click(); });
    // A failing check must not end the program.
    connect(cmdCheckUpdateNow, &QPushButton::clicked, this,
            [this] { SkipFailure([&] { cmdCheckUpdateNow_Click(); }); });
}

// The desktop's opener shows a web address (or, for the contact, a mail address) and nothing
// else a language file might name.
void frmMain::OpenLink(const QString &address, bool mail) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    if (url.isValid() && (web || (mail && scheme == u"mailto"))) QDesktopServices::openUrl(url);
}

void frmMain::cmdNews_Click() {
    const auto &v = shell::GetVersionInfo();
    OpenLink(fw::FormatMsg(QStringLiteral("homepage")) +
                 QStringLiteral("news.htm?v=%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision),
             false);
}

void frmMain::cmdCheckUpdateNow_Click() {
    port_.CheckForUpdate(true);
}

} // namespace rec
