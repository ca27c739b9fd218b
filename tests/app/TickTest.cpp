/*
 * Drives the measuring and emulation timers with a scheduler advanced by hand and checks what a
 * tick leaves in the counts, the channel texts and the timers. The Tick tests run the whole
 * program through start(), while the TickSteps tests use the step structures or a MeasurementTick
 * on their own. What an advance brings about depends on the timer interval in force at that
 * moment.
 */
#include "AppFixture.h"
#include "support/WindowHarness.h"

#include <algorithm>
#include <set>
#include <string>

namespace zeadc::test {
namespace {

class Tick : public AppFixture {};

TEST_F(Tick, FirstEmulatedTickAndThePhaseWrap) {
    Project1& p = start();
    run([&] { p.Form1.N23Click(); });
    EXPECT_TRUE(p.Form1.Timer2.enabled());
    EXPECT_EQ(p.Form2.Edit1.text(), "Эмуляция");
    scheduler.advance(50);  // the first tick comes at the timers' creation interval
    // The phase moves to 0.5 degrees before the counts are taken, and the channels lie 72 degrees
    // apart. The values fit 512 + 512 * sin(phase): channel 1 gives 516.5, kept as 516, and
    // channel 2 at 72.5 degrees gives 1000.
    EXPECT_EQ(p.state.RawCount, (std::array<std::int32_t, 5>{516, 1000, 809, 207, 26}));
    EXPECT_EQ(text(1), floatToStr(countsToVolts(10, 0, 516)));
    EXPECT_EQ(p.Form1.tick().EmuPhase, 0.5);

    struct Case {
        double phase;
        std::int32_t channel1;
    } cases[] = {{90, 1024}, {270, 0}, {0, 512}, {360, 512}};
    for (const auto& c : cases) EXPECT_EQ(emulatedCount(c.phase, 1), c.channel1) << c.phase;

    // One tick adds 0.5, so 359.5 reaches 360, which wraps to 0 and gives the middle count 512.
    p.Form1.tick().EmuPhase = 359.5;
    scheduler.advance(10);
    EXPECT_EQ(p.Form1.tick().EmuPhase, 0);
    EXPECT_EQ(p.state.RawCount[0], 512);
    scheduler.advance(10);
    EXPECT_EQ(p.Form1.tick().EmuPhase, 0.5);
}

TEST_F(Tick, PollIntervalFieldRules) {
    Project1& p = start();
    struct Case {
        const char* text;
        int interval;
        bool fires;
    } cases[] = {{"0", 1, true}, {"abc", 1000, true}, {"250", 250, true}, {"-5", -5, false}};
    // Zero becomes 1 and text that is no number becomes 1000. A negative value is kept as it is,
    // but the timer is then not armed.
    for (const auto& c : cases) {
        p.state.PollIntervalEdit.setText(c.text);
        run([&] { p.Form1.Button4Click(); });
        EXPECT_EQ(p.state.PollInterval, c.interval) << c.text;
        EXPECT_EQ(p.Form1.Timer1.interval(), c.interval) << c.text;
        run([&] { p.Form1.N23Click(); });
        EXPECT_EQ(scheduler.armed(p.Form1.Timer2), c.fires) << c.text;
        // Switches emulation off again, so the next row starts from rest.
        run([&] { p.Form1.N23Click(); });
    }
}

TEST_F(Tick, StartStopAndEmulationCommands) {
    Project1& p = start();
    run([&] { p.Form1.N2Click(); });  // port closed: only the COM-port window opens
    EXPECT_TRUE(p.Form2.visible());
    EXPECT_FALSE(p.Form1.Timer1.enabled());
    EXPECT_EQ(port.takeWritten(), "");

    port.open();
    run([&] { p.Form1.N2Click(); });
    EXPECT_TRUE(p.Form1.Timer1.enabled());
    EXPECT_EQ(port.takeWritten(), "1");
    // The two bytes are one count, high byte first: 1 * 256 + 255 = 511. Its arrival makes the
    // program ask for the next channel with "2".
    port.arrive(std::string("\x01\xFF", 2));
    EXPECT_EQ(p.state.RawCount[0], 511);
    EXPECT_EQ(port.takeWritten(), "2");
    scheduler.advance(50);
    EXPECT_EQ(text(1), "4,990234375");

    p.state.FormulasChecked = 0;
    run([&] { p.Form1.N23Click(); });  // stops measuring and starts nothing
    EXPECT_FALSE(p.Form1.Timer1.enabled());
    EXPECT_FALSE(p.Form1.Timer2.enabled());

    p.state.FormulasChecked = 1;
    run([&] { p.Form1.N23Click(); });
    scheduler.advance(30);
    const double phase = p.Form1.tick().EmuPhase;
    // Stopping must not reset the phase: it stands still for the 100 ms, and one tick after the
    // restart adds just 0.5.
    run([&] { p.Form1.N3Click(); });
    EXPECT_EQ(p.state.PollIndex, 11);
    scheduler.advance(100);
    run([&] { p.Form1.N23Click(); });
    scheduler.advance(10);  // the interval is the field's 10 ms by now
    EXPECT_EQ(p.Form1.tick().EmuPhase, phase + 0.5);
}

// The one list of steps covers every member of the three step structures, each by its own
// name, so a step left empty is always found at start-up.
TEST(TickSteps, TheOneListCoversEveryStepByItsOwnName) {
    TickSteps t;
    AlarmTickSteps a;
    DetailSteps d;
    std::set<std::string> names;
    std::set<const void*> steps;
    std::size_t bytes = 0;
    forEachStep(t, a, d, [&](const std::string& name, auto& step) {
        names.insert(name);
        steps.insert(&step);
        bytes += sizeof(step);
    });
    // A step left out of the list would make the byte sum fall short. Comparing the two sets then
    // shows a name shared by two steps, or one step listed under two names.
    EXPECT_EQ(bytes, sizeof(TickSteps) + sizeof(AlarmTickSteps) + sizeof(DetailSteps));
    EXPECT_EQ(names.size(), steps.size());
    EXPECT_EQ(missingSteps(t, a, d).size(), names.size());
    // The names count from 1, so index 2 is indicator3.
    t.indicator[2] = [] {};
    const auto missing = missingSteps(t, a, d);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "tick.indicator3"), 0);
    EXPECT_EQ(missing.size(), names.size() - 1);
}

TEST(TickSteps, SwitchedOffInputShowsOnlyItsOffset) {
    setDecimalSeparator(',');
    WindowHarness h;
    Timer measure(h.scheduler, "Timer1", 50, false), emulate(h.scheduler, "Timer2", 50, false);
    MeasurementTick tick(h.state, measure, emulate, h.tick);
    h.tick.inputOn = [](int channel) { return channel != 2; };
    // Index 1 is channel 2, the one switched off. Its count 700 is replaced by 0, and four offset
    // steps of 0.05 at full scale 10 leave 0.2.
    h.state.OffsetStep[1] = 4;
    h.state.RawCount[1] = 700;
    tick.run();
    EXPECT_EQ(h.state.RawCount[1], 0);
    EXPECT_EQ(h.state.ChannelEdit[1].text(), "0,2");
}

TEST_F(Tick, ABadFullScaleTextInEmulationIsReportedOnceWhileItRepeats) {
    Project1& p = start();
    run([&] { p.Form1.N23Click(); });
    p.state.FullScaleEdit.setText("abc");
    scheduler.advance(140);  // ticks at 50, 60, ... 140
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_EQ(boxView.texts[0], "'abc' is not a valid integer value");
    EXPECT_EQ(boxView.lastRepeat, 10);
    // Each tick stopped at the first channel: the others were never emulated.
    EXPECT_EQ(p.state.RawCount[0], emulatedCount(p.Form1.tick().EmuPhase, 1));
    EXPECT_EQ(p.state.RawCount[1], 0);
}

}  // namespace
}  // namespace zeadc::test
