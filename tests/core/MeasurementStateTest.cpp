/*
 * Checks the start values of a fresh MeasurementState and the conversion of a raw count and an
 * offset to the volts shown.
 */
#include <gtest/gtest.h>

#include "core/MeasurementState.h"
#include "platform/Conversions.h"

namespace zeadc {
namespace {

TEST(MeasurementState, StartValuesAndDesignTexts) {
    MeasurementState s;
    for (const auto& e : s.ChannelEdit) EXPECT_EQ(e.text(), "000");
    EXPECT_EQ(s.ChannelEdit[2].name(), "Edit3");
    EXPECT_EQ(s.PlotStepEdit.text(), "1");
    EXPECT_EQ(s.PollIntervalEdit.text(), "10");
    EXPECT_EQ(s.GridLinesEdit.text(), "10");
    EXPECT_EQ(s.FullScaleEdit.text(), "10");
    for (int w : s.LineWidth) EXPECT_EQ(w, 0);
    s.setDefaultColors();
    // Colours hold blue, green and red from the higher to the lowest byte, so 0x00FFFF00 is aqua.
    EXPECT_EQ(s.ChannelColor[0], 0x00FFFF00u);
    EXPECT_EQ(s.GridColor, 0xFF00001Au);
    EXPECT_EQ(s.BackColor, 0x00C0C0C0u);
}

TEST(MeasurementState, CountsToVoltsAsShown) {
    setDecimalSeparator(',');
    struct Case {
        int fullScale, offset, count;
        const char* text;
    } cases[] = {
        {10, 0, 512, "5"},   {10, 0, 1023, "9,990234375"}, {10, 1, 0, "0,05"},
        {10, 0, 0, "0"},     {5, -3, 100, "0,41328125"},   {10, 0, 65535, "639,990234375"},
        {10, 0, 1024, "10"}, {10, -100, 0, "-5"},
    };
    // The rows fit fullScale * (count / 1024 + offset / 200): 5 * 100 / 1024 = 0.48828125, less 3
    // steps of 0.025, gives 0.41328125. Counts above 1024 are not capped.
    for (const auto& c : cases)
        EXPECT_EQ(floatToStr(countsToVolts(c.fullScale, c.offset, c.count)), c.text)
            << c.fullScale << " " << c.offset << " " << c.count;
}

}  // namespace
}  // namespace zeadc
