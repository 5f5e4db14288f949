#pragma once
// The level meter of the audio tab: two channel bars of the peaks since the last tick and the
// histogram of the last 10 seconds of levels with its smallest and largest value. A tick
// draws only what changed: a bar whose peak is unchanged stays, and the histogram draws the
// levels added since it was last drawn (and the one before, which a marker may have
// changed), scrolling once the history is full; it can be frozen and then read column by
// column.
#include "framework/forms/picture_box.h"
#include "recorder/engine/level_history.h"

#include <QLabel>
#include <array>
#include <cstdint>

namespace rec {

struct MeterValues {
    std::int32_t &PeakLeft;
    std::int32_t &PeakRight;
    const engine::LevelHistoryList &LevelHistory;
    int SilenceAmplitude;
    bool &RedrawHistogram;
    std::int32_t &HistogramMin;
    std::int32_t &HistogramMax;
};

class LevelMeter {
public:
    LevelMeter(fw::forms::PictureBox &vu, fw::forms::PictureBox &histogram, QLabel &max, QLabel &min);

    // tmrVU Timer.
    void Tick(MeterValues v);
    // picHistogram Click: freezes or releases the histogram.
    void Click(const engine::LevelHistoryList &history, bool &redrawHistogram);
    // picHistogram MouseMove while frozen: the level of the column at x as the tool tip.
    void MouseMove(double x, std::int32_t histogramMin);

    bool HistogramFrozen = false;
    std::array<std::int32_t, 201> FrozenLevels{}; // 1..200

    // The histogram drawn completely from history, as a full redraw draws it.
    static void DrawHistogram(fw::forms::PictureBox &box, const engine::LevelHistoryList &history, int first,
                              int silenceAmplitude);

private:
    void drawBar(double x1, double x2, std::int32_t peak);

    fw::forms::PictureBox &vu_;
    fw::forms::PictureBox &histogram_;
    QLabel &max_;
    QLabel &min_;
    // What the last drawing showed, so that a tick draws only what changed since.
    std::uint64_t drawnAppended_ = 0; // LevelHistory.Appended()
    int drawnCount_ = 0;
    std::int32_t drawnNewest_ = 0;
    std::int32_t drawnLeft_ = -1, drawnRight_ = -1;
};

} // namespace rec
