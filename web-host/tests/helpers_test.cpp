// Start location, host-code scan, navigation texts, the forwarder object and proxy rules.
#include "framework/localizer.h"
#include "web-host/forward.h"
#include "web-host/host_code_scan.h"
#include "web-host/named_navigation.h"
#include "web-host/navigation_error.h"
#include "web-host/pac_script.h"
#include "web-host/proxy_switch.h"
#include "web-host/start_location.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace webhost;

TEST(StartLocation, CommandLineGivesHome) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("site"));
    QFile(dir.filePath(QStringLiteral("file.htm"))).open(QIODevice::WriteOnly);
    const QString folder = dir.filePath(QStringLiteral("site"));
    const QString folderHome = QUrl::fromLocalFile(folder + u'/').toString();
    const QString base = QStringLiteral("https://www.quenlor.example/player/");
    struct Case {
        QString line;
        bool web;
        QString home;
    } cases[] = {
        {folder, true, folderHome},
        {folder + u'/', true, folderHome},
        {QString(), true, base},
        {QStringLiteral("http://127.0.0.1:8080/pages"), true, QStringLiteral("http://127.0.0.1:8080/pages/")},
        {QStringLiteral("https://example.org/p/"), true, QStringLiteral("https://example.org/p/")},
        // A file is no folder: it is taken as a web address.
        {dir.filePath(QStringLiteral("file.htm")), true, dir.filePath(QStringLiteral("file.htm")) + u'/'},
        // The information window knows no web address form.
        {QStringLiteral("https://example.org/p/"), false, base},
        {folder, false, folderHome},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HomeFromCommandLine(c.line, base, c.web), c.home) << c.line.toStdString();

    // A relative folder is made absolute.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(HomeFromCommandLine(QStringLiteral("site"), base, true), folderHome);
    QDir::setCurrent(before);
}

TEST(StartLocation, DocumentsFromHomeAndTrustedHomes) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("site"));
    const QString home = QUrl::fromLocalFile(dir.filePath(QStringLiteral("site")) + u'/').toString();
    const QString root = QUrl::fromLocalFile(dir.path()).toString();
    struct Case {
        QString url, home;
        bool from;
    } cases[] = {
        {home + QStringLiteral("index.htm"), home, true},
        {home + QStringLiteral("sub/page.htm"), home, true},
        {root + QStringLiteral("/site2/index.htm"), home, false},
        {root + QStringLiteral("/Site/index.htm"), home, false}, // folders compare with case
        {home + QStringLiteral("../other/index.htm"), home, false},
        {QStringLiteral("HTTP://Example.COM:80/Player/index.htm"),
         QStringLiteral("http://example.com/player/"), true},
        {QStringLiteral("http://example.com/playerx/index.htm"), QStringLiteral("http://example.com/player/"),
         false},
        {QStringLiteral("http://example.com.evil.org/player/"), QStringLiteral("http://example.com/player/"),
         false},
        {QStringLiteral("about:blank"), home, false},
    };
    for (const Case &c : cases) EXPECT_EQ(ComesFromHome(QUrl(c.url), c.home), c.from) << c.url.toStdString();

    EXPECT_TRUE(HostCodeAllowed(home));
    EXPECT_TRUE(HostCodeAllowed(QStringLiteral("https://www.quenlor.example/player/")));
    EXPECT_TRUE(HostCodeAllowed(QStringLiteral("http://127.0.0.1:8080/")));
    EXPECT_TRUE(HostCodeAllowed(QStringLiteral("http://localhost/")));
    EXPECT_TRUE(HostCodeAllowed(QStringLiteral("http://[::1]:81/")));
    EXPECT_FALSE(HostCodeAllowed(QStringLiteral("http://www.quenlor.example/player/")));
    EXPECT_FALSE(HostCodeAllowed(QStringLiteral("ftp://127.0.0.1/")));
    EXPECT_FALSE(
        HostCodeAllowed(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing")) + u'/').toString()));
}

TEST(HostCodeScan, ElementsFillTheTableInDocumentOrder) {
    auto el = [](const char *name, const char *index, const char *code, bool hasName = true,
                 bool hasIndex = true) {
        return ScriptElement{hasName, hasIndex, QString::fromLatin1(name), QString::fromLatin1(index),
                             QString::fromLatin1(code)};
    };
    struct Case {
        const char *what;
        QList<ScriptElement> elements;
        std::array<const char *, 3> expected;
    } cases[] = {
        {"BROWSER with index 1 fills entry 1 only", {el("BROWSER", "1", "one")}, {"old0", "one", "old2"}},
        {"index 3 stops the scan",
         {el("browser", "0", "zero"), el("browser", "3", "x"), el("browser", "2", "two")},
         {"zero", "old1", "old2"}},
        {"no index attribute is skipped",
         {el("browser", "", "x", true, false), el("browser", "2", "two")},
         {"old0", "old1", "two"}},
        {"other names are skipped but their index counts",
         {el("player", "5", "x"), el("browser", "0", "zero")},
         {"old0", "old1", "old2"}},
        {"a later element overwrites",
         {el("browser", "0", "a"), el("browser", "0", "b")},
         {"b", "old1", "old2"}},
        {"an empty script empties the entry", {el("browser", "2", "")}, {"old0", "old1", ""}},
    };
    for (const Case &c : cases) {
        HostCodeTable table{QStringLiteral("old0"), QStringLiteral("old1"), QStringLiteral("old2")};
        CollectHostCode(c.elements, table);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table[i], QString::fromLatin1(c.expected[i])) << c.what;
    }
}

TEST(NavigationErrors, StatusTextsCodesAndMessage) {
    struct Case {
        std::int32_t status;
        const char *code, *text;
    } cases[] = {
        {404, "404", "Object not found."},
        {407, "407", "Proxy authentication required."},
        {505, "505", "HTTP version not supported."},
        {std::int32_t(0x800C0005u), "800C0005", "Requested resource is not found."},
        {std::int32_t(0x800C0300u), "800C0300",
         "Cannot replace a protected System File Protection (SFP) file."},
        {418, "418", "Unknown error"},
        {-1, "FFFFFFFF", "Unknown error"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StatusCodeText(c.status), QString::fromLatin1(c.code));
        EXPECT_EQ(GetNavigationErrorText(c.status), QString::fromUtf8(c.text));
    }
    // Without a language file: the English text alone.
    EXPECT_EQ(
        NavigationErrorMessage(2, QStringLiteral("http://x/"), 404),
        QStringLiteral("Could not navigate to the following address.\r\nPlease make sure that an "
                       "internet connection to this address can be established and try again.\r\n\nIndex: "
                       "2\r\nURL: http://x/\r\nStatus: 404 (Object not found.)"));
}

// An address keeps its escapes ("%3D", "%1F") in the message, from the language file or without.
TEST(NavigationErrors, TheAddressInTheMessageKeepsItsEscapes) {
    const QString url = QStringLiteral("http://x/?a%3Db%1F%40");
    const QString expected = QStringLiteral("URL: ") + url + QStringLiteral("\r\nStatus: 404 (");
    EXPECT_TRUE(NavigationErrorMessage(1, url, 404).contains(expected))
        << NavigationErrorMessage(1, url, 404).toStdString();
    QTemporaryDir dir;
    QFile lang(dir.filePath(QStringLiteral("testsprache.lang")));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("60010=Adresse: %1\\r\\nURL: %2\\r\\nStatus: %3 (%4)\n");
    lang.close();
    const QString savedLanguage = fw::Language();
    fw::SetLanguageFolder(dir.path());
    fw::Language() = QStringLiteral("testsprache");
    fw::ReleaseLocalizer();
    const QString localized = NavigationErrorMessage(1, url, 404);
    fw::SetLanguageFolder(QString());
    fw::Language() = savedLanguage;
    fw::ReleaseLocalizer();
    EXPECT_TRUE(localized.startsWith(QStringLiteral("Adresse: 1"))) << localized.toStdString();
    EXPECT_TRUE(localized.contains(expected)) << localized.toStdString();
}

TEST(NavigationErrors, LoadErrorsMapOntoTheStatusTable) {
    struct Case {
        LoadErrorDomain domain;
        int code;
        const char *status;
    } cases[] = {
        {LoadErrorDomain::HttpStatus, 404, "404"},
        {LoadErrorDomain::HttpStatus, 503, "503"},
        {LoadErrorDomain::Connection, -102, "800C0004"}, // refused
        {LoadErrorDomain::Connection, -105, "800C0005"}, // unknown host
        {LoadErrorDomain::Dns, -105, "800C0005"},
        {LoadErrorDomain::Connection, -6, "800C0006"},   // missing file
        {LoadErrorDomain::Connection, -118, "800C000B"}, // timed out
        {LoadErrorDomain::Certificate, -202, "800C000E"},
        {LoadErrorDomain::Connection, -302, "800C000D"},
        {LoadErrorDomain::Connection, -310, "800C0014"},
        {LoadErrorDomain::Connection, -312, "800C000E"}, // a port the browser never uses
        {LoadErrorDomain::Connection, -999, "800C0008"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusCodeText(NavigationStatus(c.domain, c.code)), QString::fromLatin1(c.status))
            << c.code;
}

TEST(NavigationErrors, FrameErrorPagesCodesMapOntoTheStatusTable) {
    struct Case {
        const char *code, *status;
    } cases[] = {
        {"ERR_FILE_NOT_FOUND", "800C0006"},
        {"ERR_CONNECTION_REFUSED", "800C0004"},
        {"ERR_NAME_NOT_RESOLVED", "800C0005"},
        {"ERR_NETWORK_ACCESS_DENIED", "800C000E"},
        {"ERR_UNSAFE_PORT", "800C000E"},
        {"ERR_CERT_AUTHORITY_INVALID", "800C000E"},
        {"HTTP ERROR 404", "404"},
        {" http error 500 ", "500"},
        {"ERR_SOMETHING_NEW", "800C0008"},
        {"", "800C0008"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusCodeText(FrameErrorStatus(QString::fromLatin1(c.code))),
                  QString::fromLatin1(c.status))
            << c.code;
}

TEST(NamedNavigation, LinksAndFormsBecomeRequests) {
    using webhost::NamedNavigation;
    using webhost::RequestFor;
    const QStringList fields{QStringLiteral("q"), QStringLiteral("a b&c"), QStringLiteral("x~"),
                             QStringLiteral("\u00e4*")};
    EXPECT_EQ(webhost::FormUrlEncoded(fields), QByteArray("q=a+b%26c&x%7E=%C3%A4*"));

    auto link = RequestFor({1, {}, QStringLiteral("GET"), QStringLiteral("file:///site/a.htm#top"), {}, {}});
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url().toString(), QStringLiteral("file:///site/a.htm#top"));
    EXPECT_EQ(link->method(), QWebEngineHttpRequest::Get);

    // A GET form replaces the action's query with its fields.
    auto get = RequestFor({1,
                           {},
                           QStringLiteral("get"),
                           QStringLiteral("http://127.0.0.1/f.htm?old=1"),
                           QStringLiteral("application/x-www-form-urlencoded"),
                           fields});
    ASSERT_TRUE(get);
    // (The address keeps "~" as it is: the same character as "%7E" in an address.)
    EXPECT_EQ(get->url().toString(QUrl::FullyEncoded).toStdString(),
              "http://127.0.0.1/f.htm?q=a+b%26c&x~=%C3%A4*");

    auto post = RequestFor({2,
                            {},
                            QStringLiteral("POST"),
                            QStringLiteral("http://127.0.0.1/f"),
                            QStringLiteral("application/x-www-form-urlencoded"),
                            fields});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->method(), QWebEngineHttpRequest::Post);
    EXPECT_EQ(post->postData(), QByteArray("q=a+b%26c&x%7E=%C3%A4*"));
    EXPECT_EQ(post->header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

    auto multipart = RequestFor({2,
                                 {},
                                 QStringLiteral("POST"),
                                 QStringLiteral("http://127.0.0.1/f"),
                                 QStringLiteral("multipart/form-data"),
                                 {QStringLiteral("n\"1"), QStringLiteral("v")}});
    ASSERT_TRUE(multipart);
    const QByteArray type = multipart->header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    EXPECT_EQ(multipart->postData(), "--" + boundary +
                                         "\r\nContent-Disposition: form-data; name=\"n%221\"\r\n\r\nv\r\n--" +
                                         boundary + "--\r\n");

    // Never a script address, a method the forms do not have, or a link that posts.
    for (const NamedNavigation &bad :
         {NamedNavigation{1, {}, QStringLiteral("GET"), QStringLiteral("javascript:alert(1)"), {}, {}},
          NamedNavigation{1, {}, QStringLiteral("GET"), QStringLiteral("data:text/html,x"), {}, {}},
          NamedNavigation{1,
                          {},
                          QStringLiteral("DIALOG"),
                          QStringLiteral("http://127.0.0.1/"),
                          QStringLiteral("text/plain"),
                          {}},
          NamedNavigation{1, {}, QStringLiteral("POST"), QStringLiteral("http://127.0.0.1/"), {}, {}}})
        EXPECT_FALSE(RequestFor(bad)) << bad.url.toStdString();
}

TEST(ForwardObject, CallsItsMethodWithTheIndexOnlyWhenArmed) {
    Forward f;
    QList<std::pair<QString, int>> calls;
    f.DefaultMethod();
    EXPECT_TRUE(calls.isEmpty());
    f.SetDestination(
        [&](const QString &m, std::int32_t i) {
            calls.append({m, i});
        },
        QStringLiteral("Pellisto_Proc"), 2);
    f.DefaultMethod();
    script::Args none;
    f.call(f.defaultMember(), none); // the default member, as a document event calls it
    f.SetDestination(
        [&](const QString &m, std::int32_t i) {
            calls.append({m, i});
        },
        QStringLiteral("Other"), 0);
    f.DefaultMethod();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], std::make_pair(QStringLiteral("Pellisto_Proc"), 2));
    EXPECT_EQ(calls[1], std::make_pair(QStringLiteral("Pellisto_Proc"), 2));
    EXPECT_EQ(calls[2], std::make_pair(QStringLiteral("Other"), 0));
}

TEST(ProxyRules, ProcessProxyListsAndBypass) {
    int code = 0;
    const auto p =
        ProcessProxy::parse(QStringLiteral("http=proxy.example:9080"),
                            QStringLiteral("<local> a* b* c* d* e* f* g* h* i* j* k* l* m* n* o* q* t* u* v* "
                                           "x* y* z*"),
                            &code);
    ASSERT_TRUE(p);
    struct Case {
        const char *url;
        bool viaProxy;
    } cases[] = {
        {"http://radio.example/", true},  {"http://www.example/", true}, {"http://stream.example/", true},
        {"http://abc.example/", false},   {"http://intranet/", false},   {"https://radio.example/", false},
        {"http://Player.example/", true}, {"http://q.example/", false},
    };
    for (const Case &c : cases) {
        const ProxyRoute r = p->route(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(!r.direct(), c.viaProxy) << c.url;
        if (!r.direct()) {
            EXPECT_EQ(r.host, QStringLiteral("proxy.example"));
            EXPECT_EQ(r.port, 9080);
        }
    }
    const auto all = ProcessProxy::parse(QStringLiteral("localhost:80"), QStringLiteral("*"), &code);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->route(QUrl(QStringLiteral("http://radio.example/"))).direct());
    const auto plain = ProcessProxy::parse(QStringLiteral("127.0.0.1:3128"), QString(), &code);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->route(QUrl(QStringLiteral("https://x.example/"))).port, 3128);

    for (const char *bad : {"", "http=", "proxy.example", "proxy:99999", "=a:1"}) {
        code = 0;
        EXPECT_FALSE(ProcessProxy::parse(QString::fromLatin1(bad), QString(), &code)) << bad;
        EXPECT_EQ(code, 87) << bad;
    }
}

TEST(ProxyRules, ProxyScriptsAnswerAndBrokenOnesGoDirect) {
    PacScript pac;
    ASSERT_TRUE(pac.load(
        QStringLiteral("function FindProxyForURL(url, host) {\n"
                       "  if (isPlainHostName(host) || dnsDomainIs(host, '.local')) return 'DIRECT';\n"
                       "  if (shExpMatch(host, 'radio*')) return 'PROXY 127.0.0.1:3128; DIRECT';\n"
                       "  if (isInNet(host, '10.0.0.0', '255.0.0.0')) return 'PROXY 10.0.0.1:8080';\n"
                       "  return 'DIRECT';\n}")));
    EXPECT_EQ(pac.route(QUrl(QStringLiteral("http://radio.example/a"))).port, 3128);
    EXPECT_TRUE(pac.route(QUrl(QStringLiteral("http://music.example/"))).direct());
    EXPECT_TRUE(pac.route(QUrl(QStringLiteral("http://box/"))).direct());
    EXPECT_EQ(pac.route(QUrl(QStringLiteral("http://10.1.2.3/"))).host, QStringLiteral("10.0.0.1"));

    for (const char *broken : {"function FindProxyForURL(url, host) {", "var x = 1;",
                               "function FindProxyForURL(url, host) { throw 1; }",
                               "function FindProxyForURL(url, host) { return 'PROXY nonsense'; }"}) {
        PacScript b;
        b.load(QString::fromLatin1(broken));
        EXPECT_TRUE(b.route(QUrl(QStringLiteral("http://radio.example/"))).direct()) << broken;
    }
}

TEST(ProxyRules, ProxyScriptsThatDoNotReturnAreStoppedAndGoDirect) {
    // A call that never returns is interrupted; the next call runs on the same script.
    PacScript pac;
    ASSERT_TRUE(pac.load(QStringLiteral("function FindProxyForURL(url, host) {\n"
                                        "  if (host == 'loop.example') for (;;) {}\n"
                                        "  return 'PROXY 127.0.0.1:3128';\n}")));
    EXPECT_TRUE(pac.route(QUrl(QStringLiteral("http://loop.example/"))).direct());
    EXPECT_TRUE(pac.timedOut());
    EXPECT_EQ(pac.route(QUrl(QStringLiteral("http://radio.example/"))).port, 3128);
    EXPECT_FALSE(pac.timedOut());

    // A script whose own code never ends is no script.
    PacScript endless;
    EXPECT_FALSE(
        endless.load(QStringLiteral("while (true) {}\nfunction FindProxyForURL() { return 'PROXY a:1'; }")));
    EXPECT_TRUE(endless.timedOut());
    EXPECT_TRUE(endless.route(QUrl(QStringLiteral("http://radio.example/"))).direct());
}
