// How the poll loop frames replies on a faulty line: the program's serial port, device link
// and timers against zeadc-sim giving each channel a distinct constant, for a while per
// fault mix. Every reading filed is correct (its channel's constant), misfiled (another
// channel's constant) or wrong (any other value); the longest wrong stretch counts the
// readings in a row that were not correct. Target with split replies and stray bytes
// together: at least 99% correct and no wrong stretch longer than one cycle of five.
//
// Usage: bench_serial_framing [seconds per fault mix, default 60]

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/DeviceLink.h"
#include "platform/Dispatcher.h"
#include "qt/QtSerialPort.h"
#include "qt/QtTimerEngine.h"
#include "support/SimulatorProcess.h"

namespace {

using namespace zeadc;

// High and low bytes differ in every channel, so a shifted frame never looks right.
constexpr std::array<int, 5> kCounts = {0x0155, 0x0266, 0x0377, 0x0188, 0x0299};

struct Mix {
    const char* name;
    std::vector<std::string> faults;
    int baudIndex;
    bool target;
};

struct Tally {
    long correct = 0;
    long misfiled = 0;
    long wrong = 0;
    long timeouts = 0;
    long stretch = 0;
    long longestStretch = 0;
    long total() const { return correct + misfiled + wrong; }

    void reading(int channel, int count) {
        if (count == kCounts[static_cast<std::size_t>(channel - 1)]) {
            ++correct;
            stretch = 0;
            return;
        }
        const bool other = std::find(kCounts.begin(), kCounts.end(), count) != kCounts.end();
        ++(other ? misfiled : wrong);
        longestStretch = std::max(longestStretch, ++stretch);
    }
};

class CountingBoxes final : public MessageBoxView {
  public:
    int open(BoxKind, const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
        return ++opened;
    }
    void setRepeatCount(int, int) override {}
    int opened = 0;
};

Tally run(const Mix& mix, double seconds) {
    std::vector<std::string> options;
    for (int k = 1; k <= 5; ++k)
        options.insert(options.end(),
                       {"--wave", std::to_string(k) + "=const:" + std::to_string(kCounts[k - 1])});
    options.insert(options.end(), mix.faults.begin(), mix.faults.end());
    test::SimulatorProcess sim(ZEADC_SIM_PATH, options, test::SimulatorProcess::Log::None);

    CountingBoxes boxView;
    MessageBoxes boxes(boxView);
    EventDispatcher dispatcher(boxes);
    QtTimerEngine timers(dispatcher);
    QtSerialPort port(std::vector<std::string>{});
    MeasurementState state;
    Tally tally;
    bool measuring = false;
    DeviceLink link(
        state, port, timers, [&] { return measuring; },
        [&](const std::string& status) {
            if (status == kStatusNoLink) ++tally.timeouts;
            if (status != kStatusExchanging || state.PollIndex < 1 || state.PollIndex > 5) return;
            tally.reading(state.PollIndex,
                          state.RawCount[static_cast<std::size_t>(state.PollIndex - 1)]);
        });
    port.onRxChar = [&](int n) { dispatcher.runEvent([&] { link.SerialPort1RxChar(n); }); };
    // The output commands go out between requests twice a second, as in the program.
    Timer outputs(timers, "Timer3", 500, true);
    outputs.onTimer = [&] { link.klu4i(); };

    port.setPort(sim.portPath());
    port.setBaudIndex(mix.baudIndex);
    port.open();
    state.PollIndex = 0;
    link.Button1Click();
    measuring = true;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    measuring = false;
    port.close();
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60.0;
    const std::vector<Mix> mixes = {
        {"split", {"--split"}, kDefaultBaudIndex, false},
        {"stray", {"--stray"}, kDefaultBaudIndex, false},
        {"split+stray", {"--split", "--stray"}, kDefaultBaudIndex, true},
        {"9600+stray/50", {"--baud", "9600", "--stray=50"}, 6, false},
        {"115200+stray/50", {"--baud", "115200", "--stray=50"}, 12, false},
    };
    std::printf("%.0f s per mix; channel constants distinct in both bytes\n", seconds);
    std::printf("%-16s %9s %9s %8s %8s %8s %9s %10s\n", "faults", "readings", "correct%",
                "misfiled", "wrong", "timeouts", "longest", "readings/s");
    bool met = true;
    for (const Mix& mix : mixes) {
        const Tally t = run(mix, seconds);
        const double correct = t.total() > 0 ? 100.0 * t.correct / t.total() : 0;
        std::printf("%-16s %9ld %9.3f %8ld %8ld %8ld %9ld %10.0f", mix.name, t.total(), correct,
                    t.misfiled, t.wrong, t.timeouts, t.longestStretch, t.total() / seconds);
        if (mix.target) {
            const bool ok = correct >= 99.0 && t.longestStretch <= 5 && t.total() > 0;
            met = met && ok;
            std::printf("  target >= 99%%, stretch <= 5: %s", ok ? "met" : "MISSED");
        }
        std::printf("\n");
    }
    return met ? 0 : 1;
}
