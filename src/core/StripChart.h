#pragma once

// The strip chart: five channel traces growing to the right over a voltage grid,
// scrolled left by one block copy per step, with time marks and clock labels along
// the top. Nothing of it is kept as data: the traces live only in the picture.

#include <array>
#include <cstdint>

#include "core/MeasurementState.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Services.h"

namespace zeadc {

class StripChart {
  public:
    // The chart's own bookkeeping; all zero until the first step.
    struct Bookkeeping {
        std::array<std::int32_t, kChannels> PrevTraceY{};  // where each current segment starts
        std::array<std::int32_t, kChannels> TraceY{};      // where each latest segment ended
        std::int32_t GridLines = 0;     // divisions of the last redraw, clamped to 1..100
        std::int32_t GridMaxVolts = 0;  // full-scale volts of the last redraw
        std::int32_t DrawnHeight = 0;   // panel size at the last redraw
        std::int32_t DrawnWidth = 0;
        std::int32_t TickAccum = 0;   // pixels since the last time mark
        std::int32_t TickCount = 0;   // time marks since the last wide one
        std::int32_t LabelAccum = 0;  // pixels since the last time label
        std::int32_t LastSecond = 0;  // clock second of the last time label
    };

    // Geometry of the picture, in pixels from the panel's edges.
    static constexpr int kScaleWidth = 40;       // right strip that holds the scale labels
    static constexpr int kTopMargin = 25;        // y of the full-scale line
    static constexpr int kBottomMargin = 15;     // the zero line lies this far above the bottom
    static constexpr int kScrollReserve = 45;    // room kept right of the newest segment
    static constexpr int kLabelSpacing = 50;     // a time label needs more pixels than this
    static constexpr int kTickSpacing = 4;       // a time mark needs more pixels than this
    static constexpr int kTicksPerWideMark = 4;  // every fifth mark is wide

    // A limit that keeps odd counts from overflowing the chart.
    static constexpr int kMaxTraceOffset = 1 << 24;

    StripChart(MeasurementState& state, Canvas& canvas, Clock& clock, Desktop& desktop);

    // Start-up: the whole picture in the background colour, no grid yet.
    void fillBackground();

    // The redraw: clears the picture and draws the grid with its voltage scale for a
    // panel of the given size. The traces continue from where they were.
    void Button3Click(int panelWidth, int panelHeight);

    // One chart step of the measurement tick: redraw when the grid fields or the panel
    // size changed, one segment per channel, advance, scroll, time mark, time label.
    void step(int panelWidth, int panelHeight);

    const Bookkeeping& bookkeeping() const { return book_; }

    // The y of a count sum on a panel of the given height: S = 0 on the zero line
    // (H - 15), S = 1024 on the full-scale line (25).
    static std::int32_t traceY(long double countSum, int panelHeight);

    // The step the chart works with on a panel of that width: the state's PlotStep, taken
    // as 1 below 1 and as the widest step that keeps the newest segment whole in view above
    // that (a third of the panel less the room kept at the right).
    std::int32_t effectivePlotStep(int panelWidth) const;
    static std::int32_t widestPlotStep(int panelWidth);
    // The grid divisions the redraw works with, from the integer value of the field.
    static std::int32_t clampGridLines(std::int32_t lines);

  private:
    bool needsRedraw(int panelWidth, int panelHeight) const;
    void drawGrid(int panelWidth, int panelHeight);
    void drawSegments(int panelHeight, std::int32_t plotStep);
    void scroll(int panelWidth, int panelHeight, std::int32_t plotStep);
    void drawTimeMark(std::int32_t plotStep);
    void drawTimeLabel(std::int32_t plotStep);

    MeasurementState& state_;
    Canvas& canvas_;
    Clock& clock_;
    Desktop& desktop_;
    Bookkeeping book_;
};

}  // namespace zeadc
