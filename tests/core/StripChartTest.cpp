/*
 * Runs the chart step by step against a canvas that records every operation, and compares exact
 * coordinates, colours and texts. A step redraws the grid when its size or fields call for it,
 * then draws one segment per channel from the last point to the new one, adds time marks and
 * labels as the distance grows, and scrolls the picture once the newest point reaches the right
 * margin. Input goes in through the shared MeasurementState; PlotX in that state and the chart's
 * bookkeeping carry the position from step to step, so the order of calls in a test matters.
 */
#include "core/StripChart.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Conversions.h"
#include "support/RecordingCanvas.h"

namespace zeadc {
namespace {

using test::CopyOp;
using test::FillOp;
using test::LineOp;
using test::RecordingCanvas;
using test::TextOp;

// At this height the trace has 225 pixels, from the full-scale line at y 25 to the zero line at y
// 250; the last 40 pixels of the width belong to the scale labels.
constexpr int kW = 1000;
constexpr int kH = 265;

class StripChartTest : public ::testing::Test {
  protected:
    // With a step of 1, PlotX equals the number of steps taken until scrolling begins. The scale
    // labels compared below need the decimal comma.
    void SetUp() override {
        setDecimalSeparator(',');
        state.setDefaultColors();
        state.PlotStep = 1;
    }

    // Another `w` or `h` than before is how a test resizes the panel, since the chart is told its
    // size with each call.
    void steps(int n, int w = kW, int h = kH) {
        for (int i = 0; i < n; ++i) chart.step(w, h);
    }

    // Time marks: short vertical lines from y 14 to y 22.
    std::vector<LineOp> timeMarks() const {
        std::vector<LineOp> marks;
        for (const auto& l : canvas.lines())
            if (l.y0 == 14 && l.y1 == 22 && l.x0 == l.x1) marks.push_back(l);
        return marks;
    }
    // Time labels: texts along the top edge.
    std::vector<TextOp> timeLabels() const {
        std::vector<TextOp> labels;
        for (const auto& t : canvas.texts())
            if (t.y == 0) labels.push_back(t);
        return labels;
    }

    MeasurementState state;
    RecordingCanvas canvas;
    FixedClock clock{DateTime{2024, 5, 17, 12, 34, 56}};
    FixedDesktop desktop{DesktopSize{1920, 1080}};
    // Built on the four members above, so they must be declared before it.
    StripChart chart{state, canvas, clock, desktop};
};

TEST_F(StripChartTest, FillBackgroundCoversTheDesktopInTheBackColour) {
    desktop.set({1280, 1024});
    state.BackColor = rgb(1, 2, 3);
    chart.fillBackground();
    ASSERT_EQ(canvas.ops.size(), 1u);
    const FillOp fill = canvas.fills().at(0);
    // The fill starts one pixel outside the top left corner and takes its size from the desktop,
    // not from the panel.
    EXPECT_EQ(fill.rect.left, -1);
    EXPECT_EQ(fill.rect.top, -1);
    EXPECT_EQ(fill.rect.right, 1280);
    EXPECT_EQ(fill.rect.bottom, 1024);
    EXPECT_EQ(fill.brush, rgb(1, 2, 3));
}

// `lineYs` and `labels` run side by side: labels[j] is the text at lineYs[j]. `expectedDivisions`
// is the number after the limits, so the field "0" expects 1.
struct GridCase {
    const char* lines;
    const char* volts;
    int expectedDivisions;
    std::string fullScaleLabel;
    std::vector<int> lineYs;
    std::vector<std::string> labels;
};

class GridTest : public StripChartTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, RedrawDrawsLinesAndScaleLabels) {
    const GridCase& c = GetParam();
    state.GridLinesEdit.setText(c.lines);
    state.FullScaleEdit.setText(c.volts);
    chart.Button3Click(kW, kH);

    ASSERT_FALSE(canvas.ops.empty());
    // The background must come first, since a later fill would cover the grid.
    ASSERT_TRUE(std::holds_alternative<FillOp>(canvas.ops.front()));
    EXPECT_EQ(canvas.fills().size(), 1u);
    EXPECT_EQ(canvas.fills()[0].brush, clSilver);

    // Each pass draws its line, then the full-scale line again.
    const int right = kW - 40;
    std::vector<LineOp> expectedLines;
    std::vector<TextOp> expectedTexts;
    for (std::size_t j = 0; j < c.lineYs.size(); ++j) {
        const int y = c.lineYs[j];
        expectedLines.push_back(LineOp{0, y, right, y, clHotLight, 1});
        expectedLines.push_back(LineOp{0, 25, right, 25, clHotLight, 1});
        expectedTexts.push_back(TextOp{right + 2, 15, c.fullScaleLabel, clHotLight, clSilver});
        expectedTexts.push_back(TextOp{right + 2, y - 10, c.labels[j], clHotLight, clSilver});
    }
    EXPECT_EQ(canvas.lines(), expectedLines);
    EXPECT_EQ(canvas.texts(), expectedTexts);

    const auto& book = chart.bookkeeping();
    EXPECT_EQ(book.GridLines, c.expectedDivisions);
    EXPECT_EQ(book.DrawnHeight, kH);
    EXPECT_EQ(book.DrawnWidth, kW);
}

// Ten divisions are 22.5 pixels apart. The distance is rounded, ties to even, before 25 is added:
// 22.5 gives 22 and y 47, 67.5 gives 68 and y 93. The loop ends after the first line at or below
// the panel's height, so one line under zero is still drawn.
INSTANTIATE_TEST_SUITE_P(
    Examples, GridTest,
    ::testing::Values(
        // The zero line at H - 15 = 250; the next line lies below the edge and ends the loop.
        GridCase{"10",
                 "10",
                 10,
                 "10,0",
                 {47, 70, 93, 115, 137, 160, 183, 205, 227, 250, 273},
                 {"9,0", "8,0", "7,0", "6,0", "5,0", "4,0", "3,0", "2,0", "1,0", "0,0", "-1,0"}},
        // Ties to even (112.5 -> 112) and the two-decimal labels of "0.0#".
        GridCase{
            "4", "5", 4, "5,0", {81, 137, 194, 250, 306}, {"3,75", "2,5", "1,25", "0,0", "-1,25"}},
        // Zero divisions and (our choice) negative ones are drawn as one.
        GridCase{"0", "10", 1, "10,0", {250, 475}, {"0,0", "-10,0"}},
        GridCase{"-3", "10", 1, "10,0", {250, 475}, {"0,0", "-10,0"}},
        // Texts that are not integers: one division of 1 volt.
        GridCase{"abc", "2,5", 1, "1,0", {250, 475}, {"0,0", "-1,0"}}));

TEST_F(StripChartTest, OverHundredDivisionsAreDrawnAsHundred) {
    state.GridLinesEdit.setText("150");
    chart.Button3Click(kW, kH);
    EXPECT_EQ(chart.bookkeeping().GridLines, 100);
    // Lines every 2.25 pixels from 27 on; the 107th, at 266, is the first at or below H.
    const auto lines = canvas.lines();
    // Each division gives two lines, its own and the full-scale one, so division n is at index 2 *
    // (n - 1): number 100 at 225 + 25 = 250, number 107 at 241 + 25 = 266.
    ASSERT_EQ(lines.size(), 2u * 107u);
    EXPECT_EQ(lines[0].y0, 27);
    EXPECT_EQ(lines[2 * 99].y0, 250);
    EXPECT_EQ(lines[2 * 106].y0, 266);
}

struct RedrawCase {
    const char* lines;
    const char* volts;
    std::size_t redrawsInFourSteps;
};

class RedrawCheckTest : public StripChartTest, public ::testing::WithParamInterface<RedrawCase> {};

// The first step draws the grid in any case, so 1 means that the three later steps found nothing
// changed. A field the chart had to correct, such as "150" drawn as 100, goes on differing from
// what was drawn, and four steps give four redraws.
TEST_P(RedrawCheckTest, FieldsOutsideTheGridRulesRedrawEveryTick) {
    state.GridLinesEdit.setText(GetParam().lines);
    state.FullScaleEdit.setText(GetParam().volts);
    steps(4);
    EXPECT_EQ(canvas.fills().size(), GetParam().redrawsInFourSteps);
}

INSTANTIATE_TEST_SUITE_P(Fields, RedrawCheckTest,
                         ::testing::Values(RedrawCase{"10", "10", 1}, RedrawCase{"1", "10", 1},
                                           RedrawCase{"100", "0", 1}, RedrawCase{"0", "10", 4},
                                           RedrawCase{"150", "10", 4}, RedrawCase{"-3", "10", 4},
                                           RedrawCase{"x", "10", 4}, RedrawCase{"10", "abc", 4}));

TEST_F(StripChartTest, ResizingRedrawsExactlyOnceAtTheNextStep) {
    steps(3);
    EXPECT_EQ(canvas.fills().size(), 1u);
    // First the width changes alone, then the height: either is enough for one redraw, and the
    // steps after it add none.
    steps(3, 1200, kH);
    EXPECT_EQ(canvas.fills().size(), 2u);
    steps(3, 1200, 300);
    EXPECT_EQ(canvas.fills().size(), 3u);
    EXPECT_EQ(chart.bookkeeping().DrawnWidth, 1200);
    EXPECT_EQ(chart.bookkeeping().DrawnHeight, 300);
    // The grid of the new size ends 40 pixels left of the new right edge.
    bool newGridSeen = false;
    for (const auto& l : canvas.lines()) newGridSeen |= l.y0 == 25 && l.x1 == 1160;
    EXPECT_TRUE(newGridSeen);
}

TEST_F(StripChartTest, FirstSegmentsStartAtZeroAndFollowTheScale) {
    state.RawCount = {0, 512, 1024, 0, 0};
    // One offset step is 1024 / 200 = 5.12 counts, or 1.125 pixels here, so a step up puts y at
    // 248.875, drawn as 249, and a step down at 251.125, drawn as 251.
    state.OffsetStep = {0, 0, 0, 1, -1};
    state.LineWidth = {0, 1, 2, 3, 10};
    chart.step(kW, kH);
    const auto lines = canvas.lines();
    ASSERT_GE(lines.size(), 5u);
    // The first step draws the grid too, so the five segments are the last lines. They start at
    // the corner because there is no earlier point.
    const std::vector<LineOp> segments(lines.end() - 5, lines.end());
    const std::vector<LineOp> expected{{0, 0, 1, 250, clAqua, 0},  // zero line
                                       {0, 0, 1, 137, clBlue, 1},  // 152.5 rounds to even
                                       {0, 0, 1, 25, clRed, 2},    // full-scale line
                                       {0, 0, 1, 249, clLime, 3},  // one offset step up: 263.875
                                       {0, 0, 1, 251, clYellow, 10}};
    EXPECT_EQ(segments, expected);
    EXPECT_EQ(state.PlotX, 1);

    canvas.clear();
    state.RawCount[0] = 1024;
    chart.step(kW, kH);
    // No grid is drawn this time, so index 0 is channel 1, starting where its last segment ended.
    EXPECT_EQ(canvas.lines().at(0), (LineOp{1, 250, 2, 25, clAqua, 0}));
    EXPECT_EQ(chart.bookkeeping().PrevTraceY[0], 250);
    EXPECT_EQ(chart.bookkeeping().TraceY[0], 25);
    EXPECT_EQ(state.PlotX, 2);
}

TEST_F(StripChartTest, VerticalScaleMapsCountSums) {
    struct Case {
        long double sum;
        int height;
        int y;
    };
    // The value is H - sum * (H - 40) / 1024, rounded with ties to even, less 15. For 512 at H
    // 265: 265 - 112.5 = 152.5, rounded to 152, less 15 is 137. A sum far out of range stops at
    // -(1 << 24), which keeps y within an int.
    for (const Case& c : {Case{0, 265, 250}, Case{1024, 265, 25}, Case{512, 265, 137},
                          Case{1023, 265, 25}, Case{1, 1000, 984}, Case{512, 1000, 505},
                          Case{-5.12L, 265, 251}, Case{1e12L, 265, -(1 << 24)}}) {
        EXPECT_EQ(StripChart::traceY(c.sum, c.height), c.y) << c.sum << " at H " << c.height;
    }
}

TEST_F(StripChartTest, SegmentsContinueAfterARedraw) {
    state.RawCount[0] = 512;
    steps(10);
    // A redraw repaints the grid but keeps PlotX and the last heights, so the next segment still
    // starts at x 10, y 137, the end of the tenth step.
    chart.Button3Click(kW, kH);
    canvas.clear();
    state.RawCount[0] = 0;
    chart.step(kW, kH);
    EXPECT_TRUE(canvas.fills().empty());
    EXPECT_EQ(canvas.lines().at(0), (LineOp{10, 137, 11, 250, clAqua, 0}));
}

struct MarkCase {
    int plotStep;
    int ticks;
    std::vector<int> xs;
    std::vector<int> widths;
};

class TimeMarkTest : public StripChartTest, public ::testing::WithParamInterface<MarkCase> {};

// A mark falls on the first step that brings the distance since the last mark to 5 pixels or more.
// With a step of 3 that is at 6, and counting starts again from there, so the marks are 6 apart.
TEST_P(TimeMarkTest, MarksFallEveryFivePixelsAndEveryFifthIsWide) {
    state.PlotStep = GetParam().plotStep;
    steps(GetParam().ticks);
    std::vector<int> xs;
    std::vector<int> widths;
    for (const auto& m : timeMarks()) {
        EXPECT_EQ(m.color, clHotLight);
        xs.push_back(m.x0);
        widths.push_back(m.width);
    }
    EXPECT_EQ(xs, GetParam().xs);
    EXPECT_EQ(widths, GetParam().widths);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TimeMarkTest,
    ::testing::Values(
        MarkCase{1, 30, {5, 10, 15, 20, 25, 30}, {1, 1, 1, 1, 2, 1}},
        MarkCase{5, 10, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 2}},
        MarkCase{3, 10, {6, 12, 18, 24, 30}, {1, 1, 1, 1, 2}}));

TEST_F(StripChartTest, TimeLabelNeedsFiftyOnePixelsAndANewSecond) {
    steps(50);
    EXPECT_TRUE(timeLabels().empty());
    // The 51st step takes the distance past 50. The label stands 45 pixels left of PlotX: 51 - 45
    // = 6.
    steps(1);
    ASSERT_EQ(timeLabels().size(), 1u);
    EXPECT_EQ(timeLabels()[0], (TextOp{6, 0, "12:34:56", clHotLight, clSilver}));

    // The second stands still: no label, however far the chart moves.
    steps(149);
    EXPECT_EQ(timeLabels().size(), 1u);
    EXPECT_GT(chart.bookkeeping().LabelAccum, 50);

    // It moves on: the label follows at once, then not before another 51 pixels.
    clock.set(DateTime{2024, 5, 17, 12, 34, 57});
    steps(1);
    ASSERT_EQ(timeLabels().size(), 2u);
    EXPECT_EQ(timeLabels()[1], (TextOp{201 - 45, 0, "12:34:57", clHotLight, clSilver}));
    clock.set(DateTime{2024, 5, 17, 12, 34, 58});
    // Drawing a label starts the distance again at 0, so 50 steps are one too few even though the
    // second has changed.
    steps(50);
    EXPECT_EQ(timeLabels().size(), 2u);
    steps(1);
    EXPECT_EQ(timeLabels().size(), 3u);
}

TEST_F(StripChartTest, NoLabelWhileTheSecondIsTheStartValue) {
    // Second 0 equals the value the chart starts from, so it does not count as new. The distance
    // grows past 50 meanwhile, and the first step in second 1 draws its label at once.
    clock.set(DateTime{2024, 5, 17, 9, 5, 0});
    steps(60);
    EXPECT_TRUE(timeLabels().empty());
    clock.set(DateTime{2024, 5, 17, 9, 5, 1});
    steps(1);
    ASSERT_EQ(timeLabels().size(), 1u);
    EXPECT_EQ(timeLabels()[0].text, "09:05:01");
}

struct SteadyCase {
    int plotStep;
    int plotX;
    int effectiveStep;
};

class SteadyScrollTest : public StripChartTest, public ::testing::WithParamInterface<SteadyCase> {};

TEST_P(SteadyScrollTest, PlotXSettlesAndEachStepMovesThePictureOnce) {
    constexpr int w = 200;
    constexpr int h = 100;
    state.PlotStep = GetParam().plotStep;
    // The chart scrolls once PlotX + 2 * step + 45 would pass the width. At 200 a step of 1
    // settles at 153 (153 + 2 + 45 = 200), and a step of 7 at 140, since 147 + 14 + 45 = 206 is
    // too far.
    steps(200, w, h);
    EXPECT_EQ(state.PlotX, GetParam().plotX);
    canvas.clear();
    steps(1, w, h);
    EXPECT_EQ(state.PlotX, GetParam().plotX);
    const int s = GetParam().effectiveStep;
    const auto copies = canvas.copies();
    ASSERT_EQ(copies.size(), 1u);
    const CopyOp& c = copies[0];
    EXPECT_EQ((std::vector<int>{c.source.left, c.source.top, c.source.right, c.source.bottom}),
              (std::vector<int>{1, 0, w - 40, h}));
    EXPECT_EQ((std::vector<int>{c.dest.left, c.dest.top, c.dest.right, c.dest.bottom}),
              (std::vector<int>{1 - s, 0, w - 40 - s, h}));
    // The newest segment was drawn before the scroll, ending at the old PlotX + step.
    EXPECT_EQ(canvas.lines().at(0).x1, GetParam().plotX + s);
}

INSTANTIATE_TEST_SUITE_P(Steps, SteadyScrollTest,
                         ::testing::Values(SteadyCase{1, 153, 1}, SteadyCase{5, 145, 5},
                                           SteadyCase{7, 140, 7},
                                           // Below 1 (our choice): taken as 1.
                                           SteadyCase{0, 153, 1}, SteadyCase{-4, 153, 1},
                                           // Above (200 - 45) / 3 (our choice): taken as
                                           // that, so PlotX never leaves the picture.
                                           SteadyCase{51, 51, 51}, SteadyCase{52, 51, 51},
                                           SteadyCase{999999999, 51, 51},
                                           SteadyCase{INT32_MAX, 51, 51}));

// However wide the step was, the chart stays on the picture, and a step of 1 afterwards
// brings the newest segment to the right margin within one panel's width of ticks.
TEST_F(StripChartTest, AfterAHugeStepAStepOfOneScrollsAgainWithinAPanelWidth) {
    constexpr int w = 300;
    constexpr int h = 100;
    // At width 300 the greatest step is (300 - 45) / 3 = 85, so 86 is the first one cut. PlotX is
    // not reset between the values: each starts from where the last left the chart.
    for (const std::int32_t huge : {999999999, INT32_MAX, 1 << 20, 300, 86}) {
        SCOPED_TRACE(huge);
        state.PlotStep = huge;
        for (int i = 0; i < 20; ++i) {
            chart.step(w, h);
            EXPECT_GE(state.PlotX, 0);
            EXPECT_LE(state.PlotX + 2 * chart.effectivePlotStep(w) + 45, w);
        }
        state.PlotStep = 1;
        steps(w, w, h);
        EXPECT_EQ(state.PlotX, w - 47);
        canvas.clear();
        steps(1, w, h);
        ASSERT_EQ(canvas.copies().size(), 1u);
        EXPECT_EQ(canvas.copies()[0].dest.left, 0);
    }
}

struct OddPanelCase {
    int width;
    int height;
    std::int32_t plotStep;
};

class OddPanelTest : public StripChartTest, public ::testing::WithParamInterface<OddPanelCase> {};

TEST_P(OddPanelTest, StepsEndAndKeepTheScrollRule) {
    const OddPanelCase& c = GetParam();
    state.PlotStep = c.plotStep;
    state.RawCount = {65535, 0, 1024, 0, 0};
    state.OffsetStep = {INT32_MAX, INT32_MIN, 0, 0, 0};
    // Held in 64 bits, so that 2 * s + 45 below cannot overflow whatever step comes back.
    const std::int64_t s = chart.effectivePlotStep(c.width);
    for (int i = 0; i < 5; ++i) {
        chart.step(c.width, c.height);
        EXPECT_LE(state.PlotX + 2 * s + 45, c.width);
    }
    // The trace has H - 40 pixels, so at 40 or less there is nothing to scale; the texts left are
    // the time labels at y 0.
    if (c.height <= 40) {
        for (const auto& t : canvas.texts()) EXPECT_EQ(t.y, 0) << "no scale on a low panel";
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, OddPanelTest,
                         ::testing::Values(OddPanelCase{10, 10, 1}, OddPanelCase{45, 100, 1},
                                           OddPanelCase{1775, 40, 1}, OddPanelCase{1775, 30, 1},
                                           OddPanelCase{1775, 41, 1}, OddPanelCase{0, 0, 1},
                                           OddPanelCase{-5, -5, 1}, OddPanelCase{300, 265, 0},
                                           OddPanelCase{300, 265, INT32_MAX},
                                           OddPanelCase{300, 265, INT32_MIN}));

}  // namespace
}  // namespace zeadc
