#pragma once

// The history chart's picture of a span of the day: each series a line through its rows in
// time (the outputs as steps, each in a lane of its own below the values), broken between
// runs. The picture is drawn from the rows reduced for the screen: per pixel column and run,
// the first, last, least and greatest value, the blocks' summaries standing for the rows
// they hold; drawEveryRow draws the same from every row and gives the very same pixels.

#include <array>
#include <cstdint>
#include <vector>

#include "history/DayHistory.h"
#include "platform/Picture.h"

namespace zeadc {

struct ChartView {
    double from = 0, to = 86400;  // seconds of the day across the width
    int width = 800;
    int valueHeight = 400;        // the band of the ten numbers, from the top
    double top = 10, bottom = 0;  // the values at its first and last pixel row
    int laneHeight = 0;           // each output's lane below it; 0 hides the outputs
    std::array<bool, kHistorySeries> shown{};
    std::array<std::uint32_t, kHistorySeries> colours{};
    std::uint32_t background = 0xFFFFFFFF;

    int height() const { return valueHeight + kHistoryOutputs * laneHeight; }
    // The pixel column of a moment (far outside the picture for far away moments).
    std::int64_t column(double t) const;
};

void drawReduced(const DayHistory& rows, const ChartView& view, Picture& image);
void drawEveryRow(const DayHistory& rows, const ChartView& view, Picture& image);
// A day larger than memory from the summary of its seconds (each second one piece at its
// start): the lines as the rows would draw them, to within a second.
void drawSeconds(const std::vector<DaySecond>& seconds, const ChartView& view, Picture& image);
// The rows where they hold the whole span, else the day's seconds.
void drawDay(const DayHistory& rows, const DayHistory& day, const ChartView& view, Picture& image);

}  // namespace zeadc
