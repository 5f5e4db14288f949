// Document snapshots and the script objects the definitions use.
#include "platform/html/nesting.h"
#include "platform/html/script_objects.h"
#include "platform/script/script_control.h"
#include "tests/support/qstring_printer.h"
#include <gtest/gtest.h>

namespace {

class RecordingActions : public html::DocumentActions {
public:
    bool reload(const QString &framePath) override {
        log << QStringLiteral("reload ") + framePath;
        return true;
    }
    bool click(const QString &framePath, const QString &element) override {
        log << QStringLiteral("click %1 %2").arg(framePath, element);
        return true;
    }
    QStringList log;
};

const char *kPage = R"(<!DOCTYPE html><html><head><title>
   Radio    Eins </title><script>var x = "<b>no</b>";</script></head>
<body><div id="np" class="now"><span title="Die Ärzte">DIE ÄRZTE</span> - <em>Junge</em></div>
<p>Line one<br>Line two</p><ul><li>a</li><li>b</li></ul>
<a id="more" href="/songs?id=1">more</a><img src="img/c.png" name="pic"><custom-tag id="c">x</custom-tag>
<iframe name="info" src="info.html"></iframe><iframe name="ads"></iframe></body></html>)";

std::shared_ptr<html::Document> Page(std::shared_ptr<html::DocumentActions> actions = nullptr) {
    html::DocumentData data{
        QStringLiteral("http://radio.test/player/index.html"),
        std::nullopt,
        QString::fromUtf8(kPage),
        {{QStringLiteral("0"), QStringLiteral("info"), QStringLiteral("http://radio.test/player/info.html"),
          QStringLiteral("<body><b id=\"artist\">Ärzte</b><iframe></iframe></body>"), true},
         {QStringLiteral("0,0"), QString(), QString(), QStringLiteral("<body>inner</body>"), true},
         {QStringLiteral("1"), QStringLiteral("ads"), QStringLiteral("http://ads.test/"), QString(), false}}};
    return html::Document::parse(data, std::move(actions));
}

TEST(HtmlDocument, LookupByIdOrNameKeepsDocumentOrderAndStaysUnderItsElement) {
    auto doc = html::Document::parseOnce(
        QStringLiteral("http://radio.test/"),
        QStringLiteral(
            "<html><head><meta name=\"x\"></head><body><div id=\"box\"><p id=\"x\" name=\"x\">1</p>"
            "<p name=\"x\">2</p></div><p id=\"X\">3</p><form name=\"x\" id=\"y\"></form></body></html>"));
    const int body = doc->body();
    const int box = doc->findByIdOrName(QStringLiteral("box")).at(0);
    const auto texts = [&](const std::vector<int> &found) {
        QStringList out;
        for (int e : found) out << doc->tagName(e) + doc->innerText(e);
        return out;
    };
    EXPECT_EQ(texts(doc->findByIdOrName(QStringLiteral("x"))),
              (QStringList{QStringLiteral("META"), QStringLiteral("P1"), QStringLiteral("P2"),
                           QStringLiteral("FORM")}))
        << "each element once, in document order, the head too";
    EXPECT_EQ(texts(doc->findByIdOrName(QStringLiteral("x"), body)),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("FORM")}));
    EXPECT_EQ(texts(doc->findByIdOrName(QStringLiteral("x"), box)),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    EXPECT_EQ(texts(doc->findByIdOrName(QStringLiteral("X"), box)), QStringList())
        << "letters compared exactly";
    EXPECT_EQ(texts(doc->findByIdOrName(QStringLiteral("y"), body)), QStringList{QStringLiteral("FORM")});
    EXPECT_TRUE(doc->findByIdOrName(QStringLiteral("box"), box).empty()) << "not the element itself";
}

// U+FEFF is no blank in an id: as in a browser, an id that starts with one is found only when
// asked with it, and reads back with it.
TEST(HtmlDocument, AnIdStartingWithU_FEFFIsFoundOnlyWithIt) {
    auto doc = html::Document::parseOnce(
        QStringLiteral("http://radio.test/"),
        QStringLiteral("<html><body><p id=\"\uFEFFnp\">1</p><p id=\"np\">2</p><p name=\"\uFEFF\uFEFFx\">3</p>"
                       "</body></html>"));
    const auto texts = [&](const QString &key) {
        QStringList out;
        for (int e : doc->findByIdOrName(key)) out << doc->innerText(e);
        return out;
    };
    EXPECT_EQ(texts(QStringLiteral("\uFEFFnp")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(texts(QStringLiteral("np")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(texts(QStringLiteral("\uFEFF\uFEFFx")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(texts(QStringLiteral("x")), QStringList());
    const int first = doc->findByIdOrName(QStringLiteral("\uFEFFnp")).at(0);
    EXPECT_EQ(doc->id(first), QStringLiteral("\uFEFFnp"));

    script::ScriptControl sc;
    ASSERT_TRUE(sc.addObject(QStringLiteral("Doc"), html::DocumentObject(doc), true));
    const auto v = sc.eval(QStringLiteral("getElementById(ChrW(&HFEFF) & \"np\").innerText"));
    ASSERT_TRUE(v.has_value()) << qPrintable(sc.error().description);
    EXPECT_EQ(v->toText(), QStringLiteral("1"));
}

TEST(HtmlDocument, SnapshotReadsTitleTextsAddressesAndFrames) {
    auto doc = Page();
    EXPECT_EQ(doc->title(), QStringLiteral("Radio Eins"));
    ASSERT_GE(doc->body(), 0);
    const auto np = doc->findByIdOrName(QStringLiteral("np"));
    ASSERT_EQ(np.size(), 1u);
    EXPECT_EQ(doc->tagName(np[0]), QStringLiteral("DIV"));
    EXPECT_EQ(doc->innerText(np[0]), QStringLiteral("DIE ÄRZTE - Junge"));
    EXPECT_EQ(doc->innerHTML(np[0]),
              QStringLiteral("<span title=\"Die Ärzte\">DIE ÄRZTE</span> - <em>Junge</em>"));
    const auto p = doc->findByTagName(QStringLiteral("p"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(doc->innerText(p[0]), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(doc->innerText(doc->findByTagName(QStringLiteral("ul"))[0]), QStringLiteral("a\nb"));
    EXPECT_EQ(doc->resolvedUrl(doc->findByIdOrName(QStringLiteral("more"))[0], QStringLiteral("href")),
              QStringLiteral("http://radio.test/songs?id=1"));
    EXPECT_EQ(doc->resolvedUrl(doc->findByIdOrName(QStringLiteral("pic"))[0], QStringLiteral("src")),
              QStringLiteral("http://radio.test/player/img/c.png"));
    EXPECT_EQ(doc->tagName(doc->findByIdOrName(QStringLiteral("c"))[0]), QStringLiteral("CUSTOM-TAG"));
    ASSERT_EQ(doc->frames().size(), 2);
    EXPECT_EQ(doc->frameByName(QStringLiteral("info"))->document->frames().size(), 1);
    EXPECT_EQ(doc->frame(1)->document, nullptr) << "a frame of another origin";
    EXPECT_EQ(doc->frame(2), nullptr);
    // The whole document, head included, numbers its elements; the body's run follows it.
    EXPECT_LT(doc->body(), np[0]);
    EXPECT_LE(doc->subtreeEnd(doc->body()), doc->elementCount());
}

TEST(HtmlDocument, TitleGivenByTheWindowWins) {
    html::DocumentData data{
        QString(), QStringLiteral("From the window"), QStringLiteral("<title>Page</title>"), {}};
    EXPECT_EQ(html::Document::parse(data)->title(), QStringLiteral("From the window"));
}

TEST(HtmlDocument, BaseElementResolvesAddresses) {
    html::DocumentData data{QStringLiteral("http://a.test/x/"),
                            std::nullopt,
                            QStringLiteral("<base href=\"http://cdn.test/i/\"><img id=i src=\" c d.jpg \">"),
                            {}};
    auto doc = html::Document::parse(data);
    EXPECT_EQ(doc->resolvedUrl(doc->findByIdOrName(QStringLiteral("i"))[0], QStringLiteral("src")),
              QStringLiteral("http://cdn.test/i/c%20d.jpg"));
}

TEST(HtmlDocument, InnerSourceIsTheContentWithTheParsersLineEnds) {
    const struct {
        const char *html, *source;
    } cases[] = {
        {"<script id=s type=\"text/plain\">a\r\nb\rc &amp; <b>\r</script>", "a\nb\nc &amp; <b>\n"},
        {"<div id=s>x<br>\r\n<i>y</i></div>", "x<br>\n<i>y</i>"},
        {"<div id=s><b>x</b>", "<b>x</b>"}, // no end tag: up to the end of its content
        {"<script id=s>a\r\nb", "a\nb"},    // cut off inside the raw text
        {"<p id=s></p>", ""},
    };
    for (const auto &c : cases) {
        const auto doc = html::Document::parseOnce(QString(), QString::fromUtf8(c.html));
        const auto s = doc->findByIdOrName(QStringLiteral("s"));
        ASSERT_EQ(s.size(), 1u) << c.html;
        EXPECT_EQ(doc->innerSource(s[0]), QString::fromUtf8(c.source)) << c.html;
    }
    // innerHTML keeps the page's own line ends.
    const auto doc = html::Document::parseOnce(QString(), QStringLiteral("<pre id=s>a\r\nb</pre>"));
    EXPECT_EQ(doc->innerHTML(doc->findByIdOrName(QStringLiteral("s"))[0]), QStringLiteral("a\r\nb"));
}

TEST(HtmlDocument, ADocumentReadOnceKeepsItsAddressAndReadsNoFrames) {
    const auto doc =
        html::Document::parseOnce(QStringLiteral("https://a.test/x/answer.php"),
                                  QStringLiteral("<title> Answer </title><a id=a href=\"get.htm\">"
                                                 "</a><iframe src=\"f.html\"></iframe>"));
    EXPECT_EQ(doc->title(), QStringLiteral("Answer"));
    EXPECT_TRUE(doc->frames().isEmpty());
    EXPECT_EQ(doc->resolvedUrl(doc->findByIdOrName(QStringLiteral("a"))[0], QStringLiteral("href")),
              QStringLiteral("https://a.test/x/get.htm"));
}

// A page whose elements nest deeper than browsers nest them is read up to where it goes too
// deep; elements that close by themselves, empty ones, comments and script text never count,
// however many there are.
TEST(HtmlDocument, MarkupIsReadOnlyAsFarAsItNestsNoDeeperThanABrowsersLimit) {
    struct Case {
        const char *name;
        QByteArray markup;
        bool whole; // the element after the long run is read
    };
    auto repeated = [](const char *s, int n) { return QByteArray(s).repeated(n); };
    const Case cases[] = {
        {"nested divs", repeated("<div class=x>", 200000) + repeated("</div>", 200000), false},
        {"just deep enough", repeated("<div>", html::kMaxNesting) + repeated("</div>", html::kMaxNesting),
         true},
        {"one deeper", repeated("<div>", html::kMaxNesting + 1) + repeated("</div>", html::kMaxNesting + 1),
         false},
        {"closed spans", repeated("<span>a</span>", 100000), true},
        {"paragraphs and items", repeated("<p>a<li>b<td>c<tr>", 50000), true},
        {"empty elements", repeated("<br><img src=x><input>", 50000), true},
        {"self-closing", repeated("<svg/>", 50000), true},
        {"tags in comments and scripts",
         repeated("<!-- <div> -->", 20000) + "<script>" + repeated("<div>", 20000) + "</script>", true},
        {"a quoted >", repeated("<div title='>'></div>", 20000), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray page =
            "<title>T</title><body><b id=first>First</b>" + c.markup + "<b id=last>Last</b></body>";
        const auto doc = html::Document::parseWithFrames(QStringLiteral("http://radio.test/"), std::nullopt,
                                                         page, [](const QString &) { return std::nullopt; });
        EXPECT_EQ(doc->title(), QStringLiteral("T"));
        ASSERT_EQ(doc->findByIdOrName(QStringLiteral("first")).size(), 1u);
        EXPECT_EQ(doc->innerText(doc->findByIdOrName(QStringLiteral("first"))[0]), QStringLiteral("First"));
        EXPECT_EQ(doc->findByIdOrName(QStringLiteral("last")).size(), c.whole ? 1u : 0u);
    }
}

// Files come as bytes and are parsed without a detour through QString: bytes that are not
// UTF-8 must read as they do through it, and a frame file must be read again when it changes
// while the page around it does not.
TEST(HtmlDocument, PagesGivenAsBytesReadAsTheirTextDoes) {
    const QByteArray page = "<title>Caf\xE9 \xC3\xA4</title><body><p id=p title=\"t\xFF\">x\xC3\x28y</p>"
                            "<iframe name=f src=f.html></iframe></body>";
    QByteArray frame = "<body><b id=s>Song \xE2\x82</b></body>";
    const html::FrameBytesLoader bytes = [&](const QString &) { return std::optional<QByteArray>(frame); };
    const html::FrameLoader text = [&](const QString &) {
        return std::optional<QString>(QString::fromUtf8(frame));
    };
    const QString url = QStringLiteral("http://radio.test/");
    const auto fromBytes = html::Document::parseWithFrames(url, std::nullopt, page, bytes);
    const auto fromText = html::Document::parseWithFrames(url, std::nullopt, QString::fromUtf8(page), text);
    EXPECT_EQ(fromBytes->title(), fromText->title());
    const int p = fromBytes->findByIdOrName(QStringLiteral("p")).at(0);
    EXPECT_EQ(fromBytes->innerText(p), fromText->innerText(p));
    EXPECT_EQ(fromBytes->innerHTML(p), fromText->innerHTML(p));
    EXPECT_EQ(fromBytes->attribute(p, QStringLiteral("title")),
              fromText->attribute(p, QStringLiteral("title")));
    const auto &fb = fromBytes->frame(0)->document, &ft = fromText->frame(0)->document;
    ASSERT_TRUE(fb && ft);
    EXPECT_EQ(fb->innerText(fb->body()), ft->innerText(ft->body()));

    frame = "<body><b id=s>Song Two</b></body>";
    const auto again = html::Document::parseWithFrames(url, std::nullopt, page, bytes);
    EXPECT_EQ(again->frame(0)->document->innerText(again->frame(0)->document->body()),
              QStringLiteral("Song Two"));
    EXPECT_EQ(again->title(), fromText->title());
}

TEST(HtmlScriptObjects, DefinitionsReadTheDocumentThroughDoc) {
    auto actions = std::make_shared<RecordingActions>();
    script::ScriptControl sc;
    ASSERT_TRUE(sc.addObject(QStringLiteral("Doc"), html::DocumentObject(Page(actions)), true));
    const struct {
        const char *expr;
        QString value;
    } cases[] = {
        {"title", QStringLiteral("Radio Eins")},
        {"Doc.URL", QStringLiteral("http://radio.test/player/index.html")},
        {"location.href", QStringLiteral("http://radio.test/player/index.html")},
        {"getElementById(\"np\").all(0).title", QStringLiteral("Die Ärzte")},
        {"getElementById(\"np\").all.item(1).innerText", QStringLiteral("Junge")},
        {"body.all(\"more\").href", QStringLiteral("http://radio.test/songs?id=1")},
        {"all(\"pic\").src", QStringLiteral("http://radio.test/player/img/c.png")},
        {"all(\"np\").className", QStringLiteral("now")},
        {"getElementsByTagName(\"li\").length", QStringLiteral("2")},
        {"getElementsByTagName(\"LI\")(1).innerText", QStringLiteral("b")},
        {"frames.length", QStringLiteral("2")},
        {"frames(\"info\").document.getElementById(\"artist\").innerText", QStringLiteral("Ärzte")},
        {"frames(0).document.frames(0).document.body.innerText", QStringLiteral("inner")},
        {"frames(1).name", QStringLiteral("ads")},
        {"IsNull(all(\"nothing\"))", QStringLiteral("True")},
        {"IsNull(all(\"np\").getAttribute(\"nothing\"))", QStringLiteral("True")},
        {"all(\"np\").tagName", QStringLiteral("DIV")},
        {"TypeName(getElementById(\"none\"))", QStringLiteral("Nothing")},
    };
    for (const auto &c : cases) {
        const auto v = sc.eval(QString::fromUtf8(c.expr));
        ASSERT_TRUE(v.has_value()) << c.expr << ": " << qPrintable(sc.error().description);
        EXPECT_EQ(v->toText(), c.value) << c.expr;
    }

    EXPECT_FALSE(sc.eval(QStringLiteral("frames(1).document.title"))) << "another origin";
    EXPECT_FALSE(sc.executeStatement(QStringLiteral("Doc.title = \"x\""))) << "read-only";
    EXPECT_FALSE(sc.executeStatement(QStringLiteral("Set Doc.body = Nothing")));
    // A collection has no plain value: reading one as text is a type mismatch, not a crash.
    EXPECT_FALSE(sc.eval(QStringLiteral("all & \"\"")));
    EXPECT_EQ(sc.error().number, 13) << qPrintable(sc.error().description);

    ASSERT_TRUE(sc.eval(QStringLiteral("location.reload()")).has_value());
    ASSERT_TRUE(sc.executeStatement(QStringLiteral("frames(0).document.location.reload")));
    ASSERT_TRUE(sc.executeStatement(QStringLiteral("all(\"more\").click")));
    ASSERT_TRUE(sc.executeStatement(QStringLiteral("frames(0).document.body.all(0).click()")));
    ASSERT_TRUE(sc.executeStatement(QStringLiteral("getElementsByTagName(\"li\")(0).click")));
    const int liIndex = [&] {
        auto doc = Page();
        return doc->findByTagName(QStringLiteral("li"))[0] - doc->body() - 1;
    }();
    EXPECT_EQ(actions->log, (QStringList{QStringLiteral("reload "), QStringLiteral("reload 0"),
                                         QStringLiteral("click  more"), QStringLiteral("click 0 artist"),
                                         QStringLiteral("click  %1").arg(liIndex)}));
}

TEST(HtmlScriptObjects, ForEachVisitsElementsAndFrames) {
    script::ScriptControl sc;
    ASSERT_TRUE(sc.addObject(QStringLiteral("Doc"), html::DocumentObject(Page()), true));
    ASSERT_TRUE(sc.addCode(
        QStringLiteral("Function Names()\n Dim e, s\n For Each e In getElementsByTagName(\"li\")\n"
                       "  s = s & e.innerText\n Next\n For Each e In frames\n  s = s & \"|\" & e.name\n"
                       " Next\n Names = s\nEnd Function\n")));
    const auto v = sc.run(QStringLiteral("Names"));
    ASSERT_TRUE(v.has_value()) << qPrintable(sc.error().description);
    EXPECT_EQ(v->toText(), QStringLiteral("ab|info|ads"));
}

} // namespace
