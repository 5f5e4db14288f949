// The main window on the real engine: what the engine adds to the blacklist shows at once,
// and a close postponed to the end of the song ends the program once no song is open and no
// kept song waits for its encoder.
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"

#include <QListWidget>
#include <QTest>

namespace rec::testing {
namespace {

class RealEngineWindow : public MainWindowTest {
protected:
    frmMain &OpenOnEngine() {
        fw::forms::SetDontAsk(true);
        UserIni("NoStartupInfo=1\r\nDelayUnload=1\r\n"); // more of [Options]
        form = new frmMain(ctx, engine, {});
        form->Load();
        return *form;
    }
    bool Ended() const { return form.isNull() || !form->IsLoaded(); }

    RecorderWiring engine{ctx};
};

} // namespace

TEST_F(RealEngineWindow, SongsTheEngineAddsShowInTheBlacklistAtOnce) {
    frmMain &w = OpenOnEngine();
    engine.AddToWatchList(1, QStringLiteral("Recorded - Song [#]1"));
    ASSERT_EQ(w.lstWatch[1]->count(), 1);
    EXPECT_EQ(w.lstWatch[1]->item(0)->text(), QStringLiteral("Recorded - Song [#]1"));
    EXPECT_TRUE(ctx.watchLists.WatchLists[1].Exists(QStringLiteral("Recorded - Song [#]1")));
    QFile list(logFolder + QStringLiteral("/Exclude.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray("Recorded - Song [#]1\r\n"));
}

TEST_F(RealEngineWindow, APostponedCloseWaitsForTheKeptSongsEncoderThenEnds) {
    frmMain &w = OpenOnEngine();
    fw::forms::SetCheckValue(w.chkStartStop[0], 1);
    ASSERT_TRUE(ctx.flags.RecordNow);
    w.tmrEncodeFile->SetEnabled(true); // a kept song waits for its encoder
    w.Quit();
    ASSERT_FALSE(Ended()) << "the close waits for the end of the song";
    EXPECT_TRUE(ctx.flags.QuitWhenDone);
    EXPECT_TRUE(ctx.flags.StopAtEndOfSong);
    QTest::qWait(1500);
    EXPECT_FALSE(Ended());
    EXPECT_FALSE(ctx.flags.CaptureToFile) << "no further song may start";
    w.tmrEncodeFile->SetEnabled(false);
    QTest::qWait(1500);
    EXPECT_TRUE(Ended());
}

} // namespace rec::testing
