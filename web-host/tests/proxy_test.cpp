// Proxy switching through the real web engine and a fake proxy on 127.0.0.1: the next page
// load after a switch goes through it, the one after switching back does not.
#include "framework/registry_settings.h"
#include "tests/support/http_test_server.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

using namespace webhosttest;

namespace {

class ProxySwitchingTest : public HostWindowTest {
protected:
    // The page server answers "direct <name>", the fake proxy "proxied <name>" for the same
    // addresses.
    PartStart StartServers(const QStringList &names) {
        QJsonObject pages{
            {QStringLiteral("/index.htm"), QJsonObject{{QStringLiteral("body"), QStringLiteral("home")}}}};
        for (const QString &n : names)
            pages.insert(u'/' + n, QJsonObject{{QStringLiteral("body"), QStringLiteral("direct ") + n}});
        const PartStart started = StartHttp(pages_, pages);
        if (!started.ok) return started;
        QJsonObject proxied;
        for (const QString &n : names)
            proxied.insert(pages_.Url(u'/' + n).toString(),
                           QJsonObject{{QStringLiteral("body"), QStringLiteral("proxied ") + n}});
        return StartHttp(proxy_, proxied);
    }
    QString Load(int index, const QString &name) {
        const int before = handled[std::size_t(index)];
        window->objBrowser[std::size_t(index)]->setUrl(pages_.Url(u'/' + name));
        if (!WaitHandled(index, before + 1)) return QStringLiteral("<not loaded>");
        return PageText(index).trimmed();
    }
    QString ProxyAddress() const { return QStringLiteral("127.0.0.1:%1").arg(proxy_.Port()); }
    QString Home() const { return pages_.Url(QStringLiteral("/")).toString(); }
    QVariant Saved(const char *name) {
        return fw::GetSettingHKCU(QStringLiteral("Internet Settings"), QString::fromLatin1(name),
                                  QStringLiteral("none"));
    }
    QVariant Connection(const char *name) {
        return fw::GetSettingHKCU(QStringLiteral("Connection"), QString::fromLatin1(name),
                                  QStringLiteral("none"));
    }

    testsupport::HttpTestServer pages_, proxy_;
};

} // namespace

TEST_F(ProxySwitchingTest, ProcessProxySwitchesOnAndBack) {
    ASSERT_PART_STARTS(StartServers({QStringLiteral("a.htm"), QStringLiteral("b.htm"),
                                     QStringLiteral("c.htm"), QStringLiteral("d.htm")}));
    Open(webhost::HostKind::Pellisto(), Home());
    ASSERT_TRUE(WaitHandled(0));
    // Without the option nothing changes.
    window->SetProxy(QStringLiteral("http=") + ProxyAddress(), QStringLiteral("<local>"));
    EXPECT_FALSE(window->proxy().ProcessProxySet);
    EXPECT_EQ(Load(1, QStringLiteral("a.htm")), QStringLiteral("direct a.htm"));

    window->chkUseProxy->setChecked(true);
    window->SetProxy(QStringLiteral("http=") + ProxyAddress(), QStringLiteral("<local>"));
    EXPECT_TRUE(window->proxy().ProcessProxySet);
    EXPECT_EQ(Load(1, QStringLiteral("b.htm")), QStringLiteral("proxied b.htm"));
    EXPECT_TRUE(proxy_.Requests().contains("/b.htm"));
    window->SetProxy(ProxyAddress(), QStringLiteral("*"));
    EXPECT_EQ(Load(2, QStringLiteral("c.htm")), QStringLiteral("direct c.htm"));
    EXPECT_FALSE(proxy_.Requests().contains("/c.htm"));

    // A list the proxy layer cannot use: the error (English without a language file), nothing
    // changes.
    window->SetProxy(QStringLiteral("nonsense"), QString());
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].title, QStringLiteral("Pellisto · Proxy Error"));
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Error Setting IE Proxy Service.\r\n\nStatus: 87"));
    EXPECT_EQ(Load(1, QStringLiteral("d.htm")), QStringLiteral("direct d.htm"));
}

TEST_F(ProxySwitchingTest, ProxyScriptFromAFileIsAppliedRestoredAndABrokenOneGoesDirect) {
    ASSERT_PART_STARTS(StartServers({QStringLiteral("p1.htm"), QStringLiteral("d1.htm"),
                                     QStringLiteral("p2.htm"), QStringLiteral("p3.htm")}));
    const QString pac = env.path(QStringLiteral("proxy.pac")),
                  broken = env.path(QStringLiteral("broken.pac"));
    WriteFile(pac, QStringLiteral("function FindProxyForURL(url, host) {\n"
                                  "  if (shExpMatch(url, '*/p*')) return 'PROXY %1; DIRECT';\n"
                                  "  return 'DIRECT';\n}")
                       .arg(ProxyAddress()));
    WriteFile(broken, QStringLiteral("function FindProxyForURL(url, host) { return 'PROXY "));
    fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 1);
    Open(webhost::HostKind::Pellisto(), Home());
    ASSERT_TRUE(WaitHandled(0));
    EXPECT_EQ(window->ConnectionName, QStringLiteral("LAN"));

    const QString pacUrl = QUrl::fromLocalFile(pac).toString();
    EXPECT_TRUE(window->SetProxyScript(pacUrl));
    EXPECT_TRUE(window->ProxyScriptActive);
    EXPECT_EQ(Connection("Flags").toInt(), 5);
    EXPECT_EQ(Connection("AutoConfigURL").toString(), pacUrl);
    EXPECT_EQ(Saved("ConnectionName").toString(), QString());
    EXPECT_EQ(Saved("ConnectionOptionFlag").toInt(), 1);
    EXPECT_EQ(Saved("AutoConfigURL").toString(), QString());
    EXPECT_EQ(Load(1, QStringLiteral("p1.htm")), QStringLiteral("proxied p1.htm"));
    EXPECT_EQ(Load(1, QStringLiteral("d1.htm")), QStringLiteral("direct d1.htm"));
    EXPECT_TRUE(window->SetProxyScript(QUrl::fromLocalFile(broken).toString())); // already applied
    EXPECT_EQ(Connection("AutoConfigURL").toString(), pacUrl);

    window->ResetProxyScript();
    EXPECT_FALSE(window->ProxyScriptActive);
    EXPECT_EQ(Connection("Flags").toInt(), 1);
    EXPECT_EQ(Connection("AutoConfigURL").toString(), QString());
    EXPECT_EQ(Saved("ConnectionOptionFlag").toInt(), 1); // the copy stays until close
    EXPECT_EQ(Load(2, QStringLiteral("p2.htm")), QStringLiteral("direct p2.htm"));

    EXPECT_TRUE(window->SetProxyScript(QUrl::fromLocalFile(broken).toString()));
    EXPECT_EQ(Load(2, QStringLiteral("p3.htm")), QStringLiteral("direct p3.htm"));
    window->Unload();
    EXPECT_EQ(Connection("Flags").toInt(), 1);
    EXPECT_EQ(Saved("ConnectionName").toString(), QStringLiteral("none"));
}

TEST_F(ProxySwitchingTest, CopyLeftByACrashIsPutBackAtTheNextStart) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    // What a run killed while its proxy script was applied leaves behind.
    fw::SaveSettingHKCU(QStringLiteral("Internet Settings"), QStringLiteral("ConnectionName"), QString());
    fw::SaveSettingHKCU(QStringLiteral("Internet Settings"), QStringLiteral("ConnectionOptionFlag"), 9);
    fw::SaveSettingHKCU(QStringLiteral("Internet Settings"), QStringLiteral("AutoConfigURL"),
                        QStringLiteral("http://x/old.pac"));
    fw::SaveSettingHKCU(QStringLiteral("Connection"), QStringLiteral("Flags"), 13);
    fw::SaveSettingHKCU(QStringLiteral("Connection"), QStringLiteral("AutoConfigURL"),
                        QStringLiteral("file:///site/Kelvproxy.pac"));
    Open();
    EXPECT_EQ(Connection("Flags").toInt(), 9);
    EXPECT_EQ(Connection("AutoConfigURL").toString(), QStringLiteral("http://x/old.pac"));
    EXPECT_EQ(Saved("ConnectionName").toString(), QStringLiteral("none"));
    EXPECT_EQ(Saved("AutoConfigURL").toString(), QStringLiteral("none"));
    EXPECT_EQ(window->proxy().SavedConnectionFlags, 9);
}

TEST(ProxyForwarderAccess, OnlyRequestsWithThisRunsTokenAreForwarded) {
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(
        StartHttp(server, QJsonObject{{QStringLiteral("/x.htm"),
                                       QJsonObject{{QStringLiteral("body"), QStringLiteral("page")}}}}));
    webhost::ProxyForwarder forwarder;
    ASSERT_TRUE(forwarder.start());
    // Another program of the machine asks: its connection is none of this process's.
    auto ask = [&](const QByteArray &login) {
        QByteArray request =
            "GET " + server.Url(QStringLiteral("/x.htm")).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!login.isEmpty()) request += "Proxy-Authorization: Basic " + login.toBase64() + "\r\n";
        QProcess client;
        client.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import socket, sys\n"
                                                           "s = socket.create_connection(('127.0.0.1', %1))\n"
                                                           "s.sendall(sys.stdin.buffer.read())\n"
                                                           "while True:\n"
                                                           "    d = s.recv(65536)\n"
                                                           "    if not d: break\n"
                                                           "    sys.stdout.buffer.write(d)\n")
                                                .arg(forwarder.port())});
        if (!client.waitForStarted(10000)) return QByteArray();
        client.write(request + "\r\n");
        client.closeWriteChannel();
        QByteArray answer;
        WaitFor(
            [&] {
                answer += client.readAllStandardOutput();
                return client.state() == QProcess::NotRunning;
            },
            30000);
        return answer + client.readAllStandardOutput();
    };
    EXPECT_TRUE(ask({}).startsWith("HTTP/1.1 407"));
    EXPECT_TRUE(ask("sonvale:wrong").startsWith("HTTP/1.1 407"));
    const QByteArray ok = ask((forwarder.user() + u':' + forwarder.token()).toUtf8());
    EXPECT_TRUE(ok.startsWith("HTTP/1.")) << ok.constData();
    EXPECT_TRUE(ok.contains("Connection: close"));
    EXPECT_TRUE(ok.endsWith("page"));
    EXPECT_FALSE(server.Requests().contains("Proxy-Authorization"));
}
