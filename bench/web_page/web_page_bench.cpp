// The web-page provider's poll as the supervisor runs it, once or twice a second: the
// desktop is read afresh, the definitions are tried in order, every field is read. The
// station page is 20 KB, 200 KB or 2 MB of markup (the argument, in KB) with a now-playing
// frame and a frame of another origin; decoy windows and definitions come first. The page's
// files are written before the timing starts and are a few seconds old when it does, as a
// page that plays for a while is.
#include "platform/desktop/desktop.h"
#include "recorder/providers/page_definitions.h"
#include "recorder/providers/provider_msie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

class NoHost : public providers::ProviderHost {
public:
    void LoadSourceSettings(const QString &) override {}
    void LoadMixerSection() override {}
    void ShowProviderDialog() override {}
};

void Write(const QDir &dir, const QString &name, const QByteArray &bytes) {
    QFile f(dir.filePath(name + QStringLiteral(".new")));
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(bytes);
    f.close();
    QFile::remove(dir.filePath(name));
    QFile::rename(dir.filePath(name + QStringLiteral(".new")), dir.filePath(name));
}

// A station page as radio sites make them: head with styles and scripts, navigation,
// a long playlist table, news teasers, a footer of links; about `bytes` long.
QByteArray StationPage(qsizetype bytes) {
    QByteArray h =
        "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Radio Eins | Live</title>"
        "<base href=\"https://www.radio.test/\"><link rel=\"stylesheet\" href=\"/css/site.css\">";
    for (int i = 0; i < 20; ++i)
        h += "<script>window.dataLayer=window.dataLayer||[];function track" + QByteArray::number(i) +
             "(e){dataLayer.push({event:e,id:" + QByteArray::number(i) + "});}</script>";
    h += "<style>.nav a{color:#333}.playlist td{padding:2px 4px}.teaser "
         "h3{font-size:1.1em}</style></head><body>"
         "<header id=\"top\"><nav class=\"nav\"><ul>";
    for (int i = 0; i < 60; ++i)
        h += "<li class=\"nav-item\"><a href=\"/rubrik/" + QByteArray::number(i) + "\" title=\"Rubrik " +
             QByteArray::number(i) + "\">Rubrik &amp; Mehr " + QByteArray::number(i) + "</a></li>";
    h += "</ul></nav></header><main><section id=\"player\"><h1 id=\"station\" title=\"Radio Eins\">RADIO "
         "EINS</h1>"
         "<p id=\"slogan\">Nur f&uuml;r Erwachsene</p><img id=\"cover\" src=\"covers/now%20playing.jpg\" "
         "alt=\"\">"
         "<iframe name=\"info\" src=\"info.html\"></iframe><iframe name=\"ads\" "
         "src=\"https://ads.test/x\"></iframe>"
         "</section><table class=\"playlist\"><tbody>";
    int row = 0;
    while (h.size() < bytes * 3 / 4) {
        h += "<tr class=\"" + QByteArray(row % 2 ? "odd" : "even") + "\"><td class=\"time\">" +
             QByteArray::number(10 + row % 14) + ":" + QByteArray::number(10 + row % 50) +
             "</td><td class=\"artist\"><a href=\"/artist/" + QByteArray::number(row) + "\">Die &Auml;rzte " +
             QByteArray::number(row) + "</a></td><td class=\"title\">Junge (Radio Edit) " +
             QByteArray::number(row) + "</td><td class=\"album\">Jazz ist anders</td></tr>";
        ++row;
    }
    h += "</tbody></table><div class=\"teasers\">";
    while (h.size() < bytes)
        h += "<article class=\"teaser\"><h3><a href=\"/news/" + QByteArray::number(row++) +
             "\">Neues aus der Stadt</a></h3><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed "
             "do "
             "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim "
             "veniam.</p></article>";
    h += "</div></main><footer><p>&copy; Radio Eins</p></footer></body></html>";
    return h;
}

QByteArray InfoPage(int n) {
    return "<html><body><div class=\"now\"><span id=\"artist\">Die &Auml;rzte</span> &ndash; <span "
           "id=\"title\" "
           "title=\"Junge " +
           QByteArray::number(n) +
           "\">JUNGE</span><span id=\"album\">Jazz ist anders</span>"
           "</div></body></html>";
}

// Sizes of the large definitions files, in KB.
constexpr int kDefinitionSizesKb[] = {100, 1000};

class Fixture {
public:
    // runaway: the description is a rule that never ends within its limit.
    explicit Fixture(qsizetype pageBytes, bool runaway = false) : pageBytes_(pageBytes) {
        const QDir dir(tmp_.path());
        QByteArray windows;
        for (int i = 1; i <= 12; ++i)
            windows += "[Window " + QByteArray::number(i) + "]\nClass=Decoy" + QByteArray::number(i) +
                       "\nText=Editor - file " + QByteArray::number(i) + ".txt\n[Window " +
                       QByteArray::number(i) + ".1]\nClass=Edit\n";
        windows += "[Window 13]\nClass=MozillaWindowClass\nText=Radio Zwei - Mozilla Firefox\n"
                   "[Window 13.1]\nClass=Internet "
                   "Explorer_Server\nDocument=decoy.html\nURL=https://radio-zwei.test/\n"
                   "[Window 14]\nClass=MozillaWindowClass\nText=Radio Eins | Live - Mozilla Firefox\n"
                   "[Window 14.1]\nClass=Toolbar\n[Window 14.2]\nClass=Internet "
                   "Explorer_Server\nDocument=station.html\n"
                   "URL=https://www.radio.test/live\n";
        Write(dir, QStringLiteral("windows.ini"), windows);
        Write(dir, QStringLiteral("decoy.html"), "<title>Radio Zwei</title><body><p>decoy</p></body>");
        Write(dir, QStringLiteral("station.html"), StationPage(pageBytes_));
        Write(dir, QStringLiteral("info.html"), InfoPage(0));
        QByteArray defs;
        for (int i = 0; i < 4; ++i)
            defs += "[- Decoy " + QByteArray::number(i) + "]\nName=Decoy " + QByteArray::number(i) +
                    "\nWindow&Doc=MozillaWindowClass;*Radio Drei*;Radio Drei*;https://drei.test/*\n";
        defs += "[- Radio Eins]\nName=Radio Eins\nWindow&Doc=MozillaWindowClass;Radio Eins*;Radio Eins*;"
                "https://www.radio.test/*\nStation=-4;station\nStationDesc=" +
                QByteArray(runaway ? "-2;Len(Join(Split(Space(5000000), \" \"), String(200, \"y\")))"
                                   : "-4;slogan") +
                "\nArtist=info;artist\n"
                "Title=info;title;^(.+?)\\s*$\nAlbum=-2;frames(\"info\").document.getElementById(\"album\")."
                "innerText\n"
                "Cover=-4;cover\nStatus=-1\n";
        Write(dir, QStringLiteral("MSIE.ini"), defs);
        // About kb KB of definitions (about 200 bytes each) that match no window, with the
        // station's after the first 1,000 of them (a section list holds about 2,000 names).
        for (const int kb : kDefinitionSizesKb) {
            QByteArray many;
            for (int i = 0; many.size() < qsizetype(kb) * 1000; ++i) {
                if (i == 1000) many += defs;
                const QByteArray n = QByteArray::number(i);
                many += "[- Station " + n + "]\nName=Station " + n + "\nWindow&Doc=Station" + n +
                        "Class;*Station " + n + "*;Station " + n + "*;https://station" + n +
                        ".test/*\nArtist=-4;artist\nTitle=-4;title\nAlbum=-4;album\nCover=-4;cover\n";
            }
            if (!many.contains("[- Radio Eins]")) many += defs;
            Write(dir, DefinitionsName(kb), many);
        }
    }
    static QString DefinitionsName(int kb) { return QStringLiteral("MSIE-%1.ini").arg(kb); }
    QString folder() const { return tmp_.path(); }
    qsizetype pageBytes() const { return pageBytes_; }

private:
    QTemporaryDir tmp_;
    qsizetype pageBytes_;
};

enum class Change { None, Frame, Page, FrameWithRunawayRule };
constexpr int kPageSizesKb[] = {20, 200, 2000};

// One folder per case and page size, written before any timing starts (main).
Fixture &FixtureFor(Change change, int kb) {
    static std::map<std::pair<Change, int>, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture> &f = fixtures[{change, kb}];
    if (!f) f = std::make_unique<Fixture>(qsizetype(kb) * 1000, change == Change::FrameWithRunawayRule);
    return *f;
}

void Poll(benchmark::State &state, Change change) {
    Fixture &fixture = FixtureFor(change, int(state.range(0)));
    engine::MediaData media;
    engine::LevelState level;
    engine::RecordingFlags flags;
    NoHost host;
    providers::ProviderContext ctx{media, level, flags, host};
    desktop::Desktop desktop({}, fixture.folder(), std::nullopt);
    providers::clsProviderMSIE provider(ctx, {desktop, fixture.folder() + QStringLiteral("/MSIE.ini")});
    if (media.SourceName != QLatin1String("Radio Eins")) {
        state.SkipWithError("the station page was not found");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (change != Change::None) {
            state.PauseTiming();
            ++n;
            if (change == Change::Frame || change == Change::FrameWithRunawayRule)
                Write(QDir(fixture.folder()), QStringLiteral("info.html"), InfoPage(n));
            else
                Write(QDir(fixture.folder()), QStringLiteral("station.html"),
                      StationPage(fixture.pageBytes()) + QByteArray::number(n));
            state.ResumeTiming();
        }
        provider.GetStationData();
        benchmark::DoNotOptimize(media.LiveSongData.Song);
    }
    // Behind a rule that takes the poll's whole time the album waits for a poll with time left.
    if (media.LiveSongData.Artist != QStringLiteral("Die \u00C4rzte") ||
        (media.LiveSongData.Album.isEmpty() && change != Change::FrameWithRunawayRule))
        state.SkipWithError("the fields were not read");
}

// The page as it stays during a song.
void BM_PollUnchangedPage(benchmark::State &state) {
    Poll(state, Change::None);
}
// A new song in the now-playing frame at every poll.
void BM_PollNewSongInFrame(benchmark::State &state) {
    Poll(state, Change::Frame);
}
// The whole page new at every poll (a site that rebuilds its page for each song).
void BM_PollNewPage(benchmark::State &state) {
    Poll(state, Change::Page);
}

// A new song in the frame at every poll, and a rule that runs out of its limit on every new
// page: the poll's rules together stay within their time.
void BM_PollNewSongWithRunawayRule(benchmark::State &state) {
    Poll(state, Change::FrameWithRunawayRule);
}

// Reading the definitions after their file changed: all of them, every field.
void BM_LoadDefinitions(benchmark::State &state) {
    const Fixture &fixture = FixtureFor(Change::None, 20);
    const QString file = fixture.folder() + u'/' + Fixture::DefinitionsName(int(state.range(0)));
    qsizetype n = 0;
    for (auto _ : state) n = providers::LoadDefinitions(file).size();
    if (n == 0) state.SkipWithError("no definitions were read");
    state.counters["definitions"] = double(n);
}

// The provider the supervisor makes each second while no source is known, on a large file
// that did not change: the definitions are tried against the desktop's windows in order.
void BM_NewProviderWithLargeDefinitions(benchmark::State &state) {
    Fixture &fixture = FixtureFor(Change::None, 20);
    engine::MediaData media;
    engine::LevelState level;
    engine::RecordingFlags flags;
    NoHost host;
    providers::ProviderContext ctx{media, level, flags, host};
    desktop::Desktop desktop({}, fixture.folder(), std::nullopt);
    const providers::WebPageEnvironment env{desktop, fixture.folder() + u'/' +
                                                         Fixture::DefinitionsName(int(state.range(0)))};
    { providers::clsProviderMSIE first(ctx, env); } // the file is read once, before the timing
    for (auto _ : state) {
        providers::clsProviderMSIE provider(ctx, env);
        benchmark::DoNotOptimize(media.SourceName);
    }
    if (media.SourceName != QLatin1String("Radio Eins"))
        state.SkipWithError("the station page was not found");
}

} // namespace

// The argument is the definitions file's size in KB.
BENCHMARK(BM_LoadDefinitions)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewProviderWithLargeDefinitions)->Arg(1000)->Unit(benchmark::kMillisecond);

// The argument is the page size in KB.
BENCHMARK(BM_PollUnchangedPage)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollNewSongInFrame)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollNewPage)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollNewSongWithRunawayRule)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const Change c : {Change::None, Change::Frame, Change::Page})
        for (const int kb : kPageSizesKb) FixtureFor(c, kb);
    FixtureFor(Change::FrameWithRunawayRule, 200);
    // A file written moments ago may still change within the file system's clock tick, so
    // the desktop reads it in full at every poll until it is older: the page has been
    // playing for a while when the polls are timed.
    QThread::sleep(2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
