#include "qt/QtCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <utility>
#include <vector>

#include "core/StripChart.h"
#include "platform/Conversions.h"
#include "qt/PictureView.h"
#include "support/EventCounter.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF102030;

class QtCanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureQApplication();
        canvas.setPenColor(rgb(0x10, 0x20, 0x30));
    }

    QRgb px(int x, int y) const { return canvas.image().pixel(x, y); }
    int countInk() const {
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) n += px(x, y) == kInk;
        return n;
    }
    // Every pixel a colour of its own: red = x, green = y.
    static QRgb patternAt(int x, int y) { return qRgb(x, y, 7); }
    void paintPattern() {
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                canvas.setBrushColor(rgb(x, y, 7));
                canvas.fillRect(Rect{x, y, x + 1, y + 1});
            }
        }
    }

    QtCanvas canvas{120, 60};
};

struct ThinLineCase {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> painted;
};

class ThinLineTest : public QtCanvasTest, public ::testing::WithParamInterface<ThinLineCase> {};

TEST_P(ThinLineTest, EndPointIsNotPainted) {
    const ThinLineCase& c = GetParam();
    for (int width : {0, 1}) {
        canvas.setBrushColor(clWhite);
        canvas.fillRect(Rect{0, 0, canvas.width(), canvas.height()});
        canvas.setPenWidth(width);
        canvas.moveTo(c.x0, c.y0);
        canvas.lineTo(c.x1, c.y1);
        for (const auto& [x, y] : c.painted) EXPECT_EQ(px(x, y), kInk) << x << "," << y;
        EXPECT_EQ(countInk(), static_cast<int>(c.painted.size())) << "pen width " << width;
        if (c.x1 >= 0 && c.y1 >= 0 && c.x1 < canvas.width() && c.y1 < canvas.height()) {
            EXPECT_EQ(px(c.x1, c.y1), kWhite);
        }
    }
}

std::vector<std::pair<int, int>> run(int x0, int x1, int y0, int y1) {
    std::vector<std::pair<int, int>> points;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) points.emplace_back(x, y);
    return points;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ThinLineTest,
    ::testing::Values(ThinLineCase{2, 2, 10, 2, run(2, 9, 2, 2)},
                      ThinLineCase{10, 4, 2, 4, run(3, 10, 4, 4)},
                      ThinLineCase{5, 5, 5, 12, run(5, 5, 5, 11)},
                      ThinLineCase{2, 20, 6, 24, {{2, 20}, {3, 21}, {4, 22}, {5, 23}}},
                      ThinLineCase{7, 7, 7, 7, {}},
                      // Far outside: only the visible steps, the same pixels as a short line.
                      ThinLineCase{-1000000, 10, 1000000, 10, run(0, 119, 10, 10)},
                      ThinLineCase{5, -16777216, 6, 30, run(6, 6, 0, 29)},
                      ThinLineCase{50, 59, 50, 100000, run(50, 50, 59, 59)}));

TEST_F(QtCanvasTest, WidePenDrawsAThickLineWithRoundEnds) {
    canvas.setPenWidth(3);
    canvas.moveTo(10, 10);
    canvas.lineTo(30, 10);
    for (int y : {9, 10, 11}) EXPECT_EQ(px(20, y), kInk) << y;
    EXPECT_EQ(px(20, 13), kWhite);
    EXPECT_EQ(px(30, 10), kInk);
    EXPECT_EQ(px(34, 10), kWhite);
    // The wide time mark: two columns.
    canvas.setPenWidth(2);
    canvas.moveTo(50, 14);
    canvas.lineTo(50, 22);
    EXPECT_EQ(px(49, 18), kInk);
    EXPECT_EQ(px(50, 18), kInk);
    EXPECT_EQ(px(48, 18), kWhite);
    EXPECT_EQ(px(51, 18), kWhite);
    // Far end points cost nothing outside the picture.
    canvas.setPenWidth(3);
    canvas.moveTo(-(1 << 24), 40);
    canvas.lineTo(1 << 24, 40);
    EXPECT_EQ(px(0, 40), kInk);
    EXPECT_EQ(px(119, 40), kInk);
}

// The trace widths of the colours window: 0 and 1 both one pixel, 10 ten pixels across.
TEST_F(QtCanvasTest, TraceWidthsPaintThatManyPixelsAcross) {
    for (auto [width, across] : {std::pair{0, 1}, {1, 1}, {2, 2}, {10, 10}}) {
        canvas.setBrushColor(clWhite);
        canvas.fillRect(Rect{0, 0, 120, 60});
        canvas.setPenWidth(width);
        canvas.moveTo(20, 30);
        canvas.lineTo(80, 30);
        int painted = 0;
        for (int y = 0; y < 60; ++y) painted += px(50, y) == kInk ? 1 : 0;
        EXPECT_EQ(painted, across) << "pen width " << width;
    }
}

TEST_F(QtCanvasTest, FillRectIsClippedToThePicture) {
    canvas.setBrushColor(rgb(192, 192, 192));
    canvas.fillRect(Rect{-1, -1, 1920, 1080});
    for (auto [x, y] : {std::pair{0, 0}, {119, 59}, {60, 30}}) EXPECT_EQ(px(x, y), 0xFFC0C0C0);
    canvas.setBrushColor(clWhite);
    canvas.fillRect(Rect{10, 10, 12, 11});
    EXPECT_EQ(px(10, 10), kWhite);
    EXPECT_EQ(px(11, 10), kWhite);
    EXPECT_EQ(px(12, 10), 0xFFC0C0C0);
    EXPECT_EQ(px(10, 11), 0xFFC0C0C0);
}

TEST_F(QtCanvasTest, SystemColoursArePaintedInTheirPlainColour) {
    canvas.setPenColor(clHotLight);
    canvas.moveTo(0, 0);
    canvas.lineTo(2, 0);
    const Color plain = resolveColor(clHotLight);
    EXPECT_EQ(px(0, 0), qRgb(redOf(plain), greenOf(plain), blueOf(plain)));
}

// The chart's scroll on a 100 x 40 panel with step 3: columns 1 .. 59 move left by 3.
TEST_F(QtCanvasTest, ScrollMovesOnlyTheTraceArea) {
    constexpr int w = 100;
    constexpr int h = 40;
    constexpr int s = 3;
    paintPattern();
    canvas.copyRect(Rect{1 - s, 0, w - 40 - s, h}, Rect{1, 0, w - 40, h});
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Column 0 is not part of the moved block: it takes what came from column 3.
            const bool moved = y < h && x < w - 40 - s;
            EXPECT_EQ(px(x, y), moved ? patternAt(x + s, y) : patternAt(x, y)) << x << "," << y;
        }
    }
    // The step's columns left of W - 40 keep their old pixels; the scale area is untouched.
    EXPECT_EQ(px(w - 40 - 1, 5), patternAt(w - 40 - 1, 5));
    EXPECT_EQ(px(w - 40, 5), patternAt(w - 40, 5));
}

struct CopyCase {
    int dx, dy;
};

class OverlapTest : public QtCanvasTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(OverlapTest, OverlappingCopyMovesTheOriginalPixels) {
    const auto [dx, dy] = GetParam();
    paintPattern();
    const Rect source{20, 10, 70, 40};
    canvas.copyRect(Rect{source.left + dx, source.top + dy, source.right + dx, source.bottom + dy},
                    source);
    for (int y = source.top; y < source.bottom; ++y)
        for (int x = source.left; x < source.right; ++x)
            ASSERT_EQ(px(x + dx, y + dy), patternAt(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Offsets, OverlapTest,
                         ::testing::Values(CopyCase{5, 0}, CopyCase{-5, 0}, CopyCase{0, 3},
                                           CopyCase{0, -3}, CopyCase{4, 2}, CopyCase{-4, -2},
                                           CopyCase{7, -1}));

TEST_F(QtCanvasTest, CopyReachingOutsideMovesTheVisiblePart) {
    paintPattern();
    canvas.copyRect(Rect{-50, 0, 100, 60}, Rect{-10, 0, 140, 60});  // left by 40
    for (int x = 0; x < 80; ++x) ASSERT_EQ(px(x, 30), patternAt(x + 40, 30)) << x;
    for (int x = 80; x < 120; ++x) ASSERT_EQ(px(x, 30), patternAt(x, 30)) << x;
    canvas.copyRect(Rect{0, 0, 10, 10}, Rect{500, 500, 510, 510});  // nothing to copy
    EXPECT_EQ(px(0, 0), patternAt(40, 0));
}

TEST_F(QtCanvasTest, TextIsDrawnOpaqueOnTheBrushFromItsTopLeftCorner) {
    canvas.setBrushColor(rgb(192, 192, 192));
    canvas.setFontColor(rgb(255, 0, 0));
    canvas.textOut(10, 20, "-10,0");
    EXPECT_EQ(px(10, 20), 0xFFC0C0C0);
    EXPECT_EQ(px(9, 20), kWhite);
    EXPECT_EQ(px(10, 19), kWhite);
    int glyph = 0;
    int right = 10;
    int bottom = 20;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (px(x, y) == kWhite) continue;
            EXPECT_GE(x, 10);
            EXPECT_GE(y, 20);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            glyph += qRed(px(x, y)) > 200 && qGreen(px(x, y)) < 100;
        }
    }
    EXPECT_GT(glyph, 10);
    // About the size of MS Sans Serif 8 points: a line 13 pixels high.
    EXPECT_GE(bottom - 20 + 1, 11);
    EXPECT_LE(bottom - 20 + 1, 16);
    EXPECT_GE(right - 10 + 1, 20);
    EXPECT_LE(right - 10 + 1, 40);
    canvas.textOut(0, 40, "Линейка времени: 12:34:56");  // UTF-8 text draws
}

TEST_F(QtCanvasTest, ACopyOfThePictureIsNotChangedByLaterDrawing) {
    const QImage before = canvas.image();
    canvas.moveTo(0, 0);
    canvas.lineTo(10, 0);
    EXPECT_EQ(before.pixel(0, 0), kWhite);
    EXPECT_EQ(px(0, 0), kInk);
}

TEST_F(QtCanvasTest, ChartOnThePictureKeepsScaleAndScrollsTraces) {
    setDecimalSeparator(',');
    MeasurementState state;
    state.setDefaultColors();
    state.PlotStep = 2;
    state.RawCount = {0, 512, 1024, 0, 256};
    QtCanvas picture(400, 200);
    FixedClock clock(DateTime{2024, 5, 17, 12, 0, 1});
    FixedDesktop desktop(DesktopSize{400, 200});
    StripChart chart(state, picture, clock, desktop);
    chart.fillBackground();
    constexpr int w = 300;
    constexpr int h = 150;
    for (int i = 0; i < 400; ++i) chart.step(w, h);

    const QImage& img = picture.image();
    const auto plain = [](Color c) {
        const Color p = resolveColor(c);
        return qRgb(redOf(p), greenOf(p), blueOf(p));
    };
    EXPECT_EQ(state.PlotX, 250);  // largest even x with x + 2 * 2 + 45 <= 300
    // The full-scale line reaches W - 41; the scale area beyond it keeps the background
    // apart from its labels, and the picture beyond the panel is never touched.
    EXPECT_EQ(img.pixel(w - 41, 25), plain(clHotLight));
    EXPECT_EQ(img.pixel(w - 40, 25), plain(clSilver));
    EXPECT_EQ(img.pixel(350, 100), plain(clSilver));
    // Steady traces have scrolled into long horizontal runs: the zero line channel at
    // y 135 and the full-scale channel at y 25 (drawn over the grid line).
    const int zeroY = StripChart::traceY(0, h);
    for (int x = 100; x < 240; x += 20) {
        EXPECT_EQ(img.pixel(x, zeroY), plain(clLime)) << x;  // channel 4 drawn after 1
        EXPECT_EQ(img.pixel(x, StripChart::traceY(512, h)), plain(clBlue)) << x;
        EXPECT_EQ(img.pixel(x, 25), plain(clRed)) << x;
    }
}

// Runs the event loop until the view has painted `count` times, or a generous time-out.
void waitForPaints(const test::EventCounter& paints, int count) {
    test::waitFor([&] { return paints.count() >= count; });
    // A little longer, so that a surplus paint would show.
    test::keepRunning(120);
}

TEST_F(QtCanvasTest, ViewRepaintsOnceForManyDrawingCalls) {
    FramePacer pacer;
    PictureView view(canvas, pacer);
    const test::EventCounter paints(&view, QEvent::Paint);
    view.show();
    waitForPaints(paints, 1);
    const int before = paints.count();
    for (int i = 0; i < 100; ++i) {
        canvas.moveTo(0, i % 50);
        canvas.lineTo(100, i % 50);
    }
    waitForPaints(paints, before + 1);
    EXPECT_EQ(paints.count(), before + 1);
    canvas.fillRect(Rect{0, 0, 5, 5});
    waitForPaints(paints, before + 2);
    EXPECT_EQ(paints.count(), before + 2);
}

}  // namespace
}  // namespace zeadc
