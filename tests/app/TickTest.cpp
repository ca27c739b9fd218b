/*
 * Checks the measurement tick from sample to display, and the commands that start and stop it.
 * Counts reach RawCount either from the port's two-byte replies or, in emulation, from a sine
 * computed out of EmuPhase; the tick then turns them into the volts shown in the channel fields.
 * Timers fire only when a test advances the scheduler: the first tick comes after 50 ms, and by
 * then the interval has become the 10 ms of the poll field. The TickSteps tests need no program
 * and run the phases or a single tick by hand.
 */
#include "AppFixture.h"
#include "app/Unit1.h"
#include "device/Unit2.h"
#include "support/WindowHarness.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zeadc::test {
namespace {

class Tick : public AppFixture {};

TEST_F(Tick, FirstEmulatedTickAndThePhaseWrap) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N23Click(); });
    EXPECT_TRUE(p.window<TForm1>().Timer2.enabled());
    EXPECT_EQ(p.window<TForm2>().Edit1.text(), "Эмуляция");
    scheduler.advance(50);  // the first tick comes at the timers' creation interval
    // The phase moves to 0.5 degrees before the sample is taken. Channel 1 is 512 + 512 *
    // sin(0.5°), about 516.5, cut to 516. The other values fit the same sine shifted by 72 degrees
    // per channel: channel 2 at 72.5 degrees gives about 1000.3.
    EXPECT_EQ(p.state.RawCount, (std::array<std::int32_t, 5>{516, 1000, 809, 207, 26}));
    EXPECT_EQ(text(1), floatToStr(countsToVolts(10, 0, 516)));
    EXPECT_EQ(p.window<TForm1>().tick().EmuPhase, 0.5);

    struct Case {
        double phase;
        std::int32_t channel1;
    } cases[] = {{90, 1024}, {270, 0}, {0, 512}, {360, 512}};
    for (const auto& c : cases) EXPECT_EQ(emulatedCount(c.phase, 1), c.channel1) << c.phase;

    // Half a degree more makes 360, which must come back as 0. Steps of 0.5 are exact in binary,
    // so the phase can be compared for equality.
    p.window<TForm1>().tick().EmuPhase = 359.5;
    scheduler.advance(10);
    EXPECT_EQ(p.window<TForm1>().tick().EmuPhase, 0);
    EXPECT_EQ(p.state.RawCount[0], 512);
    scheduler.advance(10);
    EXPECT_EQ(p.window<TForm1>().tick().EmuPhase, 0.5);
}

TEST_F(Tick, PollIntervalFieldRules) {
    Project1& p = start();
    struct Case {
        const char* text;
        int interval;
        bool fires;
    } cases[] = {{"0", 1, true}, {"abc", 1000, true}, {"250", 250, true}, {"-5", -5, false}};
    // Emulation is switched on and off again in each pass, so the next case starts with it off. A
    // field of 0 gives 1 ms, text that is no number gives 1000, and -5 is kept as the interval but
    // does not arm the timer.
    for (const auto& c : cases) {
        p.state.PollIntervalEdit.setText(c.text);
        run([&] { p.window<TForm1>().Button4Click(); });
        EXPECT_EQ(p.state.PollInterval, c.interval) << c.text;
        EXPECT_EQ(p.window<TForm1>().Timer1.interval(), c.interval) << c.text;
        run([&] { p.window<TForm1>().N23Click(); });
        EXPECT_EQ(scheduler.armed(p.window<TForm1>().Timer2), c.fires) << c.text;
        run([&] { p.window<TForm1>().N23Click(); });
    }
}

TEST_F(Tick, StartStopAndEmulationCommands) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N2Click(); });  // port closed: only the COM-port window opens
    EXPECT_TRUE(p.window<TForm2>().visible());
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(port.takeWritten(), "");

    port.open();
    run([&] { p.window<TForm1>().N2Click(); });
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(port.takeWritten(), "1");
    // The high byte comes first: 0x01FF is 511. The reply makes the program ask for the next
    // channel, and 511 / 1024 of 10 V is the 4.990234375 shown after the tick.
    port.arrive(std::string("\x01\xFF", 2));
    EXPECT_EQ(p.state.RawCount[0], 511);
    EXPECT_EQ(port.takeWritten(), "2");
    scheduler.advance(50);
    EXPECT_EQ(text(1), "4,990234375");

    p.state.FormulasChecked = 0;
    run([&] { p.window<TForm1>().N23Click(); });  // stops measuring and starts nothing
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());
    EXPECT_FALSE(p.window<TForm1>().Timer2.enabled());

    p.state.FormulasChecked = 1;
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(30);
    // Kept to show that a stop holds the phase: nothing moves it in the 100 ms after N3Click, and
    // the restart goes on half a degree from here.
    const double phase = p.window<TForm1>().tick().EmuPhase;
    run([&] { p.window<TForm1>().N3Click(); });
    EXPECT_EQ(p.state.PollIndex, 11);
    scheduler.advance(100);
    run([&] { p.window<TForm1>().N23Click(); });
    scheduler.advance(10);  // the interval is the field's 10 ms by now
    EXPECT_EQ(p.window<TForm1>().tick().EmuPhase, phase + 0.5);
}

// Every phase has its own name, runs its steps in the order they were added and no
// other phase's; a phase is found by its name.
TEST(TickSteps, EachPhaseRunsItsOwnStepsInOrder) {
    TickSteps steps;
    std::vector<std::string> ran;
    std::set<std::string_view> names;
    for (const TickPhaseInfo& phase : kTickPhases) {
        names.insert(phase.name);
        // Captures the element of kTickPhases, which outlives the loop, so the steps can still
        // read its name when they run later.
        steps.add(phase.name, "test", [&ran, &phase] { ran.emplace_back(phase.name) += " 1"; });
        steps.add(phase.name, "test", [&ran, &phase] { ran.emplace_back(phase.name) += " 2"; });
    }
    EXPECT_EQ(names.size(), kTickPhases.size());
    EXPECT_TRUE(steps.emptyPhases().empty());
    for (std::size_t i = 0; i < kTickPhases.size(); ++i) {
        ran.clear();
        // The index is cast to the enum, so the order of kTickPhases must be that of TickPhase.
        steps.run(static_cast<TickPhase>(i));
        const std::string name(kTickPhases[i].name);
        EXPECT_EQ(ran, (std::vector<std::string>{name + " 1", name + " 2"}));
    }
    EXPECT_EQ(TickSteps().emptyPhases().size(),
              static_cast<std::size_t>(std::count_if(kTickPhases.begin(), kTickPhases.end(),
                                                     [](auto p) { return p.needsStep; })));
}

TEST(TickSteps, SwitchedOffInputShowsOnlyItsOffset) {
    setDecimalSeparator(',');
    WindowHarness h;
    Timer measure(h.scheduler, "Timer1", 50, false), emulate(h.scheduler, "Timer2", 50, false);
    // The predicate is asked with channels counted from 1, so channel 2 is index 1 in the arrays.
    // Four offset steps of 10/200 V make the 0.2 V shown.
    MeasurementTick tick(h.state, measure, emulate, h.tick,
                         [](int channel) { return channel != 2; });
    h.state.OffsetStep[1] = 4;
    h.state.RawCount[1] = 700;
    tick.run();
    EXPECT_EQ(h.state.RawCount[1], 0);
    EXPECT_EQ(h.state.ChannelEdit[1].text(), "0,2");
}

TEST_F(Tick, ABadFullScaleTextInEmulationIsReportedOnceWhileItRepeats) {
    Project1& p = start();
    run([&] { p.window<TForm1>().N23Click(); });
    p.state.FullScaleEdit.setText("abc");
    scheduler.advance(140);  // ticks at 50, 60, ... 140
    ASSERT_EQ(boxView.texts.size(), 1u);
    EXPECT_EQ(boxView.texts[0], "'abc' is not a valid integer value");
    // Ten ticks raise the same text: one box is kept and counts the repeats.
    EXPECT_EQ(boxView.lastRepeat, 10);
    // Each tick stopped at the first channel: the others were never emulated.
    EXPECT_EQ(p.state.RawCount[0], emulatedCount(p.window<TForm1>().tick().EmuPhase, 1));
    EXPECT_EQ(p.state.RawCount[1], 0);
}

}  // namespace
}  // namespace zeadc::test
