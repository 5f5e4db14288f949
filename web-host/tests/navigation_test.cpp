// Navigation errors on the real web engine: the message within five minutes of the start,
// the one reset a second later, and the information window closing.
#include "base/clock.h"
#include "tests/support/http_test_server.h"
#include "web-host/navigation_error.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>

using namespace webhosttest;
using webhost::HostKind;

using NavigationTest = HostWindowTest;

namespace {

// A loopback address where nothing listens.
QString RefusedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/refused.htm").arg(port);
}

} // namespace

TEST_F(NavigationTest, MessagesCarryTheMappedStatusAndTwoErrorsGiveOneReset) {
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(webhosttest::StartHttp(server, QJsonObject{}));
    WriteFile(site + QStringLiteral("/index.htm"), HostPage(0, QStringLiteral("Sub Main()\nEnd Sub")));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    EXPECT_FALSE(window->HostCode[0].isEmpty());
    QSignalSpy resets(window->tmrError, &QTimer::timeout);
    // An error while the reset of an earlier one is still due shares that reset; one after it
    // (the second error later than a second, on a busy machine) has one of its own.
    int errors = 0, sharingAReset = 0;
    QObject::connect(window.data(), &webhost::frmMain::NavigateError, window.data(), [&] {
        ++errors;
        if (window->tmrError->isActive()) ++sharingAReset;
    });
    const QString refused = RefusedAddress();
    window->objBrowser[1]->setUrl(QUrl(refused));
    window->objBrowser[2]->setUrl(server.Url(QStringLiteral("/missing.htm")));
    ASSERT_TRUE(WaitFor([&] { return ui.boxes.size() >= 2; }));
    QStringList statusLines;
    for (const auto &box : ui.boxes) {
        EXPECT_EQ(box.title, QStringLiteral("Pellisto · Navigation Error"));
        EXPECT_EQ(box.style, 16);
        statusLines << box.text.mid(box.text.indexOf(QStringLiteral("Index: ")));
    }
    statusLines.sort();
    EXPECT_EQ(statusLines[0], QStringLiteral("Index: 1\r\nURL: ") + refused +
                                  QStringLiteral("\r\nStatus: 800C0004 (Unable to connect to server.)"));
    EXPECT_EQ(statusLines[1], QStringLiteral("Index: 2\r\nURL: ") +
                                  server.Url(QStringLiteral("/missing.htm")).toString() +
                                  QStringLiteral("\r\nStatus: 404 (Object not found.)"));
    ASSERT_EQ(errors, 2);
    const int ownResets = errors - sharingAReset;
    ASSERT_TRUE(WaitFor([&] { return resets.size() >= ownResets; }, 5000 * ownResets));
    QTest::qWait(1500);
    EXPECT_EQ(resets.size(), ownResets);
    EXPECT_EQ(window->frameGeometry().size(), QSize(620, 595));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(window->HostCode[std::size_t(i)].isEmpty());
        EXPECT_EQ(window->objBrowser[std::size_t(i)]->pos(), QPoint(0, 0));
    }
}

TEST_F(NavigationTest, MissingFileAndLateErrorsWithAFakeClock) {
    base::FakeClock clock;
    base::ScopedClock scoped(clock);
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    clock.advanceMs(300000);
    window->objBrowser[1]->setUrl(QUrl(SiteUrl(QStringLiteral("missing.htm"))));
    ASSERT_TRUE(WaitFor([&] { return ui.boxes.size() == 1; }));
    EXPECT_TRUE(
        ui.boxes[0].text.endsWith(QStringLiteral("Status: 800C0006 (Requested object is not found.)")))
        << ui.boxes[0].text.toStdString();
    ASSERT_TRUE(WaitFor([&] { return window->frameGeometry().size() == QSize(620, 595); }, 5000));
    // One millisecond past the five minutes: no message, the reset all the same.
    window->resize(300, 100);
    clock.advanceMs(1);
    window->objBrowser[2]->setUrl(QUrl(SiteUrl(QStringLiteral("missing2.htm"))));
    ASSERT_TRUE(WaitFor([&] { return window->frameGeometry().size() == QSize(620, 595); }, 10000));
    EXPECT_EQ(ui.boxes.size(), 1);
}

TEST_F(NavigationTest, InformationWindowClosesAfterANavigationError) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    Open(HostKind::Quibbet());
    ASSERT_TRUE(WaitHandled(0));
    window->objBrowser[1]->setUrl(QUrl(RefusedAddress()));
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Quibbet · Navigation Error"));
}

TEST_F(NavigationTest, FramesThatFailAreReportedWithTheirNames) {
    testsupport::HttpTestServer server;
    const QString refused = RefusedAddress();
    if (!server.Start(QJsonObject{
            {QStringLiteral("/framed.htm"),
             QJsonObject{{QStringLiteral("body"),
                          QStringLiteral("<html><body><iframe name='info' src='/missing.htm'></iframe>"
                                         "<iframe name='gone' src='%1'></iframe>"
                                         "<iframe name='fine' src='/fine.htm'></iframe></body></html>")
                              .arg(refused)},
                         {QStringLiteral("headers"),
                          QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}}}}},
            {QStringLiteral("/fine.htm"), QJsonObject{{QStringLiteral("body"), QStringLiteral("fine")}}}}))
        ;
    WriteFile(site + QStringLiteral("/index.htm"),
              QStringLiteral("<html><body><iframe name='local' src='missing.htm'></iframe></body></html>"));
    Open();
    QSignalSpy errors(window.data(), &webhost::frmMain::NavigateError);
    ASSERT_TRUE(WaitFor([&] { return errors.size() >= 1; }));
    // A frame the engine cannot load at all, seen from inside the page.
    EXPECT_EQ(errors[0][0].toInt(), 0);
    EXPECT_EQ(errors[0][1].toString(), SiteUrl(QStringLiteral("missing.htm")));
    EXPECT_EQ(errors[0][2].toString(), QStringLiteral("local"));
    EXPECT_EQ(webhost::StatusCodeText(errors[0][3].toInt()), QStringLiteral("800C0006"));

    // Frames whose server answers with an error status or cannot be reached.
    window->objBrowser[1]->setUrl(server.Url(QStringLiteral("/framed.htm")));
    ASSERT_TRUE(WaitFor([&] { return errors.size() >= 3; }));
    QTest::qWait(1000);
    ASSERT_EQ(errors.size(), 3);
    QStringList seen;
    for (int i = 1; i < 3; ++i)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(errors[i][0].toInt())
                    .arg(errors[i][2].toString(), errors[i][1].toString(),
                         webhost::StatusCodeText(errors[i][3].toInt()));
    seen.sort();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("1 gone ") + refused + QStringLiteral(" 800C0004"),
                           QStringLiteral("1 info ") + server.Url(QStringLiteral("/missing.htm")).toString() +
                               QStringLiteral(" 404")}));
    // Each with the message (the frame's address and status) while the window is young.
    ASSERT_EQ(ui.boxes.size(), 3);
    EXPECT_TRUE(ui.boxes[0].text.endsWith(
        QStringLiteral("Index: 0\r\nURL: ") + SiteUrl(QStringLiteral("missing.htm")) +
        QStringLiteral("\r\nStatus: 800C0006 (Requested object is not found.)")));
}

TEST_F(NavigationTest, AStartLocationWithoutASchemeGivesTheMessageAndTheReset) {
    Open(webhost::HostKind::Pellisto(), QStringLiteral("www.example.org/player"));
    ASSERT_TRUE(WaitFor([&] { return ui.boxes.size() == 1; }));
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Pellisto · Navigation Error"));
    EXPECT_TRUE(ui.boxes[0].text.endsWith(QStringLiteral(
        "Index: 0\r\nURL: www.example.org/player/index.htm\r\nStatus: 800C0002 (URL string is not valid.)")))
        << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(WaitFor([&] { return window->frameGeometry().size() == QSize(620, 595); }, 5000));
}
