/*
 * Drives the colours window through its own controls and checks what reaches the shared state, the
 * windows beside it and the main window. press() moves one channel's up-down, choose() queues the
 * colour dialog's answer and clicks a button, and the tests then read colours, captions and
 * redraws. Channels and buttons count from 1, the arrays behind them from 0.
 */
#include <gtest/gtest.h>

#include "settings/SettingsWindowFixture.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"
#include "settings/Unit6.h"

namespace zeadc::test {
namespace {

class ColoursWindowTest : public SettingsWindowFixture {
  protected:
    // The constructor body runs after the members below are built, so createAll() finds all three
    // forms in place.
    ColoursWindowTest() { createAll(); }
    void press(int channel, int by) {
        UpDown& u = colours.UpDowns[static_cast<std::size_t>(channel - 1)];
        run([&] { u.setPosition(u.position() + by); });
    }
    // The answer has to be queued before the click, because the dialog is asked while the click
    // runs; nullopt stands for cancelling.
    void choose(int button, std::optional<Color> answer) {
        picker.answers.push_back(answer);
        run([&] { colours.SpeedButtons[static_cast<std::size_t>(button - 1)].click(); });
    }

    TForm3 inputs{ctx};
    TForm5 colours{ctx};
    TForm6 offsets{ctx};
};

TEST_F(ColoursWindowTest, CreatedStayingOnTopInTheSharedColours) {
    EXPECT_TRUE(colours.stayOnTop());
    EXPECT_FALSE(colours.visible());
    EXPECT_EQ(colours.Label9.fontColor(), state.GridColor);
    EXPECT_EQ(colours.WidthLabels[2].fontColor(), state.ChannelColor[2]);
    EXPECT_EQ(colours.color(), state.BackColor);
    EXPECT_EQ(colours.left(), 851);
    EXPECT_EQ(colours.top(), 1080 - 321 - 60);
}

TEST_F(ColoursWindowTest, WidthPressesSetTheTraceWidthAndItsLabel) {
    EXPECT_EQ(colours.WidthLabels[0].caption(), "1");
    press(1, 1);
    EXPECT_EQ(colours.WidthLabels[0].caption(), "1");
    EXPECT_EQ(state.LineWidth[0], 1);
    press(1, 1);
    EXPECT_EQ(colours.WidthLabels[0].caption(), "2");
    // Two presses and twelve more would make 14, but the width stops at 10.
    for (int i = 0; i < 12; ++i) press(1, 1);
    EXPECT_EQ(state.LineWidth[0], 10);
    EXPECT_EQ(colours.WidthLabels[0].caption(), "10");
    // One press down gives 9 at once, so the up-down's own position stopped at 10 as well and did
    // not run on to 14.
    press(1, -1);
    EXPECT_EQ(colours.WidthLabels[0].caption(), "9");
    EXPECT_EQ(state.LineWidth[1], 0);
}

// All buttons share one dialog memory: it starts at clBlack, a cancelled choice leaves it alone,
// so button 6 still opens with the red chosen through button 3.
TEST_F(ColoursWindowTest, TheDialogOpensWithTheColourLastChosenInIt) {
    choose(3, clRed);
    choose(7, std::nullopt);
    choose(6, clNavy);
    choose(1, std::nullopt);
    EXPECT_EQ(picker.openedWith, (std::vector<Color>{clBlack, clRed, clRed, clNavy}));
}

TEST_F(ColoursWindowTest, AChannelColourReachesEveryLabelOfTheChannel) {
    const auto before = state.ChannelColor;
    choose(2, clAqua);
    EXPECT_EQ(state.ChannelColor[1], clAqua);
    EXPECT_EQ(colours.Labels[1].fontColor(), clAqua);
    EXPECT_EQ(colours.WidthLabels[1].fontColor(), clAqua);
    EXPECT_EQ(inputs.Labels[1].fontColor(), clAqua);
    EXPECT_EQ(offsets.Labels[1].fontColor(), clAqua);
    EXPECT_EQ(offsets.VoltLabels[1].fontColor(), clAqua);
    EXPECT_EQ(inputs.Labels[0].fontColor(), before[0]);
}

TEST_F(ColoursWindowTest, ACancelledChoiceChangesNothing) {
    const Color was = state.ChannelColor[4];
    choose(5, std::nullopt);
    EXPECT_EQ(state.ChannelColor[4], was);
    EXPECT_EQ(inputs.Labels[4].fontColor(), was);
    EXPECT_EQ(colours.ColorDialog1.color(), clBlack);
}

TEST_F(ColoursWindowTest, TheBackgroundReachesTheWindowsAtOnceAndTheChartAtOk) {
    run([&] { colours.show(); });
    choose(6, clNavy);
    EXPECT_EQ(state.BackColor, clNavy);
    EXPECT_EQ(inputs.color(), clNavy);
    EXPECT_EQ(offsets.color(), clNavy);
    EXPECT_EQ(colours.color(), clNavy);
    EXPECT_EQ(main.color(), clNavy);
    // The chart is not redrawn on the choice itself; the one redraw comes with the click on
    // Button1, which also hides the window.
    EXPECT_EQ(main.redraws, 0);
    run([&] { colours.Button1.click(); });
    EXPECT_FALSE(colours.visible());
    EXPECT_EQ(main.redraws, 1);
}

TEST_F(ColoursWindowTest, TheGridColourReachesItsLabelOnly) {
    choose(7, clLime);
    EXPECT_EQ(state.GridColor, clLime);
    EXPECT_EQ(colours.Label9.fontColor(), clLime);
    EXPECT_NE(colours.color(), clLime);
}

}  // namespace
}  // namespace zeadc::test
