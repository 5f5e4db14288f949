// The level meter drawn offscreen: the colour bands of the channel bars, the histogram's
// columns and markers, its smallest and largest level, the incremental drawing (equal to a
// full redraw), the frozen histogram, and every device pixel painted at every scale.
#include "framework/forms/picture_box.h"
#include "recorder/ui/level_meter.h"

#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

#include <random>

namespace rec::testing {
namespace {

const QRgb Yellow = qRgb(255, 255, 0), Green = qRgb(0, 255, 0), Red = qRgb(255, 0, 0),
           White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0), Grey = qRgb(128, 128, 128),
           Blue = qRgb(0, 0, 255), LightGrey = qRgb(224, 224, 224);

class Meter : public ::testing::Test {
protected:
    void Tick(int silence = 100) {
        meter.Tick({peakLeft, peakRight, history, silence, redraw, histMin, histMax});
    }
    // The colour of the bar column x at the level y (0 = bottom, 32768 = top).
    QRgb Bar(int x, double level) const { return vu.Image().pixel(x, vu.PixelY(32768 - level)); }
    QRgb Column(int i, double level) const {
        return histogram.Image().pixel(i - 1, histogram.PixelY(32768 - level));
    }
    void Fill(int n, std::mt19937 &rng) {
        std::uniform_int_distribution<int> level(0, 32767);
        for (int i = 0; i < n; ++i) {
            history.Add(level(rng));
            if (i % 37 == 5) history.ReplaceNewest(-1);
            if (i % 53 == 7) history.NegateNewest();
            if (i % 71 == 9) history.ReplaceNewest(-2);
        }
    }

    fw::forms::PictureBox vu{nullptr, 20, 84};
    fw::forms::PictureBox histogram{nullptr, 200, 84};
    QLabel max, min;
    LevelMeter meter{vu, histogram, max, min};
    engine::LevelHistoryList history;
    std::int32_t peakLeft = 0, peakRight = 0, histMin = 0, histMax = 0;
    bool redraw = true;
};

// The boxes drawn over a backing full of a colour they never use, as a window at 120 and 144
// dpi (scale 1.25 and 1.5) and at scale 2 shows them: no device pixel keeps that colour, also
// after the histogram scrolled.
TEST_F(Meter, BoxesPaintEveryDevicePixelAtEveryScale) {
    const QRgb garbage = qRgb(255, 0, 255);
    std::mt19937 rng(7);
    Fill(250, rng);
    peakLeft = 30000;
    peakRight = 12000;
    Tick();
    Fill(4, rng); // one scroll
    Tick();
    for (const double scale : {1.0, 1.25, 1.5, 2.0})
        for (fw::forms::PictureBox *box : {&vu, &histogram}) {
            SCOPED_TRACE(scale);
            QImage backing(int(std::ceil(box->width() * scale)), int(std::ceil(box->height() * scale)),
                           QImage::Format_RGB32);
            backing.fill(garbage);
            backing.setDevicePixelRatio(scale);
            box->render(&backing, {}, {}, QWidget::RenderFlags()); // no background: the box's own paint
            QStringList stale;
            // The last row and column at a fractional scale belong to the box's neighbours.
            const int w = int(std::floor(box->width() * scale)), h = int(std::floor(box->height() * scale));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (backing.pixel(x, y) == garbage) stale << QStringLiteral("%1,%2").arg(x).arg(y);
            EXPECT_TRUE(stale.isEmpty()) << box->width() << "x" << box->height() << ": " << stale.size()
                                         << " stale device pixels, first " << stale.mid(0, 12).join(u' ').toStdString();
        }
}

TEST_F(Meter, BarsAreYellowToHalfGreenTo85PercentRedAboveAndWhiteOverThePeak) {
    struct Case {
        std::int32_t peak;
        QList<QPair<double, QRgb>> expected;
    };
    const Case cases[] = {
        {10000, {{2000, Yellow}, {9000, Yellow}, {11000, White}, {30000, White}}},
        {20000, {{2000, Yellow}, {15000, Yellow}, {17500, Green}, {19000, Green}, {21500, White}}},
        {30000, {{2000, Yellow}, {17500, Green}, {27000, Green}, {29000, Red}, {31500, White}}},
        {0, {{0, White}, {2000, White}}}, // the white box reaches the bottom
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.peak);
        peakLeft = c.peak;
        peakRight = 32768 - c.peak;
        Tick();
        for (const auto &e : c.expected) {
            EXPECT_EQ(Bar(4, e.first), e.second) << e.first;
            EXPECT_EQ(Bar(0, e.first), e.second) << e.first;
            EXPECT_EQ(Bar(8, e.first), e.second) << e.first;
        }
        EXPECT_EQ(Bar(9, 1000), White); // the gap between the bars
        EXPECT_EQ(peakLeft, 0);
        EXPECT_EQ(peakRight, 0);
    }
    peakRight = 30000;
    Tick();
    EXPECT_EQ(Bar(10, 29000), Red);
    EXPECT_EQ(Bar(19, 29000), Red);
}

TEST_F(Meter, HistogramColumnsShowLevelsSilenceAndMarkers) {
    for (std::int32_t v : {12000, -1, 80, -9000, -2}) history.Add(v);
    Tick(100);
    EXPECT_EQ(Column(1, 6000), Blue);
    EXPECT_EQ(Column(1, 20000), White);
    EXPECT_EQ(Column(2, 60), Black);
    EXPECT_EQ(Column(2, 30000), Black);
    EXPECT_EQ(Column(3, 20000), LightGrey); // at or below the silence level
    EXPECT_EQ(Column(4, 4000), Grey);
    EXPECT_EQ(Column(4, 20000), Red);
    EXPECT_EQ(Column(5, 30000), Red);
    EXPECT_EQ(Column(6, 100), White); // no entry
    // -1 and -2 are no levels.
    EXPECT_EQ(histMin, 80);
    EXPECT_EQ(histMax, 12000);
    EXPECT_EQ(min.text(), QStringLiteral("80"));
    EXPECT_EQ(max.text(), QStringLiteral("12000"));
    EXPECT_FALSE(redraw);

    history.Clear();
    Tick();
    EXPECT_EQ(min.text(), QStringLiteral("32768"));
    EXPECT_EQ(max.text(), QStringLiteral("0"));
}

TEST_F(Meter, IncrementalDrawingEqualsAFullRedraw) {
    std::mt19937 rng(7);
    Fill(250, rng);
    Tick();
    for (int added : {4, 4, 0, 7, 1, 4, 199, 4}) {
        SCOPED_TRACE(added);
        Fill(added, rng);
        if (added == 1) history.ReplaceNewest(-1); // a marker on the newest entry drawn last time
        Tick();
        fw::forms::PictureBox full(nullptr, 200, 84);
        full.SetScale(1, 0, 200, 32768);
        LevelMeter::DrawHistogram(full, history, 1, 100);
        EXPECT_TRUE(full.Image() == histogram.Image());
    }
}

TEST_F(Meter, FrozenHistogramStaysAndShowsTheLevelUnderTheMouse) {
    std::mt19937 rng(3);
    Fill(200, rng);
    Tick();
    const QImage shown = histogram.Image();
    const QString shownMin = min.text();
    meter.Click(history, redraw);
    EXPECT_TRUE(meter.HistogramFrozen);
    EXPECT_FALSE(redraw);
    const std::int32_t third = history.Item(2);
    Fill(8, rng);
    peakLeft = 30000;
    Tick();
    EXPECT_TRUE(histogram.Image() == shown);
    EXPECT_EQ(min.text(), shownMin);
    EXPECT_EQ(Bar(4, 29000), Red); // the bars go on moving
    meter.MouseMove(3.4, 10);
    EXPECT_EQ(histogram.toolTip(), QString::number(std::max(10, std::abs(third))));
    meter.MouseMove(250, 10);
    EXPECT_EQ(histogram.toolTip(), QString::number(std::max(10, std::abs(third))));
    meter.Click(history, redraw);
    EXPECT_FALSE(meter.HistogramFrozen);
    EXPECT_TRUE(redraw);
    EXPECT_TRUE(histogram.toolTip().isEmpty());
    Tick();
    EXPECT_FALSE(histogram.Image() == shown);
}

} // namespace
} // namespace rec::testing
