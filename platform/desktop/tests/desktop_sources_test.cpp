// The joined desktop: a fixture folder, and on a private bus the peers of our interface and
// the media players.
#include "platform/desktop/bus_windows.h"
#include "platform/desktop/desktop.h"
#include "tests/support/private_bus.h"
#include "tests/support/qstring_printer.h"
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

void Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray Read(const QTemporaryDir &dir, const QString &name) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// class:text of every window, depth first, children indented.
QStringList Outline(desktop::WindowTree &tree) {
    QStringList out;
    std::function<void(desktop::WindowHandle, int)> add = [&](desktop::WindowHandle w, int depth) {
        out << QString(depth, u' ') + tree.className(w) + u':' + tree.text(w);
        for (auto c : tree.children(w)) add(c, depth + 1);
    };
    for (auto w : tree.topLevelWindows()) add(w, 0);
    return out;
}

desktop::WindowHandle Find(desktop::WindowTree &tree, const QString &text) {
    for (auto top : tree.topLevelWindows()) {
        if (tree.text(top) == text) return top;
        for (auto d : desktop::Descendants(tree, top))
            if (tree.text(d) == text) return d;
    }
    return 0;
}

TEST(FixtureDesktop, WindowsComeInSectionOrderAndBrokenOnesAreLeftOut) {
    QTemporaryDir dir;
    Write(
        dir, QStringLiteral("windows.ini"),
        "[Window 2]\nClass=B\nText=two\n[Window 1]\nClass=A\nText=one\n[Window 1.2]\nClass=A2\nText=one.two\n"
        "[Window 1.1]\nClass=A1\nText=one.one\n[Window 1.1.1]\nClass=A11\n[Window 3]\nText=no class\n"
        "[Window 3.1]\nClass=C1\nText=parent ignored\n[Window 5.1]\nClass=X\nText=no parent\n"
        "[Window x]\nClass=Bad\n[Other]\nClass=Other\n");
    desktop::Desktop tree({}, dir.path(), std::nullopt);
    tree.refresh();
    EXPECT_EQ(Outline(tree),
              (QStringList{QStringLiteral("B:two"), QStringLiteral("A:one"), QStringLiteral(" A2:one.two"),
                           QStringLiteral(" A1:one.one"), QStringLiteral("  A11:")}));
}

TEST(FixtureDesktop, DocumentsFramesAndTheirLimits) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    Write(dir, QStringLiteral("windows.ini"),
          "[Window 1]\nClass=Browser\nText=b\n[Window 1.1]\nClass=Internet Explorer_Server\nText=page\n"
          "Document=page.html\nURL=http://radio.test/a/page.html\n"
          "[Window 2]\nClass=Browser\nText=titled\nDocument=page.html\nTitle=  Given  \n"
          "[Window 3]\nClass=Browser\nText=hung\nDocument=page.html\nHung=1\n"
          "[Window 4]\nClass=Browser\nText=outside\nDocument=../page.html\n"
          "[Window 5]\nClass=Browser\nText=self\nDocument=self.html\n"
          "[Window 6]\nClass=Browser\nText=big\nDocument=big.html\n"
          "[Window 7]\nClass=Browser\nText=frameset\nDocument=set.html\nURL=http://radio.test/\n");
    Write(dir, QStringLiteral("set.html"),
          "<frameset><frame name=top src=\"sub/a.html\"><frame name=bottom></frameset>");
    Write(dir, QStringLiteral("page.html"),
          "<title>\n  Radio \t Eins\n</title><body><iframe name=a src=\"sub/a.html\"></iframe>"
          "<iframe name=b src=\"http://x.test/b.html\"></iframe><iframe src=\"/etc/passwd\"></iframe>"
          "<iframe src=\"sub/../page.html\"></iframe><iframe "
          "src=\"missing.html\"></iframe><iframe></iframe></body>");
    Write(dir, QStringLiteral("sub/a.html"), "<body><b id=x>in a</b></body>");
    Write(dir, QStringLiteral("self.html"), "<body><iframe src=\"self.html\"></iframe></body>");
    Write(dir, QStringLiteral("big.html"), QByteArray(4 * 1024 * 1024 + 1, 'x'));
    desktop::Desktop tree({}, dir.path(), std::nullopt);
    tree.refresh();

    auto doc = tree.document(Find(tree, QStringLiteral("page")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->title(), QStringLiteral("Radio Eins"));
    EXPECT_EQ(doc->url(), QStringLiteral("http://radio.test/a/page.html"));
    ASSERT_EQ(doc->frames().size(), 6);
    EXPECT_EQ(doc->frame(0)->name, QStringLiteral("a"));
    EXPECT_EQ(doc->frame(0)->url, QStringLiteral("http://radio.test/a/sub/a.html"));
    ASSERT_NE(doc->frame(0)->document, nullptr);
    EXPECT_EQ(doc->frame(0)->document->innerText(doc->frame(0)->document->body()), QStringLiteral("in a"));
    for (int i = 1; i < 6; ++i) EXPECT_EQ(doc->frame(i)->document, nullptr) << "frame " << i;

    auto set = tree.document(Find(tree, QStringLiteral("frameset")));
    ASSERT_EQ(set->frames().size(), 2);
    EXPECT_EQ(set->frameByName(QStringLiteral("top"))->url, QStringLiteral("http://radio.test/sub/a.html"));
    EXPECT_NE(set->frameByName(QStringLiteral("top"))->document, nullptr);
    EXPECT_EQ(set->frameByName(QStringLiteral("bottom"))->document, nullptr);

    EXPECT_EQ(tree.document(Find(tree, QStringLiteral("titled")))->title(), QStringLiteral("Given"))
        << "blanks around INI values are trimmed";
    EXPECT_EQ(tree.document(Find(tree, QStringLiteral("hung"))), nullptr);
    EXPECT_EQ(tree.document(Find(tree, QStringLiteral("outside"))), nullptr);
    EXPECT_EQ(tree.document(Find(tree, QStringLiteral("big"))), nullptr);
    EXPECT_EQ(tree.document(Find(tree, QStringLiteral("b"))), nullptr);

    // A page that frames itself ends after eight levels.
    auto self = tree.document(Find(tree, QStringLiteral("self")));
    int depth = 0;
    for (auto d = self; d && !d->frames().isEmpty(); d = d->frame(0)->document) ++depth;
    EXPECT_EQ(depth, 9);

    // Read afresh: a page renamed over the old one is seen at the next refresh.
    Write(dir, QStringLiteral("new.html"), "<title>Changed</title>");
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("page.html"))));
    ASSERT_TRUE(
        QFile::rename(dir.filePath(QStringLiteral("new.html")), dir.filePath(QStringLiteral("page.html"))));
    tree.refresh();
    EXPECT_EQ(tree.document(Find(tree, QStringLiteral("page")))->title(), QStringLiteral("Changed"));
    Write(dir, QStringLiteral("sub/a.html"), "<body>changed frame</body>");
    tree.refresh();
    auto again = tree.document(Find(tree, QStringLiteral("frameset")));
    EXPECT_EQ(again->frame(0)->document->innerText(again->frame(0)->document->body()),
              QStringLiteral("changed frame"))
        << "a changed frame file is read again";
}

// Files are not read again while their time stamps stay; a write must still be seen when
// it keeps the length, or when the writer puts the old modification time back.
TEST(FixtureDesktop, SettledFilesChangedInPlaceAreReadAgain) {
    QTemporaryDir dir;
    Write(dir, QStringLiteral("windows.ini"),
          "[Window 1]\nClass=B\nText=same length\n[Window 1.1]\nClass=Internet Explorer_Server\nText=a\n"
          "Document=a.html\n[Window 2]\nClass=B\nText=old time\n[Window 2.1]\nClass=Internet "
          "Explorer_Server\nText=b\nDocument=b.html\n");
    Write(dir, QStringLiteral("a.html"), "<body><iframe src=f.html></iframe></body>");
    Write(dir, QStringLiteral("f.html"), "<body>Song One</body>");
    Write(dir, QStringLiteral("b.html"), "<title>Radio One</title>");
    desktop::Desktop tree({}, dir.path(), std::nullopt);
    auto frameText = [&] {
        tree.refresh();
        const auto doc = tree.document(Find(tree, QStringLiteral("a")));
        if (!doc || !doc->frame(0) || !doc->frame(0)->document) return QString();
        return doc->frame(0)->document->innerText(doc->frame(0)->document->body());
    };
    auto title = [&] {
        tree.refresh();
        const auto doc = tree.document(Find(tree, QStringLiteral("b")));
        return doc ? doc->title() : QString();
    };
    EXPECT_EQ(frameText(), QStringLiteral("Song One"));
    EXPECT_EQ(title(), QStringLiteral("Radio One"));
    // Long enough for the files to count as settled.
    QThread::msleep(2500);
    EXPECT_EQ(frameText(), QStringLiteral("Song One"));
    EXPECT_EQ(title(), QStringLiteral("Radio One"));

    Write(dir, QStringLiteral("f.html"), "<body>Song Two</body>");
    EXPECT_EQ(frameText(), QStringLiteral("Song Two"));

    const QString b = dir.filePath(QStringLiteral("b.html"));
    const QDateTime modified = QFileInfo(b).lastModified();
    Write(dir, QStringLiteral("b.html"), "<title>Radio Two</title>");
    {
        QFile f(b);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(title(), QStringLiteral("Radio Two"));
}

TEST(FixtureDesktop, ActionsAreAppendedToTheLog) {
    QTemporaryDir dir;
    Write(dir, QStringLiteral("windows.ini"),
          "[Window 1]\nClass=B\n[Window 1.1]\nClass=Internet Explorer_Server\nDocument=p.html\n");
    Write(dir, QStringLiteral("p.html"),
          "<body><p>x</p><button id=play>Play</button><i>y</i><iframe src=f.html></iframe></body>");
    Write(dir, QStringLiteral("f.html"), "<body><iframe src=g.html></iframe></body>");
    Write(dir, QStringLiteral("g.html"), "<body><b>deep</b></body>");
    desktop::Desktop tree({}, dir.path(), std::nullopt);
    tree.refresh();
    auto doc = tree.document(tree.children(tree.topLevelWindows().at(0)).at(0));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->reload());
    EXPECT_TRUE(doc->click(doc->findByIdOrName(QStringLiteral("play"))[0]));
    EXPECT_TRUE(doc->click(doc->findByTagName(QStringLiteral("i"))[0]));
    auto deep = doc->frame(0)->document->frame(0)->document;
    EXPECT_TRUE(deep->reload());
    EXPECT_TRUE(deep->click(deep->findByTagName(QStringLiteral("b"))[0]));
    EXPECT_EQ(
        Read(dir, QStringLiteral("actions.log")),
        QByteArray(
            "reload\t1.1\t\nclick\t1.1\t\tplay\nclick\t1.1\t\t2\nreload\t1.1\t0,0\nclick\t1.1\t0,0\t0\n"));
}

TEST(MprisDocument, MetadataBecomesEscapedText) {
    desktop::MprisPlayer p;
    p.identity = QStringLiteral("Firefox");
    p.title = QStringLiteral("<script>alert(1)</script> & more");
    p.artists = {QStringLiteral("A"), QStringLiteral("B")};
    p.artUrl = QStringLiteral("https://img.test/a.jpg?x=1&y=\"2\"");
    auto doc = html::Document::parse(desktop::ToDocumentData(desktop::MprisDocument(p)));
    EXPECT_EQ(doc->title(), p.title);
    EXPECT_EQ(doc->innerText(doc->findByIdOrName(QStringLiteral("title"))[0]), p.title);
    EXPECT_EQ(doc->innerText(doc->findByIdOrName(QStringLiteral("artist"))[0]), QStringLiteral("A, B"));
    EXPECT_EQ(doc->attribute(doc->findByIdOrName(QStringLiteral("cover"))[0], QStringLiteral("src")),
              p.artUrl);
    EXPECT_TRUE(doc->findByTagName(QStringLiteral("script")).empty());
}

class BusDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!bus.start(&why)) GTEST_SKIP() << qPrintable(why);
    }
    void TearDown() override {
        for (auto &p : helpers) testsupport::StopHelper(*p);
    }
    QString start(const char *program, QStringList args) {
        helpers.push_back(std::make_unique<QProcess>());
        return testsupport::StartReadyHelper(*helpers.back(), QString::fromUtf8(program), args,
                                             bus.environment());
    }
    testsupport::PrivateBus bus;
    std::vector<std::unique_ptr<QProcess>> helpers;
};

TEST_F(BusDesktop, PeersAndPlayersAreWindowsPlayingFirst) {
    QTemporaryDir dir;
    Write(dir, QStringLiteral("page.html"), "<title>Station</title><body><b id=a>Peer page</b></body>");
    ASSERT_FALSE(
        start(SONVALE_TEST_PUBLISHER, {QStringLiteral("--name"), QStringLiteral("pellisto"),
                                       QStringLiteral("--text"), QStringLiteral("Pellisto"),
                                       QStringLiteral("--page"), dir.filePath(QStringLiteral("page.html")),
                                       QStringLiteral("--url"), QStringLiteral("http://radio.test/")})
            .isEmpty());
    ASSERT_FALSE(
        start(SONVALE_FAKE_MPRIS_PLAYER,
              {QStringLiteral("--name"), QStringLiteral("aaa"), QStringLiteral("--identity"),
               QStringLiteral("Stopped Player"), QStringLiteral("--status"), QStringLiteral("Stopped")})
            .isEmpty());
    ASSERT_FALSE(start(SONVALE_FAKE_MPRIS_PLAYER,
                       {QStringLiteral("--name"),     QStringLiteral("firefox.instance_1_2"),
                        QStringLiteral("--identity"), QStringLiteral("Mozilla Firefox"),
                        QStringLiteral("--status"),   QStringLiteral("Playing"),
                        QStringLiteral("--title"),    QStringLiteral("Junge"),
                        QStringLiteral("--artist"),   QStringLiteral("Die Ärzte|Farin"),
                        QStringLiteral("--album"),    QStringLiteral("Jazz"),
                        QStringLiteral("--art"),      QStringLiteral("https://img.test/c.jpg"),
                        QStringLiteral("--url"),      QStringLiteral("https://radio.test/live"),
                        QStringLiteral("--entry"),    QStringLiteral("firefox"),
                        QStringLiteral("--genre"),    QStringLiteral("Punk")})
                     .isEmpty());

    desktop::Desktop tree({}, QString(), bus.connect(QStringLiteral("desktop")));
    tree.refresh();
    EXPECT_EQ(Outline(tree),
              (QStringList{
                  QStringLiteral("SonvaleTestPlayer:Pellisto"), QStringLiteral(" Internet Explorer_Server:"),
                  QStringLiteral("SonvaleTestPlayer:hung"), QStringLiteral(" Internet Explorer_Server:"),
                  QStringLiteral("MPRIS:Mozilla Firefox"), QStringLiteral(" Internet Explorer_Server:"),
                  QStringLiteral("MPRIS:Stopped Player"), QStringLiteral(" Internet Explorer_Server:")}));
    const auto tops = tree.topLevelWindows();
    auto peerDoc = tree.document(tree.children(tops[0])[0]);
    ASSERT_NE(peerDoc, nullptr);
    EXPECT_EQ(peerDoc->title(), QString()) << "the peer gave no title";
    EXPECT_EQ(peerDoc->innerText(peerDoc->findByIdOrName(QStringLiteral("a"))[0]),
              QStringLiteral("Peer page"));
    EXPECT_EQ(tree.document(tree.children(tops[1])[0]), nullptr) << "a peer window that does not answer";

    auto player = tree.document(tree.children(tops[2])[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->url(), QStringLiteral("https://radio.test/live"));
    EXPECT_EQ(player->title(), QStringLiteral("Junge"));
    auto text = [&](const char *id) {
        return player->innerText(player->findByIdOrName(QString::fromLatin1(id))[0]);
    };
    EXPECT_EQ(text("artist"), QStringLiteral("Die Ärzte, Farin"));
    EXPECT_EQ(text("album"), QStringLiteral("Jazz"));
    EXPECT_EQ(text("genre"), QStringLiteral("Punk"));
    EXPECT_EQ(text("status"), QStringLiteral("Playing"));
    EXPECT_EQ(text("player"), QStringLiteral("Mozilla Firefox"));
    EXPECT_EQ(text("entry"), QStringLiteral("firefox"));
    EXPECT_EQ(player->resolvedUrl(player->findByIdOrName(QStringLiteral("cover"))[0], QStringLiteral("src")),
              QStringLiteral("https://img.test/c.jpg"));
    EXPECT_EQ(tree.document(tree.children(tops[3])[0])->url(), QString());
}

// Players may answer with any types: a value of another type than the interface's gives no
// text, an answer of another form gives no player, and the other players are read as always.
TEST_F(BusDesktop, PlayersAnsweringWithWrongTypesGiveNoTexts) {
    ASSERT_FALSE(start(SONVALE_FAKE_MPRIS_PLAYER,
                       {QStringLiteral("--name"), QStringLiteral("wrong"), QStringLiteral("--wrong-types")})
                     .isEmpty());
    ASSERT_FALSE(start(SONVALE_FAKE_MPRIS_PLAYER,
                       {QStringLiteral("--name"), QStringLiteral("texts"), QStringLiteral("--identity"),
                        QStringLiteral("Texts"), QStringLiteral("--status"), QStringLiteral("Playing"),
                        QStringLiteral("--text-dictionary")})
                     .isEmpty());
    ASSERT_FALSE(start(SONVALE_FAKE_MPRIS_PLAYER,
                       {QStringLiteral("--name"), QStringLiteral("zzz"), QStringLiteral("--identity"),
                        QStringLiteral("Good"), QStringLiteral("--status"), QStringLiteral("Paused"),
                        QStringLiteral("--title"), QStringLiteral("Song")})
                     .isEmpty());

    desktop::Desktop tree({}, QString(), bus.connect(QStringLiteral("desktop")));
    tree.refresh();
    EXPECT_EQ(Outline(tree),
              (QStringList{QStringLiteral("MPRIS:Good"), QStringLiteral(" Internet Explorer_Server:"),
                           QStringLiteral("MPRIS:"), QStringLiteral(" Internet Explorer_Server:")}));
    const auto tops = tree.topLevelWindows();
    ASSERT_EQ(tops.size(), 2);
    EXPECT_EQ(tree.document(tree.children(tops[0])[0])->title(), QStringLiteral("Song"));
    auto wrong = tree.document(tree.children(tops[1])[0]);
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->url(), QString());
    EXPECT_EQ(wrong->title(), QString());
    for (const char *id : {"title", "artist", "album", "genre", "status", "player", "entry"})
        EXPECT_EQ(wrong->innerText(wrong->findByIdOrName(QString::fromLatin1(id))[0]), QString()) << id;
    EXPECT_EQ(wrong->attribute(wrong->findByIdOrName(QStringLiteral("cover"))[0], QStringLiteral("src")),
              QString());
}

// A peer or player too busy to answer in time (stopped here, as a loaded machine leaves it
// unscheduled) is still on the desktop with what it showed last; once it has left the bus it
// is gone.
TEST_F(BusDesktop, PeersAndPlayersTooBusyToAnswerKeepWhatTheyShowedUntilTheyLeave) {
    QTemporaryDir dir;
    Write(dir, QStringLiteral("page.html"), "<title>Station</title><body><b id=a>Peer page</b></body>");
    ASSERT_FALSE(
        start(SONVALE_TEST_PUBLISHER, {QStringLiteral("--name"), QStringLiteral("pellisto"),
                                       QStringLiteral("--text"), QStringLiteral("Pellisto"),
                                       QStringLiteral("--page"), dir.filePath(QStringLiteral("page.html"))})
            .isEmpty());
    ASSERT_FALSE(start(SONVALE_FAKE_MPRIS_PLAYER,
                       {QStringLiteral("--name"), QStringLiteral("busy"), QStringLiteral("--identity"),
                        QStringLiteral("Busy Player"), QStringLiteral("--status"), QStringLiteral("Playing"),
                        QStringLiteral("--title"), QStringLiteral("Junge")})
                     .isEmpty());
    const QStringList shown = {QStringLiteral("SonvaleTestPlayer:Pellisto"), QStringLiteral(" Internet Explorer_Server:"),
                               QStringLiteral("SonvaleTestPlayer:hung"),     QStringLiteral(" Internet Explorer_Server:"),
                               QStringLiteral("MPRIS:Busy Player"),          QStringLiteral(" Internet Explorer_Server:")};
    desktop::Desktop tree({}, QString(), bus.connect(QStringLiteral("desktop")));
    auto expectShown = [&](const char *when) {
        SCOPED_TRACE(when);
        tree.refresh();
        ASSERT_EQ(Outline(tree), shown);
        const auto tops = tree.topLevelWindows();
        const auto page = tree.document(tree.children(tops[0])[0]);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->innerText(page->findByIdOrName(QStringLiteral("a"))[0]), QStringLiteral("Peer page"));
        EXPECT_EQ(tree.document(tree.children(tops[1])[0]), nullptr) << "it never answered";
        const auto player = tree.document(tree.children(tops[2])[0]);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->title(), QStringLiteral("Junge"));
    };
    expectShown("answering");
    for (auto &helper : helpers) ::kill(pid_t(helper->processId()), SIGSTOP);
    expectShown("too busy to answer");
    expectShown("still too busy");
    for (auto &helper : helpers) ::kill(pid_t(helper->processId()), SIGCONT);
    for (auto &helper : helpers) testsupport::StopHelper(*helper);
    const desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    QDBusConnection watcher = bus.connect(QStringLiteral("watcher"));
    for (int i = 0; i < 100 && (!reader.peers().isEmpty() ||
                                watcher.interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.busy")));
         ++i)
        QThread::msleep(100);
    tree.refresh();
    EXPECT_EQ(Outline(tree), QStringList()) << "both have left the bus";
}

// A peer and a player that always answer later than a poll waits show what they answered on
// a later poll, and what they show changes only forward: a late answer never stands in for a
// newer one.
TEST_F(BusDesktop, PeersAndPlayersSlowerThanAPollShowTheirAnswersOnTheNextPolls) {
    QTemporaryDir dir;
    auto show = [&](const char *title) {
        Write(dir, QStringLiteral("page.html"), QByteArray("<body><b id=a>") + title + "</b></body>");
        Write(dir, QStringLiteral("player.state"), QByteArray("title=") + title + "\n");
    };
    show("One");
    const QString delay = QString::number(3 * desktop::kReplyTimeoutMs);
    ASSERT_FALSE(start(SONVALE_TEST_PUBLISHER,
                       {QStringLiteral("--name"), QStringLiteral("pellisto"), QStringLiteral("--text"),
                        QStringLiteral("Pellisto"), QStringLiteral("--page"), dir.filePath(QStringLiteral("page.html")),
                        QStringLiteral("--delay"), delay})
                     .isEmpty());
    ASSERT_FALSE(start(SONVALE_FAKE_MPRIS_PLAYER,
                       {QStringLiteral("--name"), QStringLiteral("slow"), QStringLiteral("--identity"),
                        QStringLiteral("Slow Player"), QStringLiteral("--status"), QStringLiteral("Playing"),
                        QStringLiteral("--state"), dir.filePath(QStringLiteral("player.state")),
                        QStringLiteral("--delay"), delay})
                     .isEmpty());
    desktop::Desktop tree({}, QString(), bus.connect(QStringLiteral("desktop")));
    // What the page and the player show at this poll; "-" for nothing.
    auto poll = [&] {
        tree.refresh();
        QString page = QStringLiteral("-"), player = QStringLiteral("-");
        for (auto top : tree.topLevelWindows()) {
            const auto doc = tree.document(tree.children(top)[0]);
            if (!doc) continue;
            if (tree.text(top) == QLatin1String("Pellisto")) {
                const auto b = doc->findByIdOrName(QStringLiteral("a"));
                if (!b.empty()) page = doc->innerText(b[0]);
            } else if (tree.text(top) == QLatin1String("Slow Player")) {
                player = doc->title();
            }
        }
        return page + u'/' + player;
    };
    QStringList seen;
    auto pollUntil = [&](const QString &wanted) {
        for (int i = 0; i < 100 && (seen.isEmpty() || seen.last() != wanted); ++i) {
            seen << poll();
            QThread::msleep(desktop::kReplyTimeoutMs);
        }
        ASSERT_EQ(seen.last(), wanted) << seen.join(u' ').toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(pollUntil(QStringLiteral("One/One")));
    show("Two");
    ASSERT_NO_FATAL_FAILURE(pollUntil(QStringLiteral("Two/Two")));
    for (int i = 0; i < 10; ++i) seen << poll();
    const QString polls = seen.join(u' ');
    for (int side : {0, 1}) {
        bool two = false;
        for (const QString &p : seen) {
            const QString shown = p.section(u'/', side, side);
            EXPECT_TRUE(!two || shown == QLatin1String("Two")) << "after Two came " << shown.toStdString()
                                                               << ": " << polls.toStdString();
            two = two || shown == QLatin1String("Two");
        }
    }
    EXPECT_TRUE(polls.endsWith(QStringLiteral("Two/Two"))) << polls.toStdString();
}

TEST(BusDesktopAbsent, NoBusMeansNoOutsideWindows) {
    desktop::Desktop tree({}, QString(), std::nullopt);
    tree.refresh();
    EXPECT_TRUE(tree.topLevelWindows().isEmpty());
}

} // namespace
