// The whole Qt-free program with the Qt serial port and timers, against the converter
// simulator on a pseudo-terminal: a channel crossing an output's level reaches the device
// as the output's letter from the very alarm tick that first sees the crossing; the
// converter falling silent while measuring raises the link alarm, and its replies end it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "alarms/LinkAlarm.h"
#include "alarms/Unit8.h"
#include "app/Project1.h"
#include "app/Unit1.h"
#include "journal/JournalEvent.h"
#include "outputs/Unit10.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "qt/QtSerialPort.h"
#include "qt/QtTimerEngine.h"
#include "support/QtEventLoop.h"
#include "support/SimulatorProcess.h"
#include "support/TempWorkDir.h"
#include "support/WholeProgram.h"

namespace zeadc {
namespace {

using test::SimulatorProcess;

using test::waitFor;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::QtCoreEnvironment);

std::vector<std::string> outputLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.rfind("output", 0) == 0) out.push_back(l);
    return out;
}

// The whole program on the simulator's port, with Qt's timers and the system clock; it
// ends before the parts it runs on.
struct OnThePty {
    explicit OnThePty(const SimulatorProcess& sim) : port({sim.folder()}) {}
    test::WholeProgram program;
    QtTimerEngine timers{program.dispatcher};
    QtSerialPort port;
    SystemClock clock;
    const test::ProgramEnd end{program};
    Project1& project = program.start({.port = &port, .timers = &timers, .clock = &clock});
};

TEST(OutputsThroughThePty, CrossingReachesTheDeviceFromTheTickThatSawIt) {
    setDecimalSeparator(',');
    test::TempWorkDir dir;
    // Channel 1 climbs 0..1023 and wraps; the others stay low.
    SimulatorProcess sim(ZEADC_SIM_PATH,
                         {"--wave", "1=ramp:2", "--wave", "2=const:0", "--wave", "3=const:0",
                          "--wave", "4=const:0", "--wave", "5=const:0"});
    OnThePty run(sim);
    test::WholeProgram& program = run.program;
    QtSerialPort& port = run.port;
    Project1& p = run.project;
    EventDispatcher& dispatcher = program.dispatcher;
    test::RecordingBoxes& boxView = program.boxView;

    p.window<TForm10>().OnEdit[0].setText("5");
    p.window<TForm10>().OffEdit[0].setText("3");

    // What each alarm tick with the port open acted on: channel 1 as shown, and whether
    // output 1 watched it yet. Each such tick sends one group of six letters, so the n-th
    // group the device received answers the n-th entry here, however late the ticks ran.
    struct Seen {
        long double value;
        bool watching;
    };
    std::vector<Seen> seen;
    bool wasLow = false;
    auto alarm = p.window<TForm1>().Timer3.onTimer;
    p.window<TForm1>().Timer3.onTimer = [&] {
        if (port.isOpen())
            seen.push_back({strToFloat(p.state.ChannelEdit[0].text()),
                            p.window<TForm10>().SourceBox[0].itemIndex() == 1});
        alarm();
    };
    auto measure = p.window<TForm1>().Timer1.onTimer;
    p.window<TForm1>().Timer1.onTimer = [&] {
        measure();
        // Output 1 watches channel 1 from a moment it is low, so its first switch-on is a
        // crossing.
        if (!wasLow && strToFloat(p.state.ChannelEdit[0].text()) < 3) {
            wasLow = true;
            p.window<TForm10>().SourceBox[0].setItemIndex(1);
        }
    };

    port.setPort(sim.portPath());
    port.open();
    dispatcher.runEvent([&] { p.window<TForm1>().N2Click(); });
    ASSERT_TRUE(p.window<TForm1>().Timer1.enabled());

    auto lines = [&] { return outputLines(sim.log()); };
    ASSERT_TRUE(waitFor([&] {
        for (const auto& l : lines())
            if (l == "output 1 on") return true;
        return false;
    }));
    const auto sent = lines();
    std::size_t firstOn = 0;
    while (sent[firstOn] != "output 1 on") ++firstOn;
    // Six commands per alarm tick, output 1 first: the group of the tick that sent it.
    EXPECT_EQ(firstOn % 6, 0u);
    std::size_t crossing = 0;
    while (crossing < seen.size() && !(seen[crossing].watching && seen[crossing].value > 5))
        ++crossing;
    ASSERT_LT(crossing, seen.size());
    // The very tick that first saw channel 1 above the on level switched the output on.
    EXPECT_EQ(firstOn / 6, crossing) << "channel 1 at that tick: " << double(seen[crossing].value);
    for (std::size_t i = 0; i < firstOn; i += 6) EXPECT_EQ(sent[i], "output 1 off") << i;
    EXPECT_EQ(sent[firstOn + 1], "output 2 off");
    EXPECT_TRUE(boxView.texts.empty()) << boxView.texts.front();
    dispatcher.runEvent([&] { p.window<TForm1>().N3Click(); });
}

int linkTones(const test::RecordingSpeaker& speaker) {
    int n = 0;
    for (const auto& tone : speaker.tones) n += tone.hz == LinkAlarm::kHighToneHz;
    return n;
}

std::vector<EventKind> linkEvents(const EventJournal& journal) {
    std::vector<EventKind> kinds;
    for (const JournalEvent& e : journal.today())
        if (e.kind == EventKind::LinkLost || e.kind == EventKind::LinkBack) kinds.push_back(e.kind);
    return kinds;
}

TEST(LinkAlarmThroughThePty, SilenceWhileMeasuringRaisesItAndRepliesEndIt) {
    setDecimalSeparator(',');
    test::TempWorkDir dir;
    SimulatorProcess sim(ZEADC_SIM_PATH, {}, SimulatorProcess::Log::None);
    OnThePty run(sim);
    test::WholeProgram& program = run.program;
    QtSerialPort& port = run.port;
    Project1& p = run.project;
    EventDispatcher& dispatcher = program.dispatcher;
    TForm1& main = p.window<TForm1>();
    p.window<TForm8>().LinkLimitEdit.typeText("1");
    p.window<TForm8>().SpeakerBox[2].setChecked(true);
    port.setPort(sim.portPath());
    port.open();
    dispatcher.runEvent([&] { main.N2Click(); });
    ASSERT_TRUE(main.Timer1.enabled());
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() > 20; }));
    EXPECT_FALSE(p.journal.linkAlarm());
    EXPECT_FALSE(main.LinkAlarmMark.visible());

    sim.toggleSilence();
    ASSERT_TRUE(waitFor([&] { return p.journal.linkAlarm(); }));
    EXPECT_TRUE(main.LinkAlarmMark.visible());
    EXPECT_EQ(p.link.status(), "Нет связи");
    ASSERT_TRUE(waitFor([&] { return linkTones(program.speaker) >= 2; }));
    EXPECT_EQ(linkEvents(p.journal), std::vector<EventKind>{EventKind::LinkLost});
    EXPECT_NE(p.journal.today().back().text.find(sim.portPath()), std::string::npos);

    sim.toggleSilence();
    ASSERT_TRUE(waitFor([&] { return !p.journal.linkAlarm(); }));
    EXPECT_FALSE(main.LinkAlarmMark.visible());
    EXPECT_EQ(p.link.status(), "Идёт обмен");
    EXPECT_EQ(linkEvents(p.journal),
              (std::vector<EventKind>{EventKind::LinkLost, EventKind::LinkBack}));
    // No tone of the link once it ended, through the next alarm ticks.
    const int tones = linkTones(program.speaker);
    const auto replies = p.link.repliesFiled();
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() > replies + 200; }));
    test::keepRunning(600);
    EXPECT_EQ(linkTones(program.speaker), tones);
    dispatcher.runEvent([&] { main.N3Click(); });
    EXPECT_TRUE(program.boxView.texts.empty()) << program.boxView.texts.front();
    // The limit the operator set is kept beside the settings.
    EXPECT_EQ(readWholeFile(kLinkAlarmFileName), "1000\n");
}

}  // namespace
}  // namespace zeadc
