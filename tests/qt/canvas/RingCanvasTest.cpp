// The canvas whose scroll turns a ring against the canvas that moves every pixel: thousands
// of random steps, every pixel of the picture compared after each one, as the screen, the
// snapshot and the composed picture see it.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <array>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "core/StripChart.h"
#include "platform/Conversions.h"
#include "qt/FramePacer.h"
#include "qt/PictureView.h"
#include "qt/QtCanvas.h"
#include "support/EventCounter.h"
#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

// A small desktop, so that a panel can also be larger than the picture.
constexpr int kDesktopWidth = 360;
constexpr int kDesktopHeight = 240;

// Where two pictures first differ, or "" when they are the same.
std::string firstDifference(const QImage& got, const QImage& want) {
    if (got.size() != want.size()) return "sizes differ";
    for (int y = 0; y < want.height(); ++y) {
        const auto bytes = static_cast<std::size_t>(want.width()) * sizeof(QRgb);
        if (std::memcmp(got.constScanLine(y), want.constScanLine(y), bytes) == 0) continue;
        for (int x = 0; x < want.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) {
                std::ostringstream out;
                out << "pixel " << x << "," << y << ": " << std::hex << got.pixel(x, y)
                    << " instead of " << want.pixel(x, y);
                return out.str();
            }
    }
    return "";
}

// What the screen shows of an area of the canvas.
QImage painted(const QtCanvas& canvas, const QRect& area) {
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.translate(-area.topLeft());
    canvas.paint(painter, area);
    return out;
}

QImage toImage(const Picture& p) {
    QImage out(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) out.setPixel(x, y, p.pixel(x, y));
    return out;
}

// One chart drawing on a canvas of each kind, driven alike.
struct ChartRig {
    explicit ChartRig(QtCanvas::Scroll scroll)
        : canvas(kDesktopWidth, kDesktopHeight, scroll), chart(state, canvas, clock, desktop) {
        state.setDefaultColors();
        chart.fillBackground();
    }
    MeasurementState state;
    QtCanvas canvas;
    FixedClock clock;
    FixedDesktop desktop{DesktopSize{kDesktopWidth, kDesktopHeight}};
    StripChart chart;
};

class RingCanvas : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::ensureQApplication(); }
    void SetUp() override { setDecimalSeparator(','); }

    // Every reader of the ring sees the plain canvas's pixels: the whole picture, the
    // screen's paint of an area and the snapshot's copy of one.
    void expectSamePicture(const std::string& where, std::mt19937& random) {
        const QImage want = plain.canvas.image();
        ASSERT_EQ(firstDifference(ring.canvas.image(), want), "") << where;
        if (random() % 16 != 0) return;
        const int left = static_cast<int>(random() % kDesktopWidth) - 20;
        const int top = static_cast<int>(random() % kDesktopHeight) - 20;
        const QRect area(left, top, 1 + static_cast<int>(random() % kDesktopWidth),
                         1 + static_cast<int>(random() % kDesktopHeight));
        ASSERT_EQ(firstDifference(painted(ring.canvas, area), painted(plain.canvas, area)), "")
            << where << ", painted";
        const Rect r{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        ASSERT_EQ(firstDifference(toImage(ring.canvas.copyPixels(r)),
                                  toImage(plain.canvas.copyPixels(r))),
                  "")
            << where << ", copied";
    }

    ChartRig ring{QtCanvas::Scroll::TurnRing};
    ChartRig plain{QtCanvas::Scroll::MovePixels};
};

TEST_F(RingCanvas, ChartStepsShowTheSamePixelsAsTheBlockCopy) {
    const std::array<const char*, 6> gridTexts = {"10", "4", "0", "150", "abc", "7"};
    const std::array<const char*, 4> voltTexts = {"10", "5", "-3", "x"};
    const std::array<Color, 6> colours = {clRed, clLime, clBlue, clSilver, clBlack, clHotLight};
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % n); };
        int w = 300;
        int h = 180;
        DateTime now{2024, 5, 17, 12, 0, 0};
        for (int i = 0; i < 1500; ++i) {
            const std::string where = "seed " + std::to_string(seed) + ", step " +
                                      std::to_string(i) + " on " + std::to_string(w) + " x " +
                                      std::to_string(h);
            // What may change between two ticks, on both alike.
            const int change = pick(100);
            const int plotStep = 1 + pick(40);
            const int width = 60 + pick(340);
            const int height = 50 + pick(220);
            const int lineWidth = pick(7);
            const std::size_t channel = static_cast<std::size_t>(pick(kChannels));
            const Color colour = colours[static_cast<std::size_t>(pick(6))];
            const char* gridText = gridTexts[static_cast<std::size_t>(pick(6))];
            const char* voltText = voltTexts[static_cast<std::size_t>(pick(4))];
            if (change < 4) {
                w = width;
                h = height;
            }
            now.second = (now.second + pick(2)) % 60;
            std::array<std::int32_t, kChannels> counts{};
            for (auto& c : counts) c = pick(1600) - 300;  // traces anywhere, off the panel too
            for (ChartRig* rig : {&ring, &plain}) {
                MeasurementState& s = rig->state;
                if (change >= 4 && change < 12) s.PlotStep = plotStep;
                if (change >= 12 && change < 16) s.LineWidth[channel] = lineWidth;
                if (change == 16) s.GridLinesEdit.setText(gridText);
                if (change == 17) s.FullScaleEdit.setText(voltText);
                if (change == 18) s.ChannelColor[channel] = colour;
                if (change == 19) s.GridColor = colour;
                if (change == 20) s.BackColor = colour;
                s.RawCount = counts;
                rig->clock.set(now);
                if (change == 21) rig->chart.Button3Click(w, h);  // "Очистка экрана"
                rig->chart.step(w, h);
            }
            ASSERT_EQ(ring.state.PlotX, plain.state.PlotX);
            expectSamePicture(where, random);
            if (HasFatalFailure()) return;
        }
    }
}

// The canvas calls themselves, beyond what the chart makes of them: copies of any shape,
// scrolls of bands that come and go, lines, fills and texts anywhere.
TEST_F(RingCanvas, AnyDrawingShowsTheSamePixelsAsTheBlockCopy) {
    const std::array<const char*, 4> texts = {"12:34:56", "-10,0", "Линейка", "0,5"};
    const std::array<Rect, 3> bands = {Rect{1, 0, 260, 180}, Rect{1, 0, 320, 240},
                                       Rect{30, 10, 200, 120}};
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    for (int i = 0; i < 2000; ++i) {
        // Now and then the whole picture is cleared, as the redraw does.
        const int kind = pick(200) == 0 ? 9 : pick(9);
        const int x = pick(kDesktopWidth + 80) - 40;
        const int y = pick(kDesktopHeight + 80) - 40;
        const int x2 = pick(kDesktopWidth + 80) - 40;
        const int y2 = pick(kDesktopHeight + 80) - 40;
        const Color colour = rgb(pick(256), pick(256), pick(256));
        const int penWidth = pick(5);
        const Rect band = bands[static_cast<std::size_t>(pick(3))];
        const int step = 1 + (pick(4) == 0 ? pick(200) : pick(12));
        const int dx = pick(41) - 20;
        const int dy = pick(41) - 20;
        const char* text = texts[static_cast<std::size_t>(pick(4))];
        std::ostringstream where;
        where << "call " << i << " of kind " << kind << ": " << x << "," << y << " " << x2 << ","
              << y2 << " step " << step << " by " << dx << "," << dy;
        for (QtCanvas* c : {&ring.canvas, &plain.canvas}) {
            c->setPenColor(colour);
            c->setBrushColor(colour);
            c->setFontColor(rgb(255, 255, 255) - colour);
            c->setPenWidth(penWidth);
            if (kind < 4) {  // the chart's scroll, of one of a few bands
                c->copyRect(Rect{band.left - step, band.top, band.right - step, band.bottom}, band);
            } else if (kind < 6) {
                c->moveTo(x, y);
                c->lineTo(x2, y2);
            } else if (kind == 6) {
                c->fillRect(Rect{x, y, x2, y2});
            } else if (kind == 7) {
                c->textOut(x, y, text);
            } else if (kind == 8) {  // a copy in any direction
                c->copyRect(Rect{x + dx, y + dy, x2 + dx, y2 + dy}, Rect{x, y, x2, y2});
            } else {
                c->fillRect(Rect{-1, -1, kDesktopWidth, kDesktopHeight});
            }
        }
        expectSamePicture(where.str(), random);
        if (HasFatalFailure()) return;
    }
}

// The screen moves what it shows with the chart's scroll and paints only what changed
// besides: after every frame, what the window holds is the picture as drawn. Paints between
// frames (as an exposure makes) come at random too.
void expectScreenFollowsPicture(ChartRig& ring, PictureView& view, QWidget& window) {
    const test::EventCounter paints(&view, QEvent::Paint);
    window.show();
    ASSERT_TRUE(test::waitFor([&] { return paints.count() > 0; }));
    std::mt19937 random(11);
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    MeasurementState& s = ring.state;
    for (int frame = 0; frame < 400; ++frame) {
        const int steps = pick(4) == 0 ? 0 : 1 + pick(20);
        const int w = pick(8) == 0 ? 120 + pick(240) : 300;
        for (int i = 0; i < steps; ++i) {
            if (pick(10) == 0) s.PlotStep = pick(4) == 0 ? 1 + pick(40) : 1 + pick(3);
            if (pick(40) == 0) s.LineWidth[static_cast<std::size_t>(pick(kChannels))] = pick(7);
            for (auto& c : s.RawCount) c = pick(1600) - 300;
            ring.clock.set(DateTime{2024, 5, 17, 12, 0, (frame * 7 + i) % 60});
            if (pick(300) == 0) ring.chart.Button3Click(w, 180);
            ring.chart.step(w, 180);
            if (pick(50) == 0) {  // the chart's scroll of another band
                ring.canvas.copyRect(Rect{20, 30, 100, 90}, Rect{20 + 1 + pick(9), 30, 100, 90});
            }
            if (pick(60) == 0) view.repaint(pick(360), pick(240), 1 + pick(200), 1 + pick(200));
        }
        // Something that shows, so that every frame paints.
        ring.canvas.setBrushColor(rgb(pick(256), pick(256), pick(256)));
        const int x = pick(350);
        const int y = pick(230);
        ring.canvas.fillRect(Rect{x, y, x + 1 + pick(10), y + 1 + pick(10)});
        const int before = paints.count();
        ASSERT_TRUE(test::waitFor([&] { return paints.count() > before; })) << frame;
        const QPoint at = view.mapTo(&window, QPoint());
        const QImage shown =
            QGuiApplication::primaryScreen()
                ->grabWindow(window.winId(), at.x(), at.y(), view.width(), view.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(firstDifference(shown, ring.canvas.image()), "") << "frame " << frame;
    }
}

TEST_F(RingCanvas, TheScreenShowsThePictureAfterEveryFrame) {
    FramePacer pacer;
    PictureView view(ring.canvas, pacer);
    expectScreenFollowsPicture(ring, view, view);
}

// A caption-less strip laid over the picture's top rows, as the time ruler lies over the
// chart, keeps the window system from moving what it covers.
TEST_F(RingCanvas, TheScreenShowsThePictureUnderAStripLaidOverIt) {
    FramePacer pacer;
    QWidget window;
    PictureView view(ring.canvas, pacer, &window);
    QLabel strip(&window);
    strip.setGeometry(0, 0, kDesktopWidth, 24);
    window.resize(view.size());
    expectScreenFollowsPicture(ring, view, window);
}

// The view paints the picture as drawn, whichever way the ring stands.
TEST_F(RingCanvas, TheViewShowsThePictureAsDrawn) {
    ring.state.PlotStep = 7;
    for (int i = 0; i < 200; ++i) {
        ring.state.RawCount = {i * 5, 1024 - i * 5, 512, (i * 37) % 1024, 0};
        ring.chart.step(300, 180);
    }
    FramePacer pacer;
    PictureView view(ring.canvas, pacer);
    const test::EventCounter paints(&view, QEvent::Paint);
    view.show();
    ASSERT_TRUE(test::waitFor([&] { return paints.count() > 0; }));
    EXPECT_EQ(firstDifference(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
                              ring.canvas.image()),
              "");
}

}  // namespace
}  // namespace zeadc
