/*
 * Drives the alarm check by hand on fake services and judges it by two outputs: the look of the
 * five labels and the tones the recording speaker collects. A test puts texts into a channel's
 * value and limit fields, calls monitor.check() and reads the state back from the label. Moving a
 * track bar while its speaker is on sounds a test tone of its own, so the tones have to be cleared
 * between setChannel and check. The applyPollInterval tests run on virtual time, where advance()
 * fires the timers without waiting.
 */
#include <gtest/gtest.h>

#include "AlarmFixture.h"
#include "platform/Timer.h"

namespace zeadc::test {
namespace {

class AlarmMonitorTest : public AlarmFixture {
  protected:
    // Puts each channel at 5 in the band 0..10 with its speaker off, so a changed look or a tone
    // comes from the channels a test sets itself. The window is created first because creation
    // writes its own defaults into the limit fields.
    void SetUp() override {
        form.create(nullptr);
        for (int n = 1; n <= kChannels; ++n) setChannel(n, "5", "0", "10", false);
        speaker.tones.clear();
    }
};

// No check() has run yet: the grey and the five blanks come from setUpExtremeIndicators in the
// fixture constructor, and SetUp leaves the labels alone.
TEST_F(AlarmMonitorTest, IndicatorsStartGreyAndBlankInTheirOwnFont) {
    for (const Label& l : labels) {
        EXPECT_EQ(l.caption(), "     ");
        EXPECT_EQ(l.color(), rgb(128, 128, 128));
        EXPECT_FALSE(l.transparent());
        EXPECT_EQ(l.font().name, "Courier New");
        EXPECT_TRUE(l.font().bold);
        EXPECT_EQ(l.font().pixelHeight, 19);
        EXPECT_EQ(l.font().color, rgb(0, 0, 255));
        EXPECT_EQ(l.hint(), "Индикатор крайних значений");
        EXPECT_EQ(extremeStateOf(l), ExtremeState::Start);
    }
}

TEST_F(AlarmMonitorTest, StatesShowTheirColoursAndCaptions) {
    const struct {
        ExtremeState state;
        Color color;
        const char* caption;
    } looks[] = {{ExtremeState::Normal, rgb(0, 128, 0), " nor "},
                 {ExtremeState::Below, rgb(255, 255, 0), " min "},
                 {ExtremeState::Above, rgb(255, 0, 0), " max "}};
    for (const auto& look : looks) {
        // The same label goes through the three states in turn, so each call has to replace both
        // the colour and the caption left by the one before.
        showExtremeState(labels[0], look.state);
        EXPECT_EQ(labels[0].color(), look.color);
        EXPECT_EQ(labels[0].caption(), look.caption);
    }
}

// tones counts the sounds of a single check(): 0, 1 or 2, because the MIN test and the MAX test
// each sound on their own.
struct BandCase {
    const char* value;
    const char* min;
    const char* max;
    bool speaker;
    ExtremeState expected;
    int tones;
};

TEST_F(AlarmMonitorTest, JudgesEachChannelAgainstItsBand) {
    using S = ExtremeState;
    const BandCase cases[] = {
        {"5", "0", "10", true, S::Normal, 0},
        {"0", "0", "10", true, S::Normal, 0},       // equal to MIN
        {"10", "0", "10", true, S::Normal, 0},      // equal to MAX
        {"2,5", "2,5", "2,5", true, S::Normal, 0},  // equal to both
        {"-0,1", "0", "10", true, S::Below, 1},
        {"10,01", "0", "10", true, S::Above, 1},
        {"5,5", "6", "5", true, S::Above, 2},   // MIN above MAX: both tests fire
        {"5,5", "6", "5", false, S::Above, 0},  // speaker off: colour only
        {"-1", "0", "10", false, S::Below, 0},
        {"abc", "1", "10", true, S::Below, 1},  // a value that is not a number is 0
        {"", "-1", "10", true, S::Normal, 0},
        {"5.5", "1", "10", true, S::Below, 1},  // the point is not the separator here
        {"3", "x", "", true, S::Above, 1},      // empty MAX: every positive value is high
        {"1E-5", "0", "0,00001", true, S::Normal, 0},
        {"-5", "-4", "10", true, S::Below, 1},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in [" + c.min + ", " + c.max + "]");
        // Position 6 stands for 700 Hz: the pitch is 100 * (position + 1).
        setChannel(2, c.value, c.min, c.max, c.speaker, 6);
        // In the first row the bar moves from 0 to 6 with the speaker already on, which sounds a
        // 50 ms test tone; left in the list, it would be taken for an alarm.
        speaker.tones.clear();
        monitor.check();
        EXPECT_EQ(stateOf(2), c.expected);
        EXPECT_EQ(speaker.tones, std::vector<Tone>(c.tones, Tone{700, 10}));
        for (int n : {1, 3, 4, 5}) EXPECT_EQ(stateOf(n), ExtremeState::Normal);
    }
}

TEST_F(AlarmMonitorTest, TonesOfOneTickPlayInChannelOrderWithEachChannelsPitch) {
    // The channels are set in the order 5, 1, 3, 4, so a list sorted by channel can only come from
    // the order in which check() visits them.
    setChannel(5, "11", "0", "10", true, 15);
    setChannel(1, "-1", "0", "10", true, 0);
    setChannel(3, "5,5", "6", "5", true, 2);
    setChannel(4, "-1", "0", "10", false, 9);
    speaker.tones.clear();
    monitor.check();
    // Channel 1 gives 100; channel 3 is below 6 and also above 5, so it gives 300 twice; channel 4
    // is out of band but switched off; channel 5 gives 1600.
    EXPECT_EQ(speaker.tones, (std::vector<Tone>{{100, 10}, {300, 10}, {300, 10}, {1600, 10}}));
    EXPECT_EQ(stateOf(1), ExtremeState::Below);
    EXPECT_EQ(stateOf(2), ExtremeState::Normal);
    EXPECT_EQ(stateOf(3), ExtremeState::Above);
    EXPECT_EQ(stateOf(4), ExtremeState::Below);
    EXPECT_EQ(stateOf(5), ExtremeState::Above);
}

TEST_F(AlarmMonitorTest, LimitsTypedIntoTheWindowCountFromTheNextTick) {
    setChannel(1, "4", "0", "10", true, 1);
    monitor.check();
    EXPECT_EQ(stateOf(1), ExtremeState::Normal);
    form.MaxEdit[0].typeText("3,99");
    monitor.check();
    EXPECT_EQ(stateOf(1), ExtremeState::Above);
    form.MinEdit[0].typeText("4,01");
    // MAX has to go back up as well: with 3,99 still there, 4 would fail both tests and the label
    // would end as Above.
    form.MaxEdit[0].typeText("10");
    monitor.check();
    EXPECT_EQ(stateOf(1), ExtremeState::Below);
}

// Measurement stopped: the value stays, and the alarm tick keeps sounding every 500 ms.
TEST_F(AlarmMonitorTest, KeepsBeepingEveryHalfSecondWhileAValueStaysOutOfBand) {
    VirtualScheduler scheduler;
    Timer deviceTimer(scheduler, "Timer1", 50, false);
    Timer emulationTimer(scheduler, "Timer2", 50, false);
    Timer timer3(scheduler, "Timer3", 500, true);
    timer3.onTimer = [&] {
        // Both poll timers are disabled and setting their interval does not start them, so timer3
        // alone drives this test.
        applyPollInterval(state, deviceTimer, emulationTimer);
        monitor.check();
    };
    setChannel(2, "1", "2", "10", true, 3);
    speaker.tones.clear();

    scheduler.advance(499);
    EXPECT_TRUE(speaker.tones.empty());
    EXPECT_EQ(stateOf(2), ExtremeState::Start);
    scheduler.advance(1);
    EXPECT_EQ(speaker.tones, std::vector<Tone>(1, Tone{400, 10}));
    EXPECT_EQ(stateOf(2), ExtremeState::Below);
    // Ticks at 1000, 1500 and 2000 join the one at 500, which makes four tones.
    scheduler.advance(1500);
    EXPECT_EQ(speaker.tones, std::vector<Tone>(4, Tone{400, 10}));

    // Back in band: the indicator turns green and the beeping stops.
    state.ChannelEdit[1].setText("2");
    // Covers the ticks at 2500 and 3000. The new value 2 equals MIN, which counts as in band.
    scheduler.advance(1000);
    EXPECT_EQ(speaker.tones.size(), 4u);
    EXPECT_EQ(stateOf(2), ExtremeState::Normal);
}

// Text that is not a whole number, the empty text included, gives 1000, while a plain 0 gives 1.
// The result goes to the state and to both timers.
TEST(ApplyPollInterval, TakesTheSpeedFieldWithItsFallbacks) {
    const struct {
        const char* text;
        int interval;
    } cases[] = {{"25", 25}, {"0", 1}, {"abc", 1000}, {"5,5", 1000}, {"", 1000}, {"-3", -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MeasurementState state;
        VirtualScheduler scheduler;
        Timer t1(scheduler, "Timer1", 50, false);
        // One timer is off and the other on, so the checks below show that a new interval changes
        // neither switch.
        Timer t2(scheduler, "Timer2", 50, true);
        state.PollIntervalEdit.setText(c.text);
        applyPollInterval(state, t1, t2);
        EXPECT_EQ(state.PollInterval, c.interval);
        EXPECT_EQ(t1.interval(), c.interval);
        EXPECT_EQ(t2.interval(), c.interval);
        EXPECT_FALSE(t1.enabled());
        EXPECT_TRUE(t2.enabled());
    }
}

TEST(ApplyPollInterval, AnUnchangedIntervalLeavesTheRunningTimerOnItsBeat) {
    MeasurementState state;
    VirtualScheduler scheduler;
    Timer idle(scheduler, "Timer1", 40, false);
    Timer running(scheduler, "Timer2", 40, true);
    std::vector<std::int64_t> fired;
    running.onTimer = [&] { fired.push_back(scheduler.now()); };
    state.PollIntervalEdit.setText("40");

    scheduler.advance(30);
    applyPollInterval(state, idle, running);
    // Ends at 50. A restart at 30 would have moved the firing from 40 to 70, and the list would
    // still be empty here.
    scheduler.advance(20);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{40}));

    state.PollIntervalEdit.setText("100");
    applyPollInterval(state, idle, running);  // at 50: restarts with the new period
    // Ends at 200. Counted from the change at 50, the period of 100 gives 150; the old beat would
    // have fired at 80.
    scheduler.advance(150);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{40, 150}));
}

}  // namespace
}  // namespace zeadc::test
