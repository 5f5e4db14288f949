// The web-page provider on small fixture desktops: which definition matches, and what each
// field reads.
#include "framework/app_globals.h"
#include "platform/desktop/desktop.h"
#include "recorder/providers/provider_msie.h"
#include "recorder/providers/tests/fixture_folder.h"
#include "recorder/providers/tests/recording_host.h"
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace providers;
using providers::testing::FixtureFolder;
using providers::testing::ProviderWorld;

namespace {

const QByteArray kWindows = R"([Window 1]
Class=Notepad
Text=Radio Eins - Player
[Window 2]
Class=MozillaWindowClass
Text=Radio Eins - Player
[Window 2.1]
Class=Internet Explorer_Server
Document=decoy.html
URL=http://decoy.test/
[Window 2.2]
Class=Internet Explorer_Server
Document=station.html
URL=http://radio.test/player/
[Window 3]
Class=Chat
Text=talk to me
[Window 3.1]
Class=Edit
Text=chat input
)";

const QByteArray kStation =
    R"(<html><head><title>  Radio   Eins  </title><base href="http://cdn.radio.test/img/"></head>
<body><h1 id="station" title="Radio Eins Berlin">RADIO EINS</h1>
<p id="slogan">  Nur für Erwachsene  </p>
<div name="dup">a</div><div name="dup">b</div>
<span id="now">Jetzt: Ärzte - Junge</span>
<img id="cover" src="covers/junge%20a.jpg">
<iframe name="info" src="info.html"></iframe>
<iframe name="other" src="http://elsewhere.test/x.html"></iframe>
</body></html>)";

const QByteArray kInfo = R"(<html><body><b id="artist">Die &amp;Auml;rzte</b><i id="title" title="">Junge</i>
<u id="album">Jazz ist anders</u><iframe src="deep.html" name="deep"></iframe></body></html>)";

const QByteArray kDeep = "<body><span>zero</span><span>one</span><span>two</span><span>three</span></body>";

class ProviderMsie : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write(QStringLiteral("windows.ini"), kWindows);
        dir.write(QStringLiteral("decoy.html"), "<title>Radio Eins</title><body>decoy</body>");
        dir.write(QStringLiteral("station.html"), kStation);
        dir.write(QStringLiteral("info.html"), kInfo);
        dir.write(QStringLiteral("deep.html"), kDeep);
    }
    void definitions(const QByteArray &ini) { dir.write(QStringLiteral("MSIE.ini"), ini); }
    std::unique_ptr<clsProviderMSIE> provider() {
        return std::make_unique<clsProviderMSIE>(
            w.ctx, WebPageEnvironment{desktop, dir.file(QStringLiteral("MSIE.ini"))});
    }

    FixtureFolder dir;
    desktop::Desktop desktop{{}, dir.path(), std::nullopt};
    ProviderWorld w;
};

TEST_F(ProviderMsie, DetectionPicksTheFirstMatchingDefinitionDocumentsFirst) {
    const struct {
        const char *name;
        QByteArray ini;
        QString source; // expected SourceName after the constructor ("" = unchanged)
    } cases[] = {
        {"document definition",
         "[- A]\nName=Eins\nWindow&Doc=MozillaWindowClass;Radio*;Radio Eins;http://radio.test/*\n",
         QStringLiteral("Eins")},
        {"any class and title", "[- A]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\n",
         QStringLiteral("Eins")},
        {"the decoy's address", "[- A]\nName=Decoy\nWindow&Doc=;;Radio Eins;http://decoy.test/\n",
         QStringLiteral("Decoy")},
        {"wrong class", "[- A]\nName=Eins\nWindow&Doc=Notepad;Radio*;Radio Eins;*\n", QString()},
        {"empty DocURL needs an empty address", "[- A]\nName=Eins\nWindow&Doc=;;Radio Eins;\n", QString()},
        {"letters compared exactly", "[- A]\nName=Eins\nWindow&Doc=;;radio Eins;*radio.test*\n", QString()},
        {"first in file wins",
         "[- A]\nName=First\nWindow&Doc=;;Radio*;*radio.test*\n[- B]\nName=Second\nWindow&Doc=;;Radio "
         "Eins;*\n",
         QStringLiteral("First")},
        {"documents before windows",
         "[- W]\nName=Window\nWindow&Doc=Notepad;Radio*\n[- D]\nName=Doc\nWindow&Doc=;;Radio "
         "Eins;*radio.test*\n",
         QStringLiteral("Doc")},
        {"two parts make a window definition", "[- W]\nName=Chat\nWindow&Doc=Ed*;chat input\n",
         QStringLiteral("Chat")},
        {"window title must match whole", "[- W]\nName=Chat\nWindow&Doc=Edit;chat\n", QString()},
        {"empty window title matches only empty text",
         "[- W]\nName=Server\nWindow&Doc=Internet Explorer_Server;\n", QStringLiteral("Server")},
        {"malformed pattern fails all",
         "[- A]\nName=Bad\nWindow&Doc=;;[Radio;*\n[- B]\nName=Eins\nWindow&Doc=;;Radio Eins;*\n", QString()},
        {"other sections are ignored",
         "[Radio]\nName=Eins\nWindow&Doc=;;Radio Eins;*\n[-A]\nName=NoBlank\nWindow&Doc=;;Radio Eins;*\n",
         QString()},
        {"digits wildcard", "[- A]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\n",
         QStringLiteral("Eins")},
    };
    for (const auto &c : cases) {
        w.media.SourceName = QStringLiteral("before");
        definitions(c.ini);
        auto p = provider();
        EXPECT_EQ(w.media.SourceName, c.source.isEmpty() ? QStringLiteral("before") : c.source) << c.name;
        p->GetStationData();
        EXPECT_EQ(w.media.SourceName, c.source) << c.name << " (poll)";
    }
}

TEST_F(ProviderMsie, HungWindowsAndLongTitlesAreSearchedAsTheSystemWould) {
    const QString longTitle = QString(300, u'x');
    dir.write(QStringLiteral("windows.ini"),
              "[Window 1]\nClass=Browser\nText=" + longTitle.toUtf8() +
                  "\n[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                  "URL=http://radio.test/\nHung=1\n[Window 2]\nClass=Browser\nText=Two\n"
                  "[Window 2.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                  "URL=http://radio.test/\n[Window 4.1]\nClass=Orphan\nText=orphan\n");
    definitions("[- Long]\nName=Long\nWindow&Doc=Browser;" + QString(255, u'x').toUtf8() +
                "\n[- Doc]\nName=Doc\nWindow&Doc=Browser;*;Radio Eins;http://radio.test/\n"
                "[- Orphan]\nName=Orphan\nWindow&Doc=Orphan;orphan\n");
    auto p = provider();
    EXPECT_EQ(w.media.SourceName, QStringLiteral("Doc")) << "the hung window gives no document";
    dir.write(QStringLiteral("MSIE.ini"),
              "[- Long]\nName=Long\nWindow&Doc=Browser;" + QString(255, u'x').toUtf8() + "\n");
    auto q = provider();
    EXPECT_EQ(w.media.SourceName, QStringLiteral("Long")) << "the first 255 characters of a title";
    dir.write(QStringLiteral("MSIE.ini"), "[- Orphan]\nName=Orphan\nWindow&Doc=Orphan;orphan\n");
    w.media.SourceName.clear();
    auto r = provider();
    EXPECT_EQ(w.media.SourceName, QString()) << "a window whose parent is missing is not there";
}

struct FieldCase {
    const char *name;
    QByteArray rule; // Source;Selector;Pattern of the Artist key
    QString value;
};

TEST_F(ProviderMsie, FieldsComeFromFramesElementsTitlesScriptsAndPatterns) {
    const FieldCase cases[] = {
        {"frame by index, element by id", "0;artist", QStringLiteral("Die \u00C4rzte")},
        {"frame by name", "info;artist", QStringLiteral("Die \u00C4rzte")},
        {"empty title attribute gives inner text", "info;title", QStringLiteral("Junge")},
        {"nested frames", "0,deep;1", QStringLiteral("one")},
        {"nested by index", "0,0;3", QStringLiteral("three")},
        {"index halves to even (1.5)", "0,0;1.5", QStringLiteral("two")},
        {"index halves to even (2.5)", "0,0;2.5", QStringLiteral("two")},
        {"index past the end", "0,0;9", QString()},
        {"top body: title attribute before text", "-4;station", QStringLiteral("Radio Eins Berlin")},
        {"top body: blanks trimmed", "-4;slogan", QStringLiteral("Nur f\u00FCr Erwachsene")},
        {"ambiguous name", "-4;dup", QString()},
        {"missing element", "-4;nothing", QString()},
        {"document title", "-1", QStringLiteral("Radio Eins")},
        {"script with Doc", "-2;Doc.getElementById(\"now\").innerText & \"!\"",
         QStringLiteral("Jetzt: \u00C4rzte - Junge!")},
        {"script with members global", "-2;frames(\"info\").document.all(\"album\").innerText",
         QStringLiteral("Jazz ist anders")},
        {"pattern group", "-4;now;Jetzt: (.*) - ", QStringLiteral("\u00C4rzte")},
        {"first non-empty group", "-4;now;(x?)Jetzt: (\\S+)", QStringLiteral("\u00C4rzte")},
        {"a group of blanks is not empty", "-4;now;Jetzt:( *)(\\S+)", QString()},
        {"pattern without group", "-4;now;Jetzt", QString()},
        {"pattern without match", "-4;now;(Later)", QString()},
        {"source -5", "-5;now", QString()},
        {"source -1.5", "-1.5;now", QString()},
        {"window title on a document match", "-3", QString()},
        {"empty source", ";now", QString()},
    };
    for (const FieldCase &c : cases) {
        definitions(
            "[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\nArtist=" +
            c.rule + "\nTitle=0;title\n");
        auto p = provider();
        p->GetStationData();
        EXPECT_EQ(w.media.LiveSongData.Artist, c.value) << c.name;
        EXPECT_EQ(w.media.LiveSongData.StationName, QStringLiteral("Radio Eins Berlin")) << c.name;
    }
}

TEST_F(ProviderMsie, ReadingStopsAtTheFirstErrorAndKeepsWhatWasRead) {
    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n"
                "StationDesc=-4;slogan\nArtist=0;artist\nTitle=other;x\nAlbum=0;album\nCover=-4;cover\n");
    auto p = provider();
    p->GetStationData();
    const engine::STATIONANDSONGDATA &live = w.media.LiveSongData;
    EXPECT_EQ(live.StationDescr, QStringLiteral("Nur f\u00FCr Erwachsene"));
    EXPECT_EQ(live.Artist, QStringLiteral("Die \u00C4rzte"));
    EXPECT_EQ(live.Song, QString()) << "a frame of another origin is an error";
    EXPECT_EQ(live.Album, QString()) << "fields after the error stay empty";
    EXPECT_EQ(live.Cover, QString());

    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-2;Doc.nothing\n"
                "Artist=0;artist\n");
    auto q = provider();
    q->GetStationData();
    EXPECT_EQ(w.media.SourceName, QStringLiteral("Eins"));
    EXPECT_EQ(live.StationName, QString());
    EXPECT_EQ(live.Artist, QString()) << "a broken station rule empties the song fields too";

    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n"
                "Artist=-4;now;(unclosed\nTitle=0;title\n");
    auto r = provider();
    r->GetStationData();
    EXPECT_EQ(live.Artist, QString());
    EXPECT_EQ(live.Song, QString()) << "an invalid pattern is an error";
}

TEST_F(ProviderMsie, CoverIsTheResolvedSourceAndIsNotDecoded) {
    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n"
                "Cover=-4;cover\n");
    auto p = provider();
    p->GetStationData();
    EXPECT_EQ(w.media.LiveSongData.Cover, QStringLiteral("http://cdn.radio.test/img/covers/junge%20a.jpg"));
}

TEST_F(ProviderMsie, WindowDefinitionsReadTheWindowTitleAndNoDocument) {
    definitions("[- Chat]\nName=Chat\nWindow&Doc=Chat;talk*\nStation=-3\nArtist=-3;;talk (\\w+)\nTitle=-1\n");
    auto p = provider();
    p->GetStationData();
    EXPECT_EQ(w.media.SourceName, QStringLiteral("Chat"));
    EXPECT_EQ(w.media.LiveSongData.StationName, QStringLiteral("talk to me"));
    EXPECT_EQ(w.media.LiveSongData.Artist, QStringLiteral("to"));
    EXPECT_EQ(w.media.LiveSongData.Song, QString()) << "no document on a window match";
}

TEST_F(ProviderMsie, PageChangesAreReadAtEachPollAndALostPageEmptiesTheSource) {
    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n"
                "Artist=0;artist\n");
    auto p = provider();
    p->GetStationData();
    EXPECT_EQ(w.media.LiveSongData.Artist, QStringLiteral("Die \u00C4rzte"));
    dir.write(QStringLiteral("info.html"), "<body><b id=\"artist\">Element of Crime</b></body>");
    p->GetStationData();
    EXPECT_EQ(w.media.LiveSongData.Artist, QStringLiteral("Element of Crime"));
    dir.write(QStringLiteral("windows.ini"), "[Window 1]\nClass=Notepad\n");
    p->GetStationData();
    EXPECT_EQ(w.media.SourceName, QString());
    EXPECT_EQ(w.media.LiveSongData.Artist, QString());
}

TEST_F(ProviderMsie, CaptureAndPauseDetectionAreSwitchedOnOnlyForANewSource) {
    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n");
    auto p = provider();
    EXPECT_TRUE(w.flags.CaptureToFile);
    EXPECT_EQ(w.host.calls, QStringList{QStringLiteral("LoadSourceSettings(Eins)")});
    EXPECT_EQ(w.media.MixerSection, QStringLiteral("MixerEins"));
    w.flags.CaptureToFile = false; // stopped after a write error
    w.level.PauseDetectionMode = -1;
    p->GetStationData();
    EXPECT_FALSE(w.flags.CaptureToFile);
    EXPECT_EQ(w.level.PauseDetectionMode, -1);
    EXPECT_EQ(w.host.calls.size(), 1) << "the same source loads no settings again";
    w.media.SourceName = QStringLiteral("Other");
    p->GetStationData();
    EXPECT_TRUE(w.flags.CaptureToFile);
    EXPECT_EQ(w.level.PauseDetectionMode, engine::PauseDetect);
}

TEST_F(ProviderMsie, RestartRadioRunsTheDefinitionsScript) {
    definitions(
        "[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nRestart=;location.reload()\n"
        "[- Chat]\nName=Chat\nWindow&Doc=Chat;talk*\n");
    auto p = provider();
    EXPECT_TRUE(p->RestartRadio());
    EXPECT_EQ(dir.read(QStringLiteral("actions.log")), QByteArray("reload\t2.2\t\n"));

    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\n"
                "Restart=;frames(0).document.all(\"title\").click()\n");
    auto q = provider();
    EXPECT_TRUE(q->RestartRadio());
    EXPECT_EQ(dir.read(QStringLiteral("actions.log")), QByteArray("reload\t2.2\t\nclick\t2.2\t0\ttitle\n"));

    definitions("[- Chat]\nName=Chat\nWindow&Doc=Chat;talk*\n");
    EXPECT_TRUE(provider()->RestartRadio()) << "a match without a script";
    definitions("[- Chat]\nName=Chat\nWindow&Doc=Chat;talk*\nRestart=;Doc.location.reload()\n");
    EXPECT_FALSE(provider()->RestartRadio()) << "no Doc after a window match";
    definitions("[- None]\nName=None\nWindow&Doc=Nothing;here\n");
    EXPECT_FALSE(provider()->RestartRadio()) << "before any match";
    definitions(
        "[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nRestart=;Doc.noSuchMember()\n");
    EXPECT_FALSE(provider()->RestartRadio()) << "a failing script";
}

TEST_F(ProviderMsie, WithoutDefinitionsNothingIsFound) {
    w.media.SourceName = QStringLiteral("NoStationData");
    auto p = provider();
    EXPECT_EQ(w.media.SourceName, QStringLiteral("NoStationData"));
    EXPECT_FALSE(p->RestartRadio());
    definitions("[- Empty]\nName=\nWindow&Doc=;;Radio Eins;*\n");
    auto q = provider();
    EXPECT_EQ(w.media.SourceName, QString()) << "a matching definition without a name";
}

} // namespace

namespace {

void SetModified(const QString &file, const QDateTime &when) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(ProviderMsie, ProvidersOfOneEnvironmentReadTheDefinitionsAgainOnlyWhenTheFileChanged) {
    // The supervisor makes every provider from one environment.
    const WebPageEnvironment env{desktop, dir.file(QStringLiteral("MSIE.ini"))};
    const auto make = [&] { return std::make_unique<clsProviderMSIE>(w.ctx, env); };
    const auto named = [](const char *name) {
        return "[- A]\nName=" + QByteArray(name) + "\nWindow&Doc=;;Radio Eins;http://radio.test/*\n";
    };
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QDateTime halfHourAgo = hourAgo.addSecs(1800);
    definitions(named("Eins"));
    SetModified(dir.file(QStringLiteral("MSIE.ini")), hourAgo);
    auto first = make();
    EXPECT_EQ(w.media.SourceName, QStringLiteral("Eins"));

    // Other text of the same size under the same time and file is not looked at again.
    definitions(named("Zwei"));
    SetModified(dir.file(QStringLiteral("MSIE.ini")), hourAgo);
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("Eins"));

    // A new modification time, another size, another file put in its place: read again.
    SetModified(dir.file(QStringLiteral("MSIE.ini")), halfHourAgo);
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("Zwei"));
    definitions(named("Vier Mal"));
    SetModified(dir.file(QStringLiteral("MSIE.ini")), halfHourAgo);
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("Vier Mal"));
    dir.write(QStringLiteral("next.ini"), named("Funf Mal"));
    SetModified(dir.file(QStringLiteral("next.ini")), halfHourAgo);
    ASSERT_TRUE(::rename(QFile::encodeName(dir.file(QStringLiteral("next.ini"))).constData(),
                         QFile::encodeName(dir.file(QStringLiteral("MSIE.ini"))).constData()) == 0);
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("Funf Mal"));

    // Two edits of a file in quick succession, the same size: the second is seen too.
    definitions(named("Sechs"));
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("Sechs"));
    definitions(named("Acht!"));
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("Acht!"));

    // A provider keeps the definitions it was made with.
    EXPECT_EQ(first->definitions().front().Name, QStringLiteral("Eins"));
    QFile::remove(dir.file(QStringLiteral("MSIE.ini")));
    w.media.SourceName = QStringLiteral("NoStationData");
    EXPECT_EQ((make(), w.media.SourceName), QStringLiteral("NoStationData")) << "a removed file";
}

TEST_F(ProviderMsie, ARunawayScriptEndsAtItsLimitAndThePollGoesOn) {
    const struct {
        const char *name;
        QByteArray script;
    } cases[] = {
        {"a text too large", "Len(Join(Split(Space(5000000), \" \"), \"xy\"))"},
        {"long work in one expression",
         "Len(Join(Split(Space(1000000)), \"xy\")) + Len(Join(Split(Space(1000000)), \"xy\")) + "
         "Len(Join(Split(Space(1000000)), \"xy\")) + Len(Join(Split(Space(1000000)), \"xy\")) + "
         "Len(Join(Split(Space(1000000)), \"xy\")) + Len(Join(Split(Space(1000000)), \"xy\")) + "
         "Len(Join(Split(Space(1000000)), \"xy\")) + Len(Join(Split(Space(1000000)), \"xy\"))"},
    };
    for (const auto &c : cases) {
        definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n"
                    "Artist=0;artist\nTitle=-2;" +
                    c.script + "\nAlbum=0;album\n");
        auto p = provider();
        for (int poll = 0; poll < 2; ++poll) {
            p->GetStationData();
            const engine::STATIONANDSONGDATA &live = w.media.LiveSongData;
            EXPECT_EQ(w.media.SourceName, QStringLiteral("Eins")) << c.name;
            EXPECT_EQ(live.Artist, QStringLiteral("Die \u00C4rzte")) << c.name;
            EXPECT_EQ(live.Song, QString()) << c.name;
            EXPECT_EQ(live.Album, QString()) << c.name << ": fields after the error stay empty";
        }
    }
}

// A rule that ran out is not run again on the same page: the polls after it cost nothing and
// the log holds one line for it; a change of the page (here its frame) runs it once more.
TEST_F(ProviderMsie, ARuleThatRanOutRunsAgainOnlyWhenThePageChanges) {
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const fw::AppGlobals saved = fw::app();
    fw::app().Paths[fw::LogFilePath] = logs.path();
    fw::app().LogToFile = true;
    auto logLines = [&] {
        int n = 0;
        for (const QFileInfo &f : QDir(logs.path()).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly)) n += int(file.readAll().count("stopped at its limit"));
        }
        return n;
    };
    QByteArray work = "0";
    for (int i = 0; i < 8; ++i) work += " + Len(Join(Split(Space(1000000)), \"xy\"))";
    definitions("[- Eins]\nName=Eins\nWindow&Doc=;;Radio Eins;http://radio.test/*\nStation=-4;station\n"
                "Artist=0;artist\nTitle=0;title\nAlbum=-2;" +
                work + "\n");
    auto p = provider();
    for (int poll = 0; poll < 3; ++poll) {
        p->GetStationData();
        EXPECT_EQ(w.media.LiveSongData.Song, QStringLiteral("Junge"));
        EXPECT_EQ(w.media.LiveSongData.Album, QString());
    }
    EXPECT_EQ(logLines(), 1);
    dir.write(QStringLiteral("info.html"), QByteArray(kInfo).replace("Junge", "Westerland"));
    p->GetStationData();
    p->GetStationData();
    EXPECT_EQ(w.media.LiveSongData.Song, QStringLiteral("Westerland"));
    EXPECT_EQ(logLines(), 2);
    fw::app() = saved;
}
