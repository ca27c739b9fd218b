// The device link through a real pseudo-terminal: QtSerialPort in a Qt event loop against
// the zeadc-sim program. Waits are on events with generous time-outs.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "app/Project1.h"
#include "app/Unit1.h"
#include "device/DeviceLink.h"
#include "device/Unit2.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "qt/QtSerialPort.h"
#include "support/ChildProcess.h"
#include "support/Dates.h"
#include "support/QtEventLoop.h"
#include "support/SimulatorProcess.h"
#include "support/TempWorkDir.h"
#include "support/WholeProgram.h"
#include "support/WindowHarness.h"

namespace zeadc {
namespace {

using test::SimulatorProcess;

using test::keepRunning;
using test::waitFor;

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::QtCoreEnvironment);

// Qt timers for the link's reply timer; each expiry runs through `run`, as the program's
// engine runs it through the dispatcher.
class QTimerEngine final : public TimerEngine {
  public:
    // By default the expiry is called directly. The fixture and ProgramOnPort replace this
    // function so that an exception from a timer handler is caught and does not pass into Qt's
    // event loop.
    std::function<void(const std::function<void()>&)> run = [](const auto& f) { f(); };

    void arm(Timer& timer, int periodMs) override {
        // Looking up an unknown timer inserts a null pointer, so the QTimer is made and connected
        // on the first arm only. Connecting again at a later arm would make one timeout expire the
        // timer twice.
        auto& t = timers_[&timer];
        if (!t) {
            t = std::make_unique<QTimer>();
            // Qt's default coarse timers may be off by about five percent.
            t->setTimerType(Qt::PreciseTimer);
            QObject::connect(t.get(), &QTimer::timeout,
                             [this, &timer] { run([&] { timer.expire(); }); });
        }
        // Starting a running QTimer restarts its period. It is not single-shot, so it keeps firing
        // until disarm is called.
        t->start(periodMs);
    }
    void disarm(Timer& timer) override {
        // The QTimer stays in the map for the next arm; a timer that was never armed is ignored.
        if (auto it = timers_.find(&timer); it != timers_.end()) it->second->stop();
    }

  private:
    std::map<Timer*, std::unique_ptr<QTimer>> timers_;
};

std::vector<std::string> withPrefix(const std::vector<std::string>& lines,
                                    const std::string& prefix) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the line. Thus "request"
    // selects requests for all channels and "request 1" those for the first.
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::vector<std::string> constantWaves() {
    // The five values all differ, so a reply filed under the wrong channel shows up in RawCount.
    return {"--wave",      "1=const:101", "--wave",      "2=const:202", "--wave",
            "3=const:303", "--wave",      "4=const:404", "--wave",      "5=const:1023"};
}

class SerialPty : public ::testing::Test {
  protected:
    // stableFolder: the made-up folder of stable names the port looks into.
    void startSimulator(std::vector<std::string> options,
                        const std::string& stableFolder = kStableSerialFolder) {
        sim = std::make_unique<SimulatorProcess>(ZEADC_SIM_PATH, std::move(options));
        port =
            std::make_unique<QtSerialPort>(std::vector<std::string>{sim->folder()}, stableFolder);
        link = std::make_unique<DeviceLink>(
            state, *port, engine, [this] { return measuring; },
            [this](const std::string& s) {
                status = s;
                if (s == kStatusExchanging) ++replies;
                if (s == kStatusNoLink) ++timeouts;
            });
        // As the dispatcher does: an error stops the handler and is shown.
        port->onRxChar = [this](int n) { guarded([&] { link->SerialPort1RxChar(n); }); };
        port->onLineError = [this](const std::string& m) { errors.push_back(m); };
        engine.run = [this](const std::function<void()>& f) { guarded(f); };
    }
    void openPort(int baudIndex = kDefaultBaudIndex) {
        port->setPort(sim->portPath());
        port->setBaudIndex(baudIndex);
        port->open();
    }
    void guarded(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    }
    void start() {
        state.PollIndex = 0;
        link->Button1Click();
        measuring = true;
    }
    void stop() {
        state.PollIndex = 11;
        measuring = false;
    }

    test::TempWorkDir dir;  // the COM-port window notes the port it opened
    // Members are destroyed in reverse order: the link goes first, then the port and the
    // simulator, while the timer engine and state that the link uses are still there.
    MeasurementState state;
    QTimerEngine engine;
    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<QtSerialPort> port;
    std::unique_ptr<DeviceLink> link;
    bool measuring = false;
    std::string status;
    int replies = 0;
    int timeouts = 0;
    std::vector<std::string> errors;
};

TEST_F(SerialPty, RequestsCycleOneToFiveAndCountsAreFiledPerChannel) {
    startSimulator(constantWaves());
    openPort();
    start();
    // Fifty replies are ten full rounds of the five channels.
    ASSERT_TRUE(waitFor([&] { return replies >= 50; })) << "replies: " << replies;
    stop();
    EXPECT_EQ(state.RawCount, (std::array<std::int32_t, 5>{101, 202, 303, 404, 1023}));
    EXPECT_EQ(status, "Идёт обмен");
    EXPECT_TRUE(errors.empty());

    const auto requests = withPrefix(sim->log(), "request");
    ASSERT_GE(requests.size(), 50u);
    // The expected channel follows from the position: entries 0 to 4 are requests 1 to 5, and
    // entry 5 is request 1 again. A skipped or repeated request breaks the pattern from there on.
    for (std::size_t i = 0; i < requests.size(); ++i)
        ASSERT_EQ(requests[i], "request " + std::to_string(i % 5 + 1)) << "at " << i;
}

TEST_F(SerialPty, OutputLettersAndTheAllOffSequenceReachTheDevice) {
    startSimulator({});
    openPort();
    // Only the value 1 means on: output 3 holds 2 and is sent as off.
    state.OutputOn = {1, 0, 2, 1, 0, 1};
    link->klu4i();
    link->allOff();
    // Six commands come from klu4i and six from allOff. The simulator logs them in its own
    // process, so the test has to wait for them.
    ASSERT_TRUE(waitFor([&] { return withPrefix(sim->log(), "output").size() >= 12; }));
    const std::vector<std::string> expected{"output 1 on",  "output 2 off", "output 3 off",
                                            "output 4 on",  "output 5 off", "output 6 on",
                                            "output 1 off", "output 2 off", "output 3 off",
                                            "output 4 off", "output 5 off", "output 6 off"};
    EXPECT_EQ(withPrefix(sim->log(), "output"), expected);
    // allOff switches the device's outputs off without touching the wanted states.
    EXPECT_EQ(state.OutputOn, (std::array<std::int32_t, 6>{1, 0, 2, 1, 0, 1}));
}

TEST_F(SerialPty, ComPortWindowListsOpensAndSwitchesOffThroughTheSimulator) {
    startSimulator(constantWaves());
    // The window on this test's port and link, the other services faked.
    test::WindowHarness h;
    TForm2 form(h.contextWith({.port = &*port, .state = &state, .link = &*link}));
    form.Button1.click();
    const auto& names = form.ComboBox1.items();
    EXPECT_NE(std::find(names.begin(), names.end(), sim->portPath()), names.end());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](std::string a, std::string b) {
        for (auto* s : {&a, &b})
            for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return a < b;
    }));

    form.ComboBox1.setText(sim->portPath());
    form.ComboBox2.setItemIndex(12);
    form.Button2.click();
    ASSERT_TRUE(port->isOpen());
    EXPECT_EQ(form.Button1.caption(), "Выключить порт");
    start();
    ASSERT_TRUE(waitFor([&] { return replies >= 5; }));
    stop();

    form.Button1.click();
    EXPECT_FALSE(port->isOpen());
    ASSERT_TRUE(waitFor([&] { return withPrefix(sim->log(), "output").size() >= 6; }));
    EXPECT_EQ(withPrefix(sim->log(), "output").back(), "output 6 off");
    // The port can be opened again after it was switched off.
    form.Button2.click();
    EXPECT_TRUE(port->isOpen());
}

class FaultyDevice : public SerialPty, public ::testing::WithParamInterface<const char*> {};

// Replies in pieces or behind stray bytes still land on their own channels.
TEST_P(FaultyDevice, RepliesStillLandOnTheirChannels) {
    auto options = constantWaves();
    // The fault is added to the constant waves, so the expected counts are the same as on a clean
    // line.
    options.push_back(GetParam());
    startSimulator(options);
    openPort();
    start();
    // Thirty replies are six rounds, enough for stray bytes to come up at different channels.
    ASSERT_TRUE(waitFor([&] { return replies >= 30; })) << "replies: " << replies;
    stop();
    EXPECT_EQ(state.RawCount, (std::array<std::int32_t, 5>{101, 202, 303, 404, 1023}));
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultyDevice, ::testing::Values("--split", "--stray=3"));

// A slow line whose replies come a byte at a time, with pauses between the bytes and a
// stray byte in front of every third reply; at 300 baud the output commands go out twice
// a second between the requests, as in the program.
struct SlowLineCase {
    const char* name;
    int baudIndex;
    const char* pause;
    bool outputs;
    int replies;
    // GoogleTest finds this overload and prints the case's name in its messages instead of the raw
    // bytes of the struct.
    friend void PrintTo(const SlowLineCase& c, std::ostream* os) { *os << c.name; }
};

class SlowLine : public SerialPty, public ::testing::WithParamInterface<SlowLineCase> {};

TEST_P(SlowLine, RepliesInPiecesAreFiledAndNoRequestIsSentTwice) {
    const SlowLineCase& c = GetParam();
    auto options = constantWaves();
    // The simulator gets the same rate that the port is opened with below; both come from one
    // index into kBaudRates.
    options.insert(options.end(),
                   {"--baud", std::to_string(kBaudRates[c.baudIndex]), c.pause, "--stray=3"});
    startSimulator(options);
    openPort(c.baudIndex);
    // The last argument enables the timer, so output commands are mixed in at 300 baud but not at
    // 110.
    Timer outputs(engine, "Timer3", 500, c.outputs);
    outputs.onTimer = [this] { link->klu4i(); };
    start();
    // These lines are slow, so the wait gets a longer limit than the default.
    ASSERT_TRUE(waitFor([&] { return replies >= c.replies; }, 60000)) << "replies: " << replies;
    stop();
    outputs.setEnabled(false);
    EXPECT_EQ(state.RawCount, (std::array<std::int32_t, 5>{101, 202, 303, 404, 1023}));
    // The pauses inside a reply must not be taken for a missing reply; a time-out here would mean
    // that a channel was asked again.
    EXPECT_EQ(timeouts, 0);
    EXPECT_TRUE(errors.empty());
    const auto requests = withPrefix(sim->log(), "request");
    // A request sent twice shifts the sequence: after 1, 2, 2 the check fails at index 2, where
    // request 3 is expected.
    for (std::size_t i = 0; i < requests.size(); ++i)
        ASSERT_EQ(requests[i], "request " + std::to_string(i % 5 + 1)) << "sent twice at " << i;
}

INSTANTIATE_TEST_SUITE_P(Rates, SlowLine,
                         ::testing::Values(SlowLineCase{"Baud110", 0, "--split=200000", false, 6},
                                           SlowLineCase{"Baud300", 1, "--split=80000", true, 8}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SerialPty, SilentDeviceShowsNoLinkAndIsAskedAgain) {
    startSimulator({"--silent"});
    openPort();
    start();
    // Three requests for channel 1 show that the link asks again after a time-out and does not
    // give up.
    ASSERT_TRUE(waitFor([&] { return withPrefix(sim->log(), "request 1").size() >= 3; }));
    EXPECT_EQ(status, "Нет связи");
    EXPECT_EQ(state.RawCount, (std::array<std::int32_t, 5>{}));
    EXPECT_EQ(state.PollIndex, 1);
    // Equal counts mean that no other channel was asked: without a reply the cycle does not move
    // on.
    EXPECT_EQ(withPrefix(sim->log(), "request").size(), withPrefix(sim->log(), "request 1").size());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SerialPty, HangUpMidPollClosesThePortReportsOnceAndGoesIdle) {
    startSimulator({"--hangup-after", "12"});
    openPort();
    start();
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    EXPECT_FALSE(port->isOpen());
    // All twelve replies sent before the hang-up were filed; the loss of the line drops none of
    // them.
    EXPECT_EQ(replies, 12);
    // The reply timer finds the port closed and stops: nothing is left running.
    ASSERT_TRUE(waitFor([&] { return !link->ReplyTimer().enabled(); }));
    // Leaves half a second in which a second report of the same hang-up would appear.
    keepRunning(500);
    ASSERT_EQ(errors.size(), 1u) << errors.back();
    EXPECT_NO_THROW(link->klu4i());  // a closed port takes no commands and raises nothing
    EXPECT_TRUE(waitFor([&] { return sim->exited(); }));
}

// The whole program on the simulator's port, its events through the dispatcher as the
// front end runs them.
struct ProgramOnPort : test::WholeProgram {
    // The timers run through the dispatcher from before the program's creation on.
    ProgramOnPort(QtSerialPort& realPort, QTimerEngine& engine)
        : project([&]() -> Project1& {
              engine.run = [this](const std::function<void()>& f) { dispatcher.runTimer(f); };
              return start({.port = &realPort, .timers = &engine});
          }()) {}
    void openAndStart(const std::string& path, int baudIndex) {
        project.window<TForm2>().ComboBox1.setText(path);
        project.window<TForm2>().ComboBox2.setItemIndex(baudIndex);
        dispatcher.runEvent([&] { project.window<TForm2>().Button2Click(); });
        dispatcher.runEvent([&] { project.window<TForm1>().N2Click(); });
    }

    Project1& project;
};

// The whole program on this port: the adapter is pulled while measuring (the simulator
// stops) and plugged in again (a new simulator on the same link path).
TEST_F(SerialPty, UnpluggedDeviceComesBackAndMeasuringResumesWithoutTheOperator) {
    startSimulator(constantWaves());
    const std::string path = sim->portPath();
    ProgramOnPort program(*port, engine);
    Project1& p = program.project;
    test::RecordingBoxes& boxView = program.boxView;
    program.openAndStart(path, 12);
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() >= 20; }));

    sim->stop();
    ASSERT_TRUE(waitFor([&] { return p.window<TForm2>().reconnecting(); }));
    EXPECT_EQ(p.window<TForm2>().Edit1.text(), "Нет связи");
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Нет связи");
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());
    keepRunning(3 * kReconnectIntervalMs + kReconnectIntervalMs / 2);
    ASSERT_EQ(boxView.texts.size(), 1u);

    // Tries made while the device's link exists: the first of them must bring it back, so
    // polling resumes within one reconnect interval of the device's return, however slow
    // the machine is to start the device.
    int triesWhilePresent = 0;
    auto tryReconnect = p.window<TForm2>().ReconnectTimer.onTimer;
    p.window<TForm2>().ReconnectTimer.onTimer = [&] {
        if (std::filesystem::exists(path)) ++triesWhilePresent;
        tryReconnect();
    };
    p.state.RawCount = {};
    const std::uint64_t filed = p.link.repliesFiled();
    auto options = constantWaves();
    options.insert(options.end(), {"--link", path});
    SimulatorProcess again(ZEADC_SIM_PATH, options, SimulatorProcess::Log::None);
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() >= filed + 10; }));
    EXPECT_EQ(triesWhilePresent, 1);
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(port->port(), path);
    EXPECT_EQ(port->baudIndex(), 12);
    EXPECT_EQ(p.window<TForm1>().StatusBar1.panel(1).text, "Состояние: Идёт обмен");
    ASSERT_TRUE(waitFor([&] { return p.state.RawCount[4] != 0; }));
    EXPECT_EQ(p.state.RawCount, (std::array<std::int32_t, 5>{101, 202, 303, 404, 1023}));
    EXPECT_EQ(boxView.texts.size(), 1u);
    program.dispatcher.runEvent([&] { p.window<TForm1>().N3Click(); });
    port->close();
}

// A write finds the line dead before its read error shows (the output commands go out
// twice a second): the operator still gets the one "link lost" box and no write error.
TEST_F(SerialPty, AWriteOnALostLineRaisesOnlyTheLinkLostBox) {
    startSimulator(constantWaves());
    ProgramOnPort program(*port, engine);
    Project1& p = program.project;
    program.openAndStart(sim->portPath(), 12);
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() >= 5; }));

    sim->stop();
    program.dispatcher.runEvent([&] { p.link.klu4i(); });
    ASSERT_TRUE(waitFor([&] { return p.window<TForm2>().reconnecting(); }));
    ASSERT_EQ(program.boxView.texts.size(), 1u) << program.boxView.texts.front();
    const std::string& text = program.boxView.texts.front();
    EXPECT_NE(text.find("Связь с портом потеряна"), std::string::npos) << text;
    EXPECT_NE(text.find(sim->portPath()), std::string::npos) << text;
    EXPECT_FALSE(p.window<TForm1>().Timer1.enabled());
    program.dispatcher.runEvent([&] { p.window<TForm2>().Button1Click(); });
}

TEST_F(SerialPty, EveryBaudRateOfTheListOpens) {
    startSimulator({"--wave", "1=const:77"});
    // Tries indexes 0 to 14 and closes the port after each, so the next rate starts from a closed
    // port.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(kBaudRates[i]);
        ASSERT_NO_THROW(openPort(i));
        port->close();
    }
    // The last rate of the list is also used for a real exchange. One reply is enough, as the
    // first request goes to channel 1, whose constant is 77.
    openPort(14);
    start();
    ASSERT_TRUE(waitFor([&] { return replies >= 1; }));
    EXPECT_EQ(state.RawCount[0], 77);
}

TEST_F(SerialPty, OpenErrorsCarryTheirMessages) {
    startSimulator({});
    port->setPort(sim->folder() + "/no-such-port");
    try {
        port->open();
        FAIL() << "opened a port that does not exist";
    } catch (const SerialError& e) {
        EXPECT_STREQ(e.what(), "Попытка открыть несуществующий COM-порт");
    }
    EXPECT_FALSE(port->isOpen());

    // Points the port back at the simulator and keeps it open, so that the second object finds the
    // device taken. The refusal works even between two objects of one process.
    openPort();
    // The list of folders is empty because the path is set directly; opening does not depend on
    // the listing.
    QtSerialPort second(std::vector<std::string>{});
    second.setPort(sim->portPath());
    try {
        second.open();
        FAIL() << "opened a port that is in use";
    } catch (const SerialError& e) {
        EXPECT_STREQ(e.what(), "Порт занят другой программой");
    }
}

// In a child process: root, for whom every file opens, becomes nobody, without groups.
bool dropRights() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// As a user without the right to open the port: a file without rights and the simulator's
// own pseudo-terminal with its rights taken away, as a USB adapter's device file is before
// the package's rule or the group gives them.
TEST_F(SerialPty, APortTheUserMayNotOpenSaysSoAndWhatToDo) {
    startSimulator({});
    ::chmod(sim->folder().c_str(), 0755);
    const std::string locked = sim->folder() + "/locked";
    ::close(::creat(locked.c_str(), 0));
    const std::string pty = std::filesystem::canonical(sim->portPath()).string();
    ASSERT_EQ(::chmod(pty.c_str(), 0), 0);
    for (const std::string& path : {locked, pty}) {
        const test::ChildEnd end = test::runInChild([&] {
            if (!dropRights()) return 3;
            QtSerialPort denied(std::vector<std::string>{});
            denied.setPort(path);
            try {
                denied.open();
                return 1;
            } catch (const PortAccessDenied& e) {
                const std::string m = e.what();
                for (const std::string& part : {"Нет прав на открытие порта " + path,
                                                std::string("Правило udev из пакета zeadc"),
                                                std::string("sudo usermod -aG dialout $USER")})
                    if (m.find(part) == std::string::npos) return 2;
                return 0;
            } catch (...) {
                return 4;
            }
        });
        EXPECT_EQ(end, (test::ChildEnd{0, 0}))
            << path << ": 1 opened, 2 another message, 3 rights not dropped, 4 another error";
    }
}

// A made-up folder of stable names stands for /dev/serial/by-id: the adapter (a simulator)
// is pulled out, another one appears meanwhile, and the adapter comes back as another
// pseudo-terminal; the program opens it by its stable name and leaves the other alone.
TEST_F(SerialPty, AnAdapterThatComesBackUnderAnotherNameIsOpenedByItsStableName) {
    namespace fs = std::filesystem;
    const fs::path byId = dir.path() / "serial/by-id";
    fs::create_directories(byId);
    startSimulator(constantWaves(), byId.string());
    const std::string stable = (byId / "usb-ZE-VED1_ADC_0001-if00").string();
    const std::string plain = fs::canonical(sim->portPath()).string();
    fs::create_symlink(plain, stable);
    ProgramOnPort program(*port, engine);
    Project1& p = program.project;
    program.openAndStart(plain, 12);
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() >= 10; }));
    EXPECT_EQ(p.window<TForm2>().stableName(), stable);
    EXPECT_EQ(readWholeFile(kPortMemoryFileName), plain + "\n115200\n" + stable + "\n");

    // udev removes the stable name with the device; the freed pseudo-terminal may well go
    // to the other device.
    sim->stop();
    fs::remove(stable);
    ASSERT_TRUE(waitFor([&] { return p.window<TForm2>().reconnecting(); }));
    SimulatorProcess other(ZEADC_SIM_PATH, {});
    // Counted tries, not a stretch of time: a busy machine makes fewer of them in one.
    int triesWhileOther = 0;
    auto tryReconnect = p.window<TForm2>().ReconnectTimer.onTimer;
    p.window<TForm2>().ReconnectTimer.onTimer = [&] {
        ++triesWhileOther;
        tryReconnect();
    };
    ASSERT_TRUE(waitFor([&] { return triesWhileOther >= 4 || port->isOpen(); }));
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(other.log().empty()) << "the other device was written to";

    const std::uint64_t filed = p.link.repliesFiled();
    SimulatorProcess back(ZEADC_SIM_PATH, constantWaves(), SimulatorProcess::Log::None);
    const std::string now = fs::canonical(back.portPath()).string();
    fs::create_symlink(now, stable);
    ASSERT_TRUE(waitFor([&] { return p.link.repliesFiled() >= filed + 10; }));
    EXPECT_EQ(port->port(), now);
    EXPECT_EQ(p.window<TForm2>().ComboBox1.text(), now);
    EXPECT_TRUE(p.window<TForm1>().Timer1.enabled());
    EXPECT_EQ(readWholeFile(kPortMemoryFileName), now + "\n115200\n" + stable + "\n");
    EXPECT_TRUE(other.log().empty());
    EXPECT_EQ(program.boxView.texts.size(), 1u);
    program.dispatcher.runEvent([&] { p.window<TForm1>().N3Click(); });
    port->close();
}

}  // namespace
}  // namespace zeadc
