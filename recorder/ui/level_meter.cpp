#include "recorder/ui/level_meter.h"

#include "base/convert.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace rec {

namespace {

constexpr double Full = 32768;
constexpr double Half = 16384;
constexpr double Loud = 27852.8; // 85 % of full scale
constexpr int Columns = engine::LevelHistoryList::Capacity;

const QColor Yellow(255, 255, 0), Green(0, 255, 0), Red(255, 0, 0), Black(0, 0, 0), Grey(128, 128, 128),
    Blue(0, 0, 255), LightGrey(224, 224, 224), White(255, 255, 255);

} // namespace

LevelMeter::LevelMeter(fw::forms::PictureBox &vu, fw::forms::PictureBox &histogram, QLabel &max, QLabel &min)
    : vu_(vu), histogram_(histogram), max_(max), min_(min) {
    vu_.SetScale(0, 0, 19, Full);
    histogram_.SetScale(1, 0, Columns, Full);
    histogram_.SetOverlay([this](QPainter &p) {
        const int w = histogram_.Image().width(), h = histogram_.Image().height();
        p.setPen(Red);
        p.drawLine(0, histogram_.PixelY(Full - Loud), w - 1, histogram_.PixelY(Full - Loud));
        p.setPen(Green);
        p.drawLine(0, histogram_.PixelY(Full - Half), w - 1, histogram_.PixelY(Full - Half));
        p.setPen(Grey);
        for (int x = 20; x < Columns; x += 20) p.drawLine(x - 1, h - 4, x - 1, h - 1);
    });
}

void LevelMeter::drawBar(double x1, double x2, std::int32_t peak) {
    const double top = Full - peak;
    if (peak <= Half) {
        vu_.FillBox(x1, Full, x2, top, Yellow);
    } else if (peak <= Loud) {
        vu_.FillBox(x1, Full, x2, Half, Yellow);
        vu_.FillBox(x1, Half, x2, top, Green);
    } else {
        vu_.FillBox(x1, Full, x2, Half, Yellow);
        vu_.FillBox(x1, Half, x2, Full - Loud, Green);
        vu_.FillBox(x1, Full - Loud, x2, top, Red);
    }
    vu_.FillBox(x1, 0, x2, top, White);
}

void LevelMeter::DrawHistogram(fw::forms::PictureBox &box, const engine::LevelHistoryList &history, int first,
                               int silenceAmplitude) {
    for (int i = first; i <= history.Count(); ++i) {
        const std::int32_t v = history.Item(i - 1);
        if (v == -1) {
            box.VerticalLine(i, 0, Full, Black);
        } else if (v < 0) {
            box.VerticalLine(i, Full, Full - std::abs(v), Grey);
            box.VerticalLine(i, 0, Full - std::abs(v), Red);
        } else {
            box.VerticalLine(i, Full, Full - v, Blue);
            box.VerticalLine(i, 0, Full - v, v > silenceAmplitude ? White : LightGrey);
        }
    }
}

void LevelMeter::Tick(MeterValues v) {
    // A bar whose peak is the one drawn last already shows it.
    if (v.PeakLeft != drawnLeft_) drawBar(0, 8, v.PeakLeft);
    if (v.PeakRight != drawnRight_) drawBar(10, 19, v.PeakRight);
    drawnLeft_ = v.PeakLeft;
    drawnRight_ = v.PeakRight;
    v.PeakLeft = 0;
    v.PeakRight = 0;
    if (HistogramFrozen) return;

    const engine::LevelHistoryList &h = v.LevelHistory;
    const std::uint64_t added = h.Appended() - std::min(drawnAppended_, h.Appended());
    const std::int32_t newest = h.Count() ? h.Newest() : 0;
    if (!v.RedrawHistogram && added == 0 && h.Count() == drawnCount_ && newest == drawnNewest_) return;
    v.HistogramMin = 32768;
    v.HistogramMax = 0;
    int first = 1;
    if (v.RedrawHistogram || added >= std::uint64_t(Columns) || drawnCount_ == 0) {
        v.RedrawHistogram = false;
        histogram_.Clear();
    } else if (h.Count() < Columns && std::uint64_t(h.Count() - drawnCount_) == added) {
        // Still filling: the new columns follow the drawn ones.
        first = drawnCount_;
    } else if (h.Count() == Columns && drawnCount_ == Columns) {
        // Four levels arrive per tick as a rule, but a late tick finds more.
        histogram_.ScrollLeft(int(added));
        first = Columns - int(added);
    } else {
        histogram_.Clear();
    }
    drawnAppended_ = h.Appended();
    drawnCount_ = h.Count();
    drawnNewest_ = newest;
    DrawHistogram(histogram_, h, first, v.SilenceAmplitude);
    for (int i = 0; i < h.Count(); ++i) {
        const std::int32_t e = h.Item(i);
        if (e == -1 || e == -2) continue; // markers of a closed file and of new media data
        const std::int32_t a = std::abs(e);
        v.HistogramMax = std::max(v.HistogramMax, a);
        v.HistogramMin = std::min(v.HistogramMin, a);
    }
    max_.setText(QString::number(v.HistogramMax));
    min_.setText(QString::number(v.HistogramMin));
}

void LevelMeter::Click(const engine::LevelHistoryList &history, bool &redrawHistogram) {
    const bool wasFrozen = HistogramFrozen;
    HistogramFrozen = !HistogramFrozen;
    redrawHistogram = wasFrozen;
    if (!HistogramFrozen) {
        histogram_.setToolTip(QString());
        return;
    }
    FrozenLevels.fill(0);
    for (int i = 1; i <= history.Count(); ++i) FrozenLevels[i] = history.Item(i - 1);
}

void LevelMeter::MouseMove(double x, std::int32_t histogramMin) {
    if (!HistogramFrozen) return;
    const double i = vb::RoundHalfEven(x);
    if (i < 1 || i > Columns) return;
    histogram_.setToolTip(QString::number(std::max(histogramMin, std::abs(FrozenLevels[int(i)]))));
}

} // namespace rec
