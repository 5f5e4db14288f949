#include "platform/audio/wave_in_device.h"

#include <QCoreApplication>
#include <deque>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace audio;

namespace {

// Frames 0, 1, 2, ... (left = n, right = -n, both wrapping at 16 bits) in chunks of a given
// size; fails after a given number of frames.
class CountingSource : public CaptureSource {
public:
    CountingSource(int chunk, std::int64_t failAfter = -1) : chunk_(chunk), failAfter_(failAfter) {}
    bool open(std::uint32_t rate, QString *error) override {
        if (rate == 48000 && refuse48) {
            *error = QStringLiteral("refused");
            return false;
        }
        return true;
    }
    int read(std::int16_t *frames, int maxFrames, QString *error) override {
        if (failAfter_ >= 0 && next_ >= failAfter_) {
            *error = QStringLiteral("unplugged");
            return -1;
        }
        for (int i = 0; i < maxFrames; ++i, ++next_) {
            frames[2 * i] = static_cast<std::int16_t>(next_);
            frames[2 * i + 1] = static_cast<std::int16_t>(-next_);
        }
        return maxFrames;
    }
    int periodFrames() const override { return chunk_; }
    bool refuse48 = false;

private:
    int chunk_;
    std::int64_t failAfter_;
    std::int64_t next_ = 0;
};

struct Slots {
    explicit Slots(int count, int frames) : data(count), headers(count) {
        for (int i = 0; i < count; ++i) {
            data[i].assign(static_cast<std::size_t>(frames) * 2, 0);
            headers[i].lpData = data[i].data();
            headers[i].dwBufferLength = static_cast<std::uint32_t>(frames) * 4;
            headers[i].dwUser = static_cast<std::uintptr_t>(i);
        }
    }
    std::vector<std::vector<std::int16_t>> data;
    std::deque<WaveHeader> headers;
};

class Receiver : public QObject {
public:
    bool event(QEvent *e) override {
        if (e->type() == WaveInEvent::dataType()) {
            std::vector<int> batch;
            for (WaveHeader *h : static_cast<WaveInEvent *>(e)->headers)
                batch.push_back(static_cast<int>(h->dwUser));
            received.push_back(batch);
            return true;
        }
        if (e->type() == WaveInEvent::lostType()) {
            ++lost;
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::vector<int>> received; // the slots of each event
    int lost = 0;
};

WaveInDevice::Options manual(WaveInDevice::Notify n = WaveInDevice::Notify::None, QObject *w = nullptr,
                             std::int64_t backlogFrames = -1) {
    WaveInDevice::Options o;
    o.notify = n;
    o.window = w;
    o.manual = true;
    o.backlogFrames = backlogFrames;
    return o;
}

} // namespace

TEST(WaveInDevice, FillsSlotsInQueueOrderWhateverThePeriod) {
    for (int chunk : {1, 441, 1000, 2205, 5000}) {
        Slots s(3, 2205);
        WaveInDevice dev;
        QString error;
        ASSERT_TRUE(
            dev.open(std::make_unique<CountingSource>(chunk), StereoPcm16(44100), 3, manual(), &error));
        for (int i : {2, 0, 1}) ASSERT_TRUE(dev.addBuffer(&s.headers[i]));
        dev.start();
        while (!s.headers[1].done()) ASSERT_GT(dev.pump(), 0);
        // Slot 2 got frames 0..2204, slot 0 the next ones, slot 1 the third stretch.
        const int order[] = {2, 0, 1};
        for (int k = 0; k < 3; ++k) {
            const WaveHeader &h = s.headers[order[k]];
            EXPECT_TRUE(h.done());
            EXPECT_EQ(h.dwBytesRecorded.load(), 8820u);
            EXPECT_EQ(s.data[order[k]][0], static_cast<std::int16_t>(k * 2205)) << chunk;
            EXPECT_EQ(s.data[order[k]][2 * 2204 + 1], static_cast<std::int16_t>(-(k * 2205 + 2204))) << chunk;
        }
        // What the last read brought past the three slots waits in the backlog.
        EXPECT_EQ(dev.overruns(), 0u) << chunk;
        EXPECT_EQ(dev.backlogFrames(), (chunk - 6615 % chunk) % chunk) << chunk;
    }
}

// No slot queued: the audio waits in the backlog and reaches the slots queued later, in order,
// without a gap; only a full backlog loses audio, counted once per stretch.
TEST(WaveInDevice, KeepsWhatFindsNoSlotAndLosesOnlyWhenTheBacklogIsFull) {
    Slots s(2, 100);
    WaveInDevice dev;
    QString error;
    ASSERT_TRUE(dev.open(std::make_unique<CountingSource>(100), StereoPcm16(44100), 2,
                         manual(WaveInDevice::Notify::None, nullptr, 250), &error));
    dev.addBuffer(&s.headers[0]);
    dev.pump(); // frames 0..99 into slot 0
    dev.pump(); // 100..199 kept
    dev.pump(); // 200..299 kept
    EXPECT_EQ(dev.overruns(), 0u);
    EXPECT_EQ(dev.backlogFrames(), 200);
    dev.pump(); // 300..349 kept, 350..399 lost
    dev.pump(); // lost, same stretch
    EXPECT_EQ(dev.overruns(), 1u);
    EXPECT_EQ(dev.lostFrames(), 150u);
    EXPECT_EQ(dev.backlogFrames(), 250);

    for (std::int16_t expected : {100, 200}) {
        dev.addBuffer(&s.headers[0]);
        dev.pump(); // the backlog's oldest frames first; the new ones queue behind them
        EXPECT_EQ(s.data[0][0], expected);
        EXPECT_EQ(s.data[0][2 * 99], static_cast<std::int16_t>(expected + 99));
    }
    dev.addBuffer(&s.headers[0]);
    dev.pump();
    EXPECT_EQ(s.data[0][0], 300);
    EXPECT_EQ(s.data[0][2 * 49], 349); // the last frame kept, then the first after the loss
    EXPECT_EQ(s.data[0][2 * 50], 500);
    EXPECT_EQ(dev.overruns(), 1u) << "room again: nothing more lost";
    dev.addBuffer(&s.headers[0]);
    dev.addBuffer(&s.headers[1]);
    dev.pump();
    EXPECT_EQ(s.data[0][0], 550);
    EXPECT_EQ(s.data[1][0], 650);
    EXPECT_EQ(dev.backlogFrames(), 150);
    EXPECT_EQ(dev.lostFrames(), 150u);
}

TEST(WaveInDevice, ResetReturnsQueuedSlotsAsDoneWithTheirBytes) {
    Slots s(3, 100);
    WaveInDevice dev;
    QString error;
    ASSERT_TRUE(dev.open(std::make_unique<CountingSource>(30), StereoPcm16(44100), 3, manual(), &error));
    for (auto &h : s.headers) dev.addBuffer(&h);
    dev.pump();
    dev.reset();
    EXPECT_TRUE(s.headers[0].done());
    EXPECT_EQ(s.headers[0].dwBytesRecorded.load(), 120u);
    EXPECT_TRUE(s.headers[2].done());
    EXPECT_EQ(s.headers[2].dwBytesRecorded.load(), 0u);
    EXPECT_EQ(s.headers[2].dwFlags.load() & WHDR_INQUEUE, 0u);
}

TEST(WaveInDevice, RefusedFormatLeavesItClosed) {
    WaveInDevice dev;
    auto src = std::make_unique<CountingSource>(10);
    src->refuse48 = true;
    QString error;
    EXPECT_FALSE(dev.open(std::move(src), StereoPcm16(48000), 2, manual(), &error));
    EXPECT_EQ(error, QStringLiteral("refused"));
    EXPECT_FALSE(dev.isOpen());
    WaveFormat mono = StereoPcm16(44100);
    mono.nChannels = 1;
    EXPECT_FALSE(dev.open(std::make_unique<CountingSource>(10), mono, 2, manual(), &error));
}

TEST(WaveInDevice, PostsTheSlotsOfOneReadInOneEventAndOneWhenTheDeviceIsLost) {
    Receiver r;
    Slots s(4, 50);
    WaveInDevice dev;
    QString error;
    ASSERT_TRUE(dev.open(std::make_unique<CountingSource>(75, 200), StereoPcm16(44100), 4,
                         manual(WaveInDevice::Notify::Window, &r), &error));
    for (auto &h : s.headers) dev.addBuffer(&h);
    while (dev.pump() > 0) {
    } // reads 75, 150, 225 frames, then fails
    EXPECT_TRUE(dev.failed());
    EXPECT_EQ(dev.failure(), QStringLiteral("unplugged"));
    QCoreApplication::sendPostedEvents(&r);
    EXPECT_EQ(r.received, (std::vector<std::vector<int>>{{0}, {1, 2}, {3}}));
    EXPECT_EQ(r.lost, 1);
}

TEST(WaveInDevice, CaptureThreadFillsSlotsWithoutWaitingForTheOwner) {
    Slots s(8, 64);
    WaveInDevice dev;
    QString error;
    WaveInDevice::Options o;
    o.backlogFrames = 1000;
    ASSERT_TRUE(dev.open(std::make_unique<CountingSource>(50), StereoPcm16(44100), 8, o, &error));
    for (auto &h : s.headers) dev.addBuffer(&h);
    dev.start();
    // Nobody re-queues: the thread fills all eight, fills its backlog, then counts an overrun
    // and keeps going.
    while (dev.overruns() == 0) std::this_thread::yield();
    dev.close();
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(s.headers[i].done());
        EXPECT_EQ(s.data[i][0], static_cast<std::int16_t>(i * 64));
    }
}
