/*
 * Checks the window that shifts a channel by steps and shows the shift in volts. A press moves an
 * up-down, which stores the step in the shared state and rewrites that channel's label from the
 * full-scale field. The cases cover what is left unchanged when a press cannot move or the full
 * scale does not parse, and what happens when the steps come from a stored record.
 */
#include <gtest/gtest.h>

#include "settings/SettingsRecord.h"
#include "settings/SettingsWindowFixture.h"
#include "settings/Unit6.h"

namespace zeadc::test {
namespace {

class OffsetsWindowTest : public SettingsWindowFixture {
  protected:
    // An arrow press: the up-down moves by one step when it can.
    void press(int channel, int by) {
        UpDown& u = offsets.UpDowns[static_cast<std::size_t>(channel - 1)];
        run([&] { u.setPosition(u.position() + by); });
    }
    const std::string& volts(int channel) {
        return offsets.VoltLabels[static_cast<std::size_t>(channel - 1)].caption();
    }

    TForm6 offsets{ctx};
};

// Volts are fullScale * step / 200, so step 100 is half the full scale: 10 * 7 / 200 = 0.35, and 5
// * 3 / 200 = 0.075 is shown as 0,08.
TEST(OffsetVoltsTextTest, FullScaleOver200TimesTheStep) {
    setDecimalSeparator(',');
    struct Case {
        std::int32_t fullScale, step;
        const char* text;
    };
    for (const Case& c : {Case{10, 1, "0,05 В"}, Case{10, -100, "-5,00 В"}, Case{10, 7, "0,35 В"},
                          Case{10, 0, "0,00 В"}, Case{10, 100, "5,00 В"}, Case{5, 3, "0,08 В"},
                          Case{1000, -37, "-185,00 В"}})
        EXPECT_EQ(offsetVoltsText(c.fullScale, c.step), c.text) << c.fullScale << " " << c.step;
}

TEST_F(OffsetsWindowTest, WithoutAFileTheLabelsKeepTheDesignTextUntilAPress) {
    createAll();
    // The dot tells the design text from a computed one, which has the comma.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(volts(c), "0.00 В");
    press(2, 1);
    EXPECT_EQ(volts(2), "0,05 В");
    EXPECT_EQ(state.OffsetStep[1], 1);
    EXPECT_EQ(volts(1), "0.00 В");
}

TEST_F(OffsetsWindowTest, PressesSetTheStepAndTheVolts) {
    createAll();
    for (int i = 0; i < 7; ++i) press(1, 1);
    EXPECT_EQ(volts(1), "0,35 В");
    EXPECT_EQ(state.OffsetStep[0], 7);
    // From 7, going down 107 steps lands exactly on -100.
    for (int i = 0; i < 107; ++i) press(1, -1);
    EXPECT_EQ(offsets.UpDowns[0].position(), -100);
    EXPECT_EQ(volts(1), "-5,00 В");
    EXPECT_EQ(state.OffsetStep[0], -100);
}

TEST_F(OffsetsWindowTest, TheArrowAtTheEndDoesNothing) {
    createAll();
    run([&] { offsets.UpDowns[4].setPosition(100); });
    EXPECT_EQ(volts(5), "5,00 В");
    // A new full scale shows only when a press rewrites the label; this one cannot move.
    state.FullScaleEdit.setText("20");
    press(5, 1);
    EXPECT_EQ(offsets.UpDowns[4].position(), 100);
    EXPECT_EQ(state.OffsetStep[4], 100);
    EXPECT_EQ(volts(5), "5,00 В");
    // Now the label picks up the full scale of 20: 20 * 99 / 200 = 9.9.
    press(5, -1);
    EXPECT_EQ(volts(5), "9,90 В");
}

TEST_F(OffsetsWindowTest, AFullScaleThatIsNoWholeNumberIsReportedAndTheLabelStays) {
    createAll();
    press(3, 1);
    state.FullScaleEdit.setText("10,5");
    press(3, 1);
    EXPECT_EQ(boxView.texts, (std::vector<std::string>{"'10,5' is not a valid integer value"}));
    // The step is stored although the full scale could not be read, so step and label disagree
    // here: the label still shows one step.
    EXPECT_EQ(state.OffsetStep[2], 2);
    EXPECT_EQ(volts(3), "0,05 В");
}

TEST_F(OffsetsWindowTest, CreationTakesTheStoredStepsFromTheirLowSixteenBits) {
    SettingsRecord stored = defaultSettingsRecord();
    // 0x10000 + 5 has 5 in its low sixteen bits; -37 keeps its sign because those bits are read as
    // a signed number.
    stored.OffsetStep = {-37, 0, 100, 0x10000 + 5, -100};
    createAll(&stored);
    const std::array<int, 5> positions{-37, 0, 100, 5, -100};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(offsets.UpDowns[i].position(), positions[i]);
    EXPECT_EQ(state.OffsetStep[0], -37);
    EXPECT_EQ(volts(1), "-1,85 В");
    // A stored 0 is computed too: the separator is the system's from now on.
    EXPECT_EQ(volts(2), "0,00 В");
    EXPECT_EQ(volts(3), "5,00 В");
    EXPECT_TRUE(boxView.texts.empty());

    SettingsRecord saved = defaultSettingsRecord();
    offsets.save(saved);
    // Saving writes the positions, so 0x10000 + 5 comes back as plain 5.
    EXPECT_EQ(saved.OffsetStep, (std::array<std::int32_t, 5>{-37, 0, 100, 5, -100}));
}

TEST_F(OffsetsWindowTest, LabelsInTheChannelColours) {
    state.ChannelColor[3] = clYellow;
    createAll();
    EXPECT_EQ(offsets.Labels[3].fontColor(), clYellow);
    EXPECT_EQ(offsets.VoltLabels[3].fontColor(), clYellow);
    EXPECT_EQ(offsets.color(), state.BackColor);
    EXPECT_EQ(offsets.left(), 863);
    EXPECT_EQ(offsets.top(), 1080 - 226 - 60);
}

}  // namespace
}  // namespace zeadc::test
