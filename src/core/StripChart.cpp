#include "core/StripChart.h"

#include <algorithm>
#include <limits>

#include "platform/Conversions.h"

namespace zeadc {

namespace {

constexpr const char* kScalePattern = "0.0#";
constexpr const char* kTimePattern = "hh:mm:ss";
constexpr int kMaxGridLines = 100;
constexpr int kTimeLabelLeft = 45;  // a time label ends about where the newest segment is
constexpr int kTickTop = 14;
constexpr int kTickBottom = 22;
constexpr int kScaleLabelRaise = 10;  // a line's label sits this far above the line
constexpr int kFullScaleLabelTop = 15;

// Counters that may grow without bound while the clock stands still stop at the top.
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

StripChart::StripChart(MeasurementState& state, Canvas& canvas, Clock& clock, Desktop& desktop)
    : state_(state), canvas_(canvas), clock_(clock), desktop_(desktop) {}

void StripChart::fillBackground() {
    const DesktopSize desk = desktop_.size();
    canvas_.setBrushColor(state_.BackColor);
    canvas_.fillRect(Rect{-1, -1, desk.width, desk.height});
}

std::int32_t StripChart::clampGridLines(std::int32_t lines) {
    // A negative count would never let the grid reach the bottom edge: taken as 1.
    if (lines < 1) return 1;
    return std::min(lines, kMaxGridLines);
}

std::int32_t StripChart::widestPlotStep(int panelWidth) {
    // The scroll keeps PlotX + 2 x step + 45 within the panel, and leaves PlotX less than
    // a step below that: up to this step PlotX never goes left of the picture, so the
    // segments, marks and labels stay in view and a smaller step later goes on from there.
    return std::max<std::int32_t>(1, (panelWidth - kScrollReserve) / 3);
}

std::int32_t StripChart::effectivePlotStep(int panelWidth) const {
    // Below 1 the scroll would never end; a wider step would leave the chart far left of
    // the picture, where a step of 1 would take millions of ticks to bring it back.
    return std::clamp<std::int32_t>(state_.PlotStep, 1, widestPlotStep(panelWidth));
}

std::int32_t StripChart::traceY(long double countSum, int panelHeight) {
    const long double h = static_cast<long double>(panelHeight);
    const long double perCount = static_cast<long double>(panelHeight - 40) / 1024.0L;
    const std::int64_t y = roundHalfEven(h - countSum * perCount) - kBottomMargin;
    // Sums far outside the converter's range stay far off the picture without overflowing.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(y, -kMaxTraceOffset, kMaxTraceOffset));
}

void StripChart::Button3Click(int panelWidth, int panelHeight) {
    fillBackground();
    book_.DrawnHeight = panelHeight;
    book_.DrawnWidth = panelWidth;
    drawGrid(panelWidth, panelHeight);
}

void StripChart::drawGrid(int panelWidth, int panelHeight) {
    std::int64_t gridY = 0;
    double ySum = 0.0;
    double labelSum = 0.0;
    book_.GridLines = strToIntDef(state_.GridLinesEdit.text(), 1);
    book_.GridMaxVolts = strToIntDef(state_.FullScaleEdit.text(), 1);
    if (panelHeight <= 0) return;
    book_.GridLines = clampGridLines(book_.GridLines);
    // A panel no higher than the two margins leaves no room for a scale, and the line
    // spacing would not be positive, so the grid would never reach the bottom edge.
    if (panelHeight <= kTopMargin + kBottomMargin) return;

    const int right = panelWidth - kScaleWidth;
    const long double lines = static_cast<long double>(book_.GridLines);
    const long double maxVolts = static_cast<long double>(book_.GridMaxVolts);
    const long double spacing = static_cast<long double>(panelHeight - 40) / lines;
    const long double labelStep = maxVolts / lines;
    const std::string fullScaleText = formatFloat(kScalePattern, maxVolts);

    while (panelHeight > gridY) {
        canvas_.setPenWidth(1);
        canvas_.setPenColor(state_.GridColor);
        ySum = static_cast<double>(static_cast<long double>(ySum) + spacing);
        gridY = roundHalfEven(static_cast<long double>(ySum)) + kTopMargin;
        const int y = static_cast<int>(gridY);
        canvas_.moveTo(0, y);
        canvas_.lineTo(right, y);
        canvas_.moveTo(0, kTopMargin);
        canvas_.lineTo(right, kTopMargin);
        canvas_.setFontColor(state_.GridColor);
        canvas_.textOut(right + 2, kFullScaleLabelTop, fullScaleText);
        labelSum = static_cast<double>(static_cast<long double>(labelSum) + labelStep);
        canvas_.setFontColor(state_.GridColor);
        canvas_.textOut(right + 2, y - kScaleLabelRaise,
                        formatFloat(kScalePattern, maxVolts - static_cast<long double>(labelSum)));
    }
}

bool StripChart::needsRedraw(int panelWidth, int panelHeight) const {
    return strToIntDef(state_.GridLinesEdit.text(), 0) != book_.GridLines ||
           strToIntDef(state_.FullScaleEdit.text(), 0) != book_.GridMaxVolts ||
           panelHeight != book_.DrawnHeight || panelWidth != book_.DrawnWidth;
}

void StripChart::step(int panelWidth, int panelHeight) {
    if (needsRedraw(panelWidth, panelHeight)) Button3Click(panelWidth, panelHeight);
    const std::int32_t plotStep = effectivePlotStep(panelWidth);
    drawSegments(panelHeight, plotStep);
    state_.PlotX = saturatingAdd(state_.PlotX, plotStep);
    scroll(panelWidth, panelHeight, plotStep);
    drawTimeMark(plotStep);
    drawTimeLabel(plotStep);
}

void StripChart::drawSegments(int panelHeight, std::int32_t plotStep) {
    const int x = state_.PlotX;
    const int endX = saturatingAdd(x, plotStep);
    for (int k = 0; k < kChannels; ++k) {
        canvas_.setPenWidth(state_.LineWidth[k]);
        canvas_.setPenColor(state_.ChannelColor[k]);
        book_.PrevTraceY[k] = book_.TraceY[k];
        canvas_.moveTo(x, book_.PrevTraceY[k]);
        book_.TraceY[k] = traceY(countSum(state_.OffsetStep[k], state_.RawCount[k]), panelHeight);
        canvas_.lineTo(endX, book_.TraceY[k]);
    }
}

void StripChart::scroll(int panelWidth, int panelHeight, std::int32_t plotStep) {
    const int right = panelWidth - kScaleWidth;
    const Rect source{1, 0, right, panelHeight};
    const Rect dest{1 - plotStep, 0, right - plotStep, panelHeight};
    // 64-bit sums: the step may be large and PlotX far left on a narrow panel.
    while (static_cast<std::int64_t>(panelWidth) <
           2 * static_cast<std::int64_t>(plotStep) + state_.PlotX + kScrollReserve) {
        canvas_.copyRect(dest, source);
        state_.PlotX = saturatingAdd(state_.PlotX, -plotStep);
    }
}

void StripChart::drawTimeMark(std::int32_t plotStep) {
    book_.TickAccum = saturatingAdd(book_.TickAccum, plotStep);
    if (book_.TickAccum <= kTickSpacing) return;
    canvas_.setPenColor(state_.GridColor);
    canvas_.setPenWidth(1);
    book_.TickCount += 1;
    if (book_.TickCount > kTicksPerWideMark) {
        canvas_.setPenWidth(2);
        book_.TickCount = 0;
    }
    canvas_.moveTo(state_.PlotX, kTickTop);
    canvas_.lineTo(state_.PlotX, kTickBottom);
    book_.TickAccum = 0;
}

void StripChart::drawTimeLabel(std::int32_t plotStep) {
    book_.LabelAccum = saturatingAdd(book_.LabelAccum, plotStep);
    if (book_.LabelAccum <= kLabelSpacing) return;
    // One reading of the clock for both the test and the text, so a label never shows
    // a second other than the one remembered.
    const DateTime now = clock_.now();
    if (now.second == book_.LastSecond) return;
    book_.LastSecond = now.second;
    canvas_.setFontColor(state_.GridColor);
    canvas_.textOut(saturatingAdd(state_.PlotX, -kTimeLabelLeft), 0,
                    formatDateTime(kTimePattern, now));
    book_.LabelAccum = 0;
}

}  // namespace zeadc
