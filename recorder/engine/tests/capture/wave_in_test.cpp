#include "base/clock.h"
#include "capture_harness.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

using namespace engine;
using namespace capture_test;

namespace {

std::vector<std::int16_t> counting(std::int64_t frames) {
    std::vector<std::int16_t> v(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t n = 0; n < frames; ++n) CountingFrames(n, v[2 * n], v[2 * n + 1]);
    return v;
}

struct Method : ::testing::TestWithParam<int> {};

} // namespace

TEST(CaptureFormat, SlotsHoldOneTwentiethOfASecondAtBothRates) {
    struct Case {
        bool use48;
        std::uint32_t rate, bytesPerSec;
        int lastFrame;
        std::uint32_t slotBytes;
    };
    for (const Case c : {Case{false, 44100, 176400, 2204, 8820}, Case{true, 48000, 192000, 2399, 9600}}) {
        CaptureHarness h(1);
        h.catalog.devices = {{QStringLiteral("A")}};
        h.view.use48 = c.use48;
        ASSERT_TRUE(h.open());
        EXPECT_EQ(h.capture.CaptureFormat.nSamplesPerSec, c.rate);
        EXPECT_EQ(h.capture.CaptureFormat.nAvgBytesPerSec, c.bytesPerSec);
        EXPECT_EQ(h.capture.CaptureFormat.nBlockAlign, 4);
        EXPECT_EQ(h.capture.BufferLastFrame, c.lastFrame);
        ASSERT_EQ(h.capture.CaptureBuffers.size(), 30u);
        EXPECT_EQ(h.capture.CaptureBuffers[29].header.dwBufferLength, c.slotBytes);
        EXPECT_EQ(h.capture.AudioRing.size(), 400u);
        EXPECT_EQ(h.capture.AudioRing[0].frames(), c.lastFrame + 1);
        h.feedSlots(2);
        h.notify();
        ASSERT_EQ(h.sink.buffers.size(), 2u);
        EXPECT_EQ(h.sink.buffers[1].size() * 2, c.slotBytes);
    }
}

TEST_P(Method, EverySlotIsProcessedExactlyOnceAndInOrder) {
    CaptureHarness h(GetParam());
    h.settings.RecordingBuffers = 5;
    h.catalog.devices = {{QStringLiteral("A")}};
    ASSERT_TRUE(h.open());
    int slots = 0;
    for (int batch : {1, 4, 3, 2, 4, 4, 1, 3}) {
        h.feedSlots(batch);
        h.notify();
        slots += batch;
        ASSERT_EQ(static_cast<int>(h.sink.buffers.size()), slots);
    }
    EXPECT_EQ(h.received(), counting(static_cast<std::int64_t>(slots) * 2205));
    EXPECT_EQ(h.waveIn->overruns(), 0u);
    h.notify(); // nothing new: nothing processed twice
    EXPECT_EQ(static_cast<int>(h.sink.buffers.size()), slots);
}

INSTANTIATE_TEST_SUITE_P(AllNotifications, Method, ::testing::Values(0, 1, 2, 3));

// The ring takes a slot's audio by exchanging arrays with it: every slot goes back to the
// device with an array of its own, and the ring holds the newest slots' audio in order.
TEST_P(Method, TheRingTakesEachSlotsAudioAndTheSlotGoesBackWithAnArrayOfItsOwn) {
    CaptureHarness h(GetParam());
    h.settings.RecordingBuffers = 3;
    h.settings.AudioBuffers = 4;
    h.pauseSettings.EndOfSongDetection = 1;
    h.catalog.devices = {{QStringLiteral("A")}};
    ASSERT_TRUE(h.open());
    int slots = 0;
    for (int batch : {1, 3, 2, 3, 1, 3, 3}) { // every array passes through slots and ring
        h.feedSlots(batch);
        h.notify();
        slots += batch;
    }
    ASSERT_EQ(static_cast<int>(h.sink.buffers.size()), slots);
    const std::vector<std::int16_t> all = counting(static_cast<std::int64_t>(slots) * 2205);
    EXPECT_EQ(h.received(), all);
    std::set<const std::int16_t *> arrays;
    for (int k = 0; k < 4; ++k) { // oldest first
        const AudioBuffer &b = h.capture.AudioRing[(h.capture.AudioWriteIndex + k) % 4];
        const auto first = all.begin() + static_cast<std::ptrdiff_t>(slots - 4 + k) * 2205 * 2;
        EXPECT_TRUE(std::equal(first, first + 2205 * 2, b.samples.begin())) << k;
        EXPECT_EQ(b.header.lpData, b.samples.data()) << k;
        arrays.insert(b.samples.data());
    }
    for (const AudioBuffer &b : h.capture.CaptureBuffers) {
        EXPECT_EQ(b.header.lpData, b.samples.data());
        arrays.insert(b.samples.data());
    }
    EXPECT_EQ(arrays.size(), 7u);
}

TEST(CapturePolling, OnePollHandlesEveryFinishedSlotInRingOrder) {
    for (int method : {1, 2}) {
        CaptureHarness h(method);
        h.catalog.devices = {{QStringLiteral("A")}};
        ASSERT_TRUE(h.open());
        h.feedSlots(7);
        h.notify();
        EXPECT_EQ(h.sink.buffers.size(), 7u);
        EXPECT_EQ(h.capture.MaxBuffersInUse, 7);
        EXPECT_EQ(h.capture.PollIndex, 7);
        h.feedSlots(2);
        h.notify();
        EXPECT_EQ(h.capture.MaxBuffersInUse, 7);
    }
}

TEST(CaptureMessages, LagCountsFiftyMillisecondUnitsPlusOne) {
    base::FakeClock clock;
    base::ScopedClock use(clock);
    CaptureHarness h(0);
    h.catalog.devices = {{QStringLiteral("A")}};
    ASSERT_TRUE(h.open());
    // Each gap on its own (the supervisor resets the statistic); halves round to even.
    const std::pair<int, int> gaps[] = {{0, 0}, {50, 2}, {125, 4}, {75, 2}, {200, 5}, {24, 1}, {0, 1}};
    for (auto [gapMs, expected] : gaps) {
        clock.advanceMs(gapMs);
        h.capture.MaxBuffersInUse = 0;
        h.feedSlots(1);
        h.notify();
        EXPECT_EQ(h.capture.MaxBuffersInUse, expected) << gapMs;
    }
}

TEST(CaptureOpen, AMethodAboveThreeNeverOpensTheDevice) {
    CaptureHarness h(4);
    h.catalog.devices = {{QStringLiteral("A")}};
    EXPECT_FALSE(h.open());
    EXPECT_EQ(h.catalog.opened, 0);
    EXPECT_EQ(h.capture.WaveInHandle, 0);
}

TEST(CaptureOpen, ADeviceThatRefusesTheFormatIsNotOpenedAndSaysWhy) {
    CaptureHarness h(0);
    h.catalog.devices = {{QStringLiteral("Only44"), audio::WAVE_FORMAT_4S16}};
    h.view.use48 = true;
    EXPECT_FALSE(h.open());
    EXPECT_EQ(h.capture.WaveInHandle, 0);
    EXPECT_TRUE(h.log.text().contains(
        QStringLiteral("ERROR\tcapture device Only44: does not offer 16-bit stereo at 48000 Hz")))
        << h.log.text().toStdString();
}

TEST(CaptureOpen, ReopeningKeepsTheSlotsButStartsTheRingsAfresh) {
    CaptureHarness h(1);
    h.settings.AudioBuffers = 10;
    h.catalog.devices = {{QStringLiteral("A")}};
    ASSERT_TRUE(h.open());
    const std::int16_t *slotData = h.capture.CaptureBuffers[3].samples.data();
    h.capture.AudioWriteIndex = 5;
    h.capture.AudioReadIndex = 3;
    h.capture.AudioMarkIndex = 7;
    h.capture.AudioRing[2].samples[0] = 99;
    h.capture.LevelRing[2] = 99;
    h.pause.PeakLeft = 5;
    h.waveIn->CloseWaveIn();
    EXPECT_EQ(h.capture.WaveInHandle, 0);
    EXPECT_EQ(h.pause.PeakLeft, 0);
    ASSERT_TRUE(h.waveIn->OpenWaveIn(0));
    EXPECT_EQ(h.capture.CaptureBuffers[3].samples.data(), slotData);
    EXPECT_EQ(h.capture.AudioWriteIndex, 0);
    EXPECT_EQ(h.capture.AudioReadIndex, 0);
    EXPECT_EQ(h.capture.AudioMarkIndex, 7);
    EXPECT_EQ(h.capture.AudioRing[2].samples[0], 0);
    EXPECT_EQ(h.capture.LevelRing[2], 0);
    h.feedSlots(1);
    h.notify();
    EXPECT_EQ(h.received(), counting(2205)); // a fresh device, from its first frame
}

TEST(CaptureDevices, NoSuitableDeviceReports902) {
    for (bool dontAsk : {false, true}) {
        CaptureHarness h(0);
        h.catalog.devices = {{QStringLiteral("Mono only"), 0}};
        h.view.dontAsk = dontAsk;
        h.capture.InputDeviceId = 4;
        EXPECT_FALSE(h.waveIn->FillInputDevices());
        EXPECT_TRUE(h.log.text().contains(QStringLiteral("INFO\tmessage 902")));
        EXPECT_EQ(h.view.shown.size(), dontAsk ? 0u : 1u);
        if (!dontAsk) {
            EXPECT_EQ(h.view.shown[0], std::make_pair(902, WaveInView::Icon::Error));
        }
        EXPECT_EQ(h.capture.InputDeviceId, 4);
    }
}

TEST(CaptureDevices, AChangedDeviceSetSelectsTheFirstAndWarns) {
    struct Case {
        QString storedNames;
        int storedIndex;
        bool assistant;
        bool changed, warned, shown;
    };
    const QString names = QStringLiteral("A;Unsuitable;C;");
    const Case cases[] = {
        {QString(), 0, false, true, false, false},                       // first run: nothing stored
        {names, 1, false, false, false, false},                          // same devices
        {QStringLiteral("a;Unsuitable;C;"), 1, false, true, true, true}, // names compare case-sensitively
        {names, 2, false, true, true, true},                // stored index beyond the two entries
        {QStringLiteral("A;"), 0, true, true, true, false}, // the assistant suppresses the box
    };
    for (const Case &c : cases) {
        CaptureHarness h(1);
        h.catalog.devices = {{QStringLiteral("A")}, {QStringLiteral("Unsuitable"), 0}, {QStringLiteral("C")}};
        h.settings.InputDeviceNames = c.storedNames;
        h.settings.InputDevice = c.storedIndex;
        h.view.assistant = c.assistant;
        ASSERT_TRUE(h.waveIn->FillInputDevices());
        SCOPED_TRACE(c.storedNames.toStdString() + " " + std::to_string(c.storedIndex));
        ASSERT_EQ(h.view.entries.size(), 2u);
        EXPECT_EQ(h.view.entries[1], std::make_pair(QStringLiteral("C"), 2));
        EXPECT_EQ(h.settings.InputDeviceNames, names);
        EXPECT_EQ(h.view.listIndex, c.changed ? 0 : c.storedIndex);
        EXPECT_EQ(h.view.tabs, c.changed ? QStringList{QStringLiteral("TAB_AUDIO")} : QStringList{});
        EXPECT_EQ(h.log.text().contains(QStringLiteral("INFO\tmessage 901")), c.warned);
        EXPECT_EQ(h.view.shown.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(h.capture.InputDeviceId, c.changed ? 0 : 2);
        EXPECT_TRUE(h.view.openedOk);
    }
}

TEST(CaptureDevices, DeviceNotesAreLogged) {
    CaptureHarness h(0);
    h.catalog.devices = {{QStringLiteral("A")}};
    h.catalog.notes = {{true, QStringLiteral("capture file not used: x.wav: not PCM (format 3)")},
                       {false, QStringLiteral("y.wav: mono played as stereo")}};
    ASSERT_TRUE(h.waveIn->FillInputDevices());
    EXPECT_TRUE(
        h.log.text().contains(QStringLiteral("ERROR\tcapture file not used: x.wav: not PCM (format 3)")));
    EXPECT_TRUE(h.log.text().contains(QStringLiteral("INFO\ty.wav: mono played as stereo")));
}

// Every slot in use: what the device captures meanwhile waits in its backlog and is handed on
// in order once slots come back; nothing is lost or reported as lost.
TEST(CaptureBacklog, AudioCapturedWhileEverySlotIsInUseArrivesLaterInOrder) {
    for (int method : {0, 1, 2, 3}) {
        CaptureHarness h(method);
        h.settings.RecordingBuffers = 3;
        h.catalog.devices = {{QStringLiteral("A"), audio::WAVE_FORMAT_4S16, CountingFrames, 2205}};
        ASSERT_TRUE(h.open());
        h.feedSlots(8); // five slots' worth find no queued slot
        h.notify();
        EXPECT_EQ(h.sink.buffers.size(), 3u) << method;
        for (int round = 0; round < 3; ++round) {
            h.feedSlots(1); // each read hands on what waits first
            h.notify();
        }
        h.feedSlots(1);
        h.notify();
        EXPECT_EQ(h.received(), counting(std::int64_t(h.sink.buffers.size()) * 2205)) << method;
        EXPECT_GE(h.sink.buffers.size(), 9u) << method;
        EXPECT_EQ(h.waveIn->overruns(), 0u) << method;
        EXPECT_EQ(h.capture.LostBuffers, 0u) << method;
        EXPECT_EQ(h.capture.LostStretches, 0u) << method;
    }
}

// Only when the backlog (two minutes) is full too is sound lost: counted once for the
// stretch, with the frames lost, for the supervisor's report.
TEST(CaptureBacklog, AFullBacklogLosesSoundAndSaysHowMuch) {
    CaptureHarness h(1);
    h.settings.RecordingBuffers = 3;
    h.catalog.devices = {{QStringLiteral("A"), audio::WAVE_FORMAT_4S16, CountingFrames, 2205}};
    ASSERT_TRUE(h.open());
    const int backlogSlots = audio::BacklogSeconds * 20;
    h.feedSlots(3 + backlogSlots + 2); // the last two slots' worth find no room
    EXPECT_EQ(h.waveIn->overruns(), 1u);
    h.notify();
    EXPECT_EQ(h.capture.LostBuffers, 1u);
    EXPECT_EQ(h.capture.LostStretches, 1u);
    EXPECT_EQ(h.capture.LostFrames, 2u * 2205);
    EXPECT_GE(h.capture.MaxBuffersInUse, h.settings.RecordingBuffers - 1);
}

TEST(CaptureFailure, ALostDeviceIsLoggedAndCaptureReopened) {
    for (int method : {0, 1, 2, 3}) {
        CaptureHarness h(method);
        h.catalog.devices = {{QStringLiteral("USB"), audio::WAVE_FORMAT_4S16, CountingFrames, 1000, 3000}};
        ASSERT_TRUE(h.open());
        const auto firstHandle = h.capture.WaveInHandle;
        h.feedSlots(3); // fails after 3000 frames
        EXPECT_TRUE(h.waveIn->device().failed());
        h.notify();
        QCoreApplication::sendPostedEvents(); // the reopen runs after the handler
        EXPECT_TRUE(h.log.text().contains(QStringLiteral("ERROR\tcapture device lost: unplugged"))) << method;
        EXPECT_EQ(h.catalog.opened, 2) << method;
        EXPECT_NE(h.capture.WaveInHandle, 0) << method;
        EXPECT_NE(h.capture.WaveInHandle, firstHandle) << method;
        EXPECT_EQ(h.sink.buffers.size(), 1u) << method;
    }
}

TEST(CaptureFailure, APollingErrorIsLoggedAndCaptureGoesOn) {
    for (int method : {0, 1, 2, 3}) {
        CaptureHarness h(method);
        h.catalog.devices = {{QStringLiteral("A")}};
        ASSERT_TRUE(h.open());
        h.sink.throwOnce = true;
        h.feedSlots(2);
        h.notify();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(h.log.text().contains(QStringLiteral("ERROR\tcapture "))) << method;
        EXPECT_TRUE(h.log.text().contains(QStringLiteral("disk on fire"))) << method;
        EXPECT_EQ(h.catalog.opened, 2) << method;
        EXPECT_EQ(h.timer.Enabled(), method == 2);
        const std::size_t before = h.sink.buffers.size();
        h.feedSlots(2);
        h.notify();
        ASSERT_EQ(h.sink.buffers.size(), before + 2) << method;
        // The reopened device's first slots.
        EXPECT_EQ(h.sink.buffers[before], counting(2205)) << method;
    }
}

TEST(CaptureFailure, NoTemporaryFileEndsTheProgramAndTheSlotStaysOut) {
    CaptureHarness h(1);
    h.settings.RecordingBuffers = 4;
    h.catalog.devices = {{QStringLiteral("A")}};
    ASSERT_TRUE(h.open());
    h.sink.refuse = true;
    h.feedSlots(2);
    h.notify();
    EXPECT_EQ(h.view.unloads, 1);
    EXPECT_EQ(h.sink.buffers.size(), 1u); // the poll stopped at the refused slot
    EXPECT_TRUE(h.capture.CaptureBuffers[0].header.done());
    EXPECT_EQ(h.capture.PollIndex, 0);
}

TEST(CaptureNotification, StoppingTheMethodDropsPendingMessagesAndStopsTimers) {
    for (int method : {0, 1, 2, 3}) {
        CaptureHarness h(method);
        h.catalog.devices = {{QStringLiteral("A")}};
        ASSERT_TRUE(h.open());
        EXPECT_EQ(h.timer.Enabled(), method == 2);
        EXPECT_EQ(h.waveIn->window().loaded(), method == 0 || method == 3);
        h.feedSlots(2);
        h.waveIn->CloseWaveIn();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(h.timer.Enabled());
        EXPECT_FALSE(h.waveIn->window().loaded());
        EXPECT_TRUE(h.sink.buffers.empty()) << method;
    }
}

TEST(CaptureFailure, AVanishedDeviceIsTriedAgainUntilItIsBack) {
    CaptureHarness h(1);
    h.catalog.devices = {{QStringLiteral("USB"), audio::WAVE_FORMAT_4S16, CountingFrames, 1000, 3000}};
    ASSERT_TRUE(h.open());
    h.catalog.devices[0].name = QStringLiteral("gone"); // unplugged: the catalogue cannot serve it
    h.feedSlots(2);
    h.notify();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(h.capture.WaveInHandle, 0);
    EXPECT_EQ(h.log.text().count(QStringLiteral("ERROR\tcapture device USB: cannot be opened")), 1);

    h.catalog.devices[0] = {QStringLiteral("USB")}; // plugged in again
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (h.capture.WaveInHandle != 0) loop.quit();
    });
    check.start(20);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_NE(h.capture.WaveInHandle, 0);
    EXPECT_TRUE(h.log.text().contains(QStringLiteral("INFO\tcapture reopened")));
    EXPECT_EQ(h.log.text().count(QStringLiteral("cannot be opened")), 1); // retries stay quiet
}

// The program ends: what the device captured and the owner has not handled yet (slots told
// but not handled, the backlog behind them, the slot it was filling) is handled in order
// before anything closes, whatever the notification method.
TEST_P(Method, HandingOverAtTheEndLosesNothingCaptured) {
    CaptureHarness h(GetParam());
    h.settings.RecordingBuffers = 4;
    h.catalog.devices = {{QStringLiteral("A"), audio::WAVE_FORMAT_4S16, CountingFrames, 1000}};
    ASSERT_TRUE(h.open());
    h.feedSlots(2);
    h.notify();
    // Then the owner falls behind: every slot fills and more than 7 slots' worth wait in the
    // backlog, the last of it less than a slot.
    std::int64_t fed = h.fedFrames;
    while (fed < 13 * 2205 + 500) fed += h.waveIn->device().pump();
    ASSERT_NE(fed % 2205, 0);
    ASSERT_GT(h.waveIn->device().backlogFrames(), 0);
    int batches = 0;
    h.waveIn->HandOverCaptured([&] { ++batches; });
    EXPECT_EQ(h.received().size(), counting(fed).size()) << GetParam();
    EXPECT_EQ(h.received(), counting(fed)) << GetParam();
    EXPECT_GE(batches, 3); // 4 slots at a time
    EXPECT_EQ(h.waveIn->overruns(), 0u);
    h.notify(); // nothing is handled twice
    EXPECT_EQ(h.received(), counting(fed)) << GetParam();
    h.waveIn->CloseWaveIn();
    EXPECT_EQ(h.capture.WaveInHandle, 0);
}

// Before a media-data poll the slots the device has filled and told are handled, in order
// and once, whatever the notification method; the slot it is still filling waits.
TEST_P(Method, CatchingUpHandlesWhatTheDeviceFilledAndNothingMore) {
    CaptureHarness h(GetParam());
    h.settings.RecordingBuffers = 4;
    h.catalog.devices = {{QStringLiteral("A"), audio::WAVE_FORMAT_4S16, CountingFrames, 1000}};
    ASSERT_TRUE(h.open());
    h.feedSlots(3);
    EXPECT_TRUE(h.received().empty());
    h.waveIn->CatchUp();
    const std::int64_t handled = std::int64_t(h.received().size()) / 2; // frames
    EXPECT_GE(handled, 3 * 2205) << GetParam();
    EXPECT_EQ(handled % 2205, 0); // whole slots only
    EXPECT_LE(handled, h.fedFrames);
    EXPECT_EQ(h.received(), counting(handled)) << GetParam();
    h.waveIn->CatchUp();
    EXPECT_EQ(std::int64_t(h.received().size()) / 2, handled); // nothing is handled twice
}

// A device that went away is tried again within a quarter of a second, then less often; the
// log says how long capture was gone.
TEST(CaptureFailure, AVanishedDeviceIsTriedAgainSoonAndTheGapIsLogged) {
    base::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    base::ScopedClock scoped(clock);
    CaptureHarness h(1);
    h.catalog.devices = {{QStringLiteral("USB"), audio::WAVE_FORMAT_4S16, CountingFrames, 1000, 3000}};
    ASSERT_TRUE(h.open());
    h.catalog.devices[0].name = QStringLiteral("gone");
    h.feedSlots(2);
    h.notify();
    QCoreApplication::sendPostedEvents(); // the first attempt, at once
    const int first = h.catalog.opened;
    // Real time passes for the retry timer; the fake clock says how long the device is gone.
    const auto wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    wait(1100);
    EXPECT_GE(h.catalog.opened - first, 2); // every 250 ms (at least twice, on a busy machine)
    clock.advanceMs(12000);                 // gone for longer: every 2 s from now on
    wait(300);
    const int later = h.catalog.opened;
    wait(1100);
    EXPECT_LE(h.catalog.opened - later, 1);
    h.catalog.devices[0] = {QStringLiteral("USB")};
    clock.advanceMs(1500);
    wait(2300);
    ASSERT_NE(h.capture.WaveInHandle, 0);
    EXPECT_TRUE(h.log.text().contains(QStringLiteral("INFO\tcapture reopened after a gap of 13.50 s")))
        << h.log.text().toStdString();
}

// The gap runs from the last audio the device delivered, however late the failure is handled
// (a busy machine): the log tells how long sound was really missing.
TEST(CaptureFailure, TheGapRunsFromTheLastAudioCapturedNotFromWhenTheFailureIsHandled) {
    base::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    base::ScopedClock scoped(clock);
    CaptureHarness h(1);
    h.catalog.devices = {{QStringLiteral("USB"), audio::WAVE_FORMAT_4S16, CountingFrames, 1000, 3000}};
    ASSERT_TRUE(h.open());
    clock.advanceMs(500);
    while (h.waveIn->device().pump() > 0) {
    } // the last audio, then the device fails
    clock.advanceMs(2000); // before the owner gets round to it
    h.notify();            // finds the failure and opens the device again at once
    ASSERT_NE(h.capture.WaveInHandle, 0);
    EXPECT_TRUE(h.log.text().contains(QStringLiteral("INFO\tcapture reopened after a gap of 2.00 s")))
        << h.log.text().toStdString();
}

// A start whose window comes late: the device the stored settings name records from the
// start, and the window's opening takes it over, with everything it kept, only when it opens
// that device in the same way; any other opening starts afresh, without an error.
TEST(CaptureEarlyStart, TheWindowTakesTheEarlyDeviceOverOnlyWhenItOpensTheSame) {
    struct Case {
        const char *name;
        StoredCapture stored;
        bool started, takenOver;
    };
    const QString names = QStringLiteral("A;B;");
    const Case cases[] = {
        {"same", {names, 1, false, 0, 30}, true, true},
        {"other rate", {names, 1, true, 0, 30}, true, false},
        {"other slots", {names, 1, false, 0, 20}, true, false},
        {"other method", {names, 1, false, 1, 30}, true, false},
        {"other device", {names, 0, false, 0, 30}, true, false},
        {"devices changed", {QStringLiteral("A;"), 0, false, 0, 30}, false, false},
        {"first start", {QString(), 1, false, 0, 30}, false, false},
        {"index past the list", {names, 2, false, 0, 30}, false, false},
        {"method out of range", {names, 1, false, 4, 30}, false, false},
    };
    for (const Case &c : cases) {
        CaptureHarness h(0);
        h.catalog.devices = {{QStringLiteral("A")}, {QStringLiteral("B")}};
        EXPECT_EQ(h.waveIn->StartEarly(c.stored), c.started) << c.name;
        EXPECT_EQ(h.catalog.opened, c.started ? 1 : 0) << c.name;
        // Half a second plays before the window is there; nothing is handed on meanwhile.
        const int before = c.started ? 22 : 0;
        for (int i = 0; i < before; ++i) ASSERT_GT(h.waveIn->device().pump(), 0) << c.name;
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(h.sink.buffers.empty()) << c.name;

        // The window has loaded the settings and opens device B as it always does.
        h.settings.InputDeviceNames = names;
        h.settings.InputDevice = 1;
        ASSERT_TRUE(h.waveIn->FillInputDevices()) << c.name;
        ASSERT_TRUE(h.view.openedOk) << c.name;
        EXPECT_FALSE(h.waveIn->startedEarly()) << c.name;
        EXPECT_EQ(h.catalog.opened, c.takenOver || !c.started ? 1 : 2) << c.name;
        for (int i = 0; i < 10; ++i) h.waveIn->device().pump();
        h.notify();
        // In order from the device's first frame: taken over, the half second before the window
        // is there first.
        const std::vector<std::int16_t> got = h.received();
        EXPECT_EQ(got, counting(std::int64_t(got.size() / 2))) << c.name;
        EXPECT_EQ(got.size() / 2, std::size_t(c.takenOver ? 32000 / 2205 * 2205 : 10000 / 2205 * 2205)) << c.name;
        EXPECT_FALSE(h.log.text().contains(QStringLiteral("ERROR"))) << c.name;
    }
}
