#include "history/ChartRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zeadc::test {
namespace {

// A day of runs at several rates: a second of many rows, slow stretches, values that
// wander and jump, a formula without values for a while, outputs switching.
DayHistory sampleDay() {
    DayHistory day;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    std::vector<std::string> texts(kHistoryValues);
    RowFields f;
    int run = 0;
    double level = 5;
    auto add = [&](int second) {
        level = std::clamp(level + noise(random), 0.0, 10.0);
        for (int k = 0; k < kHistoryValues; ++k) {
            char t[32];
            std::snprintf(t, sizeof t, "%.4f", level * (1 + 0.1 * k) - (k == 3 ? 6 : 0));
            texts[static_cast<std::size_t>(k)] = t;
            if (k == 7 && second % 900 < 300) texts[7] = "NAN";
            f.numbers[static_cast<std::size_t>(k)] = texts[static_cast<std::size_t>(k)];
        }
        f.second = second;
        f.outputs = static_cast<std::uint8_t>((second / 37) & 0x3F);
        day.add(DayRow{&f, run, false});
    };
    // Run 1: one row a second for two hours; run 2: twenty a second for ten minutes;
    // run 3: one a minute; run 4: a single row.
    ++run;
    for (int s = 3600; s < 3 * 3600; ++s) add(s);
    ++run;
    for (int s = 4 * 3600; s < 4 * 3600 + 600; ++s)
        for (int i = 0; i < 20; ++i) add(s);
    ++run;
    for (int s = 5 * 3600; s < 20 * 3600; s += 60) add(s);
    ++run;
    add(22 * 3600);
    day.settle();
    return day;
}

ChartView viewOf(double from, double to, int width) {
    ChartView v;
    v.from = from;
    v.to = to;
    v.width = width;
    v.valueHeight = 240;
    v.top = 12;
    v.bottom = -2;
    v.laneHeight = 8;
    v.shown.fill(true);
    for (int k = 0; k < kHistorySeries; ++k)
        v.colours[static_cast<std::size_t>(k)] =
            0xFF000000u | static_cast<std::uint32_t>(k * 0x0F0F11);
    return v;
}

TEST(ChartRaster, TheReductionDrawsTheVeryPixelsOfEveryRowAtEveryZoom) {
    const DayHistory day = sampleDay();
    struct Zoom {
        double from, to;
        int width;
    };
    const std::vector<Zoom> zooms = {
        {0, 86400, 800},           // the whole day
        {0, 86400, 333},           // the whole day, narrow
        {3000, 12000, 640},        // runs 1 and 2 and the gap between
        {14400, 15000, 800},       // run 2: many rows to a column
        {14700.25, 14705.5, 700},  // run 2: rows wider apart than columns
        {3700.5, 3790.5, 512},     // run 1: a column a fraction of a second
        {7199, 14401, 97},         // the end of run 1 and the start of run 2
        {30000, 33000, 300},       // run 3: its rows far apart, lines from outside
        {79000, 80000, 300},       // nothing: the lines of run 3 come in from either side
        {79150, 79250, 300},       // between rows of run 3 only
    };
    for (const Zoom& z : zooms) {
        SCOPED_TRACE(std::to_string(z.from) + ".." + std::to_string(z.to));
        ChartView view = viewOf(z.from, z.to, z.width);
        Picture reduced, every;
        drawReduced(day, view, reduced);
        drawEveryRow(day, view, every);
        ASSERT_EQ(reduced.pixels.size(), every.pixels.size());
        std::size_t differ = 0, painted = 0;
        for (std::size_t i = 0; i < every.pixels.size(); ++i) {
            differ += reduced.pixels[i] != every.pixels[i];
            painted += every.pixels[i] != view.background;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(painted, 0u);
    }
}

TEST(ChartRaster, ChannelsSwitchedOffAreNotDrawnAndRunsAreNotJoined) {
    const DayHistory day = sampleDay();
    ChartView view = viewOf(0, 86400, 800);
    view.shown.fill(false);
    Picture image;
    drawReduced(day, view, image);
    EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(),
                            [&](std::uint32_t p) { return p == view.background; }));
    // Channel 1 alone: nothing in the columns between run 1 (to 3:00) and run 2 (from 4:00).
    view.shown[0] = true;
    drawReduced(day, view, image);
    for (std::int64_t x = view.column(3 * 3600) + 1; x < view.column(4 * 3600); ++x)
        for (int y = 0; y < image.height; ++y)
            ASSERT_EQ(image.pixel(static_cast<int>(x), y), view.background) << x << "," << y;
}

TEST(ChartRaster, TheSecondsOfADayAtMostARowASecondDrawTheVeryPixelsOfItsRows) {
    DayHistory day(true);
    RowFields f;
    std::vector<std::string> texts(kHistoryValues);
    std::mt19937 random(3);
    int run = 1;
    for (int s = 0; s < 86400; s += 1 + static_cast<int>(random() % 40)) {
        if (s > 40000 && run == 1) run = 2;
        for (int k = 0; k < kHistoryValues; ++k) {
            // Quarters: the same in a float as in a double.
            texts[static_cast<std::size_t>(k)] =
                std::to_string(static_cast<int>(random() % 40)) + ",25";
            f.numbers[static_cast<std::size_t>(k)] = texts[static_cast<std::size_t>(k)];
        }
        f.second = s;
        f.outputs = static_cast<std::uint8_t>(random() & 0x3F);
        day.add(DayRow{&f, run, false});
    }
    day.settle();
    for (const auto& [from, to] : std::vector<std::pair<double, double>>{
             {0, 86400}, {39000, 42000}, {1000, 1300}, {50000.5, 50010.5}}) {
        SCOPED_TRACE(from);
        ChartView view = viewOf(from, to, 640);
        view.top = 45;
        Picture seconds, every;
        drawSeconds(day.seconds(), view, seconds);
        drawEveryRow(day, view, every);
        EXPECT_EQ(seconds.pixels, every.pixels);
    }
}

TEST(DayHistory, SpreadsRowsSharingASecondAndKeepsTheirNumbersExactly) {
    DayHistory day;
    RowFields f;
    for (auto& n : f.numbers) n = "-003,1400";
    f.numbers[9] = "NAN";
    for (int i = 0; i < 4; ++i) {
        f.second = 10;
        day.add(DayRow{&f, 1, false});
    }
    f.second = 11;
    day.add(DayRow{&f, 2, false});
    day.settle();
    ASSERT_EQ(day.size(), 5u);
    EXPECT_DOUBLE_EQ(day.time(0), 10.0);
    EXPECT_DOUBLE_EQ(day.time(1), 10.25);
    EXPECT_DOUBLE_EQ(day.time(3), 10.75);
    EXPECT_DOUBLE_EQ(day.time(4), 11.0);
    EXPECT_EQ(day.run(3), 1);
    EXPECT_EQ(day.run(4), 2);
    EXPECT_EQ(day.valueText(0, 0), "-3.1400");
    EXPECT_EQ(day.valueText(0, 9), "NAN");
    EXPECT_TRUE(std::isnan(day.value(0, 9)));
    EXPECT_EQ(day.nearest(10.6), 2u);
    EXPECT_EQ(day.nearest(100), 4u);
    // Today's journal rows read again: the second shared with them spreads anew.
    day.truncate(2);
    EXPECT_DOUBLE_EQ(day.time(1), 10.5);
    EXPECT_EQ(day.runs(), 1);
}

}  // namespace
}  // namespace zeadc::test
