// Exchanges per second of the poll loop (QtSerialPort + DeviceLink in a Qt event loop)
// through a pseudo-terminal against zeadc-sim, beside a minimal blocking request-reply loop
// over the same pseudo-terminal, which is what this machine can do at best. With the
// simulator paced at 300, 9600, 115200 and 256000 baud the poll loop should reach at least
// 95% of the blocking loop's exchanges a second; unpaced at least half.
//
// Then the readings the poll loop files on paced lines whose replies come a byte at a time
// with a stray byte in front of every seventh, the output commands going out twice a
// second as in the program: every reading should be its channel's.
//
// Then the CPU time per exchange, unpaced: the blocking loop, the bare poll loop and the
// whole program (its windows on the offscreen platform, measuring with the emulator off).
// The program should spend at most 1.5 times what the blocking loop spends.
//
// The last lines, "figure NAME VALUE", are what bench/against-base.sh sets beside the same
// figures of another revision.
//
// Usage: bench_serial_exchanges [seconds per measurement, default 1] [program]
// With "program" only the program is measured (for a profiler).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "device/DeviceLink.h"
#include "device/Unit2.h"
#include "platform/Timer.h"
#include "qt/App.h"
#include "qt/QtSerialPort.h"
#include "support/SimulatorProcess.h"
#include "support/TempWorkDir.h"

extern char** environ;

namespace {

using namespace zeadc;

// The simulator with constant counts, paced at a baud rate (0: as fast as it can).
std::unique_ptr<test::SimulatorProcess> startSimulator(long baud) {
    std::vector<std::string> options;
    for (int k = 1; k <= 5; ++k)
        options.insert(options.end(),
                       {"--wave", std::to_string(k) + "=const:" + std::to_string(100 * k)});
    if (baud > 0) options.insert(options.end(), {"--baud", std::to_string(baud)});
    return std::make_unique<test::SimulatorProcess>(ZEADC_SIM_PATH, options,
                                                    test::SimulatorProcess::Log::None);
}

double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Exchanges a second between the first reply and the last one: at a slow rate a window
// of whole seconds would count a fraction of an exchange as one.
class ReplyClock {
  public:
    ReplyClock() { clock_.start(); }
    void reply() {
        const qint64 now = clock_.nsecsElapsed();
        if (replies_++ == 0) first_ = now;
        last_ = now;
    }
    long replies() const { return replies_; }
    double perSecond() const {
        return replies_ > 1 ? (replies_ - 1) / ((last_ - first_) / 1e9) : 0;
    }

  private:
    QElapsedTimer clock_;
    long replies_ = 0;
    qint64 first_ = 0;
    qint64 last_ = 0;
};

// A measured run: exchanges per second of wall time and CPU microseconds per exchange.
struct Rate {
    double perSecond = 0;
    double cpuUs = 0;
    void keepBest(const Rate& r) {
        perSecond = std::max(perSecond, r.perSecond);
        if (r.cpuUs > 0 && (cpuUs == 0 || r.cpuUs < cpuUs)) cpuUs = r.cpuUs;
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Rate rateOf(double exchanges, double wallSeconds, double cpu) {
    return {exchanges / wallSeconds, exchanges > 0 ? cpu * 1e6 / exchanges : 0};
}

// The machine's limit: write a request, block until its two bytes are in, again.
Rate blockingExchanges(const std::string& path, double seconds) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
    long exchanges = 0;
    int channel = 0;
    ReplyClock replies;
    const double cpu0 = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const char request = static_cast<char>('1' + channel);
        channel = (channel + 1) % 5;
        if (::write(fd, &request, 1) != 1) throw std::runtime_error("write failed");
        char reply[2];
        for (int got = 0; got < 2;) {
            const ssize_t n = ::read(fd, reply + got, static_cast<std::size_t>(2 - got));
            if (n <= 0) throw std::runtime_error("read failed");
            got += static_cast<int>(n);
        }
        ++exchanges;
        replies.reply();
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    ::close(fd);
    Rate rate = rateOf(static_cast<double>(exchanges), elapsed, cpu);
    rate.perSecond = replies.perSecond();
    return rate;
}

// The least an event loop can do: wait in poll(2) for the reply, read it, write the next
// request. One system call more per exchange than the blocking loop.
Rate pollSyscallExchanges(const std::string& path, double seconds) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    long exchanges = 0;
    int channel = 0;
    const double cpu0 = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const char request = static_cast<char>('1' + channel);
        channel = (channel + 1) % 5;
        if (::write(fd, &request, 1) != 1) throw std::runtime_error("write failed");
        char reply[2];
        for (int got = 0; got < 2;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0) throw std::runtime_error("no reply");
            const ssize_t n = ::read(fd, reply + got, static_cast<std::size_t>(2 - got));
            if (n > 0) got += static_cast<int>(n);
        }
        ++exchanges;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    ::close(fd);
    return rateOf(static_cast<double>(exchanges), elapsed, cpu);
}

class QTimerEngine final : public TimerEngine {
  public:
    void arm(Timer& timer, int periodMs) override {
        auto& t = timers_[&timer];
        if (!t) {
            t = std::make_unique<QTimer>();
            t->setTimerType(Qt::PreciseTimer);
            QObject::connect(t.get(), &QTimer::timeout, [&timer] { timer.expire(); });
        }
        t->start(periodMs);
    }
    void disarm(Timer& timer) override {
        if (auto it = timers_.find(&timer); it != timers_.end()) it->second->stop();
    }

  private:
    std::map<Timer*, std::unique_ptr<QTimer>> timers_;
};

// The program's poll loop: replies counted in the status setter, as LinkStatus is written.
Rate pollLoopExchanges(const std::string& path, int baudIndex, double seconds) {
    MeasurementState state;
    QtSerialPort port(std::vector<std::string>{});
    QTimerEngine engine;
    bool measuring = false;
    long replies = 0;
    ReplyClock clockOfReplies;
    DeviceLink link(
        state, port, engine, [&] { return measuring; },
        [&](const std::string&) {
            ++replies;
            clockOfReplies.reply();
        });
    port.onRxChar = [&](int n) { link.SerialPort1RxChar(n); };
    port.setPort(path);
    port.setBaudIndex(baudIndex);
    port.open();
    state.PollIndex = 0;
    link.Button1Click();
    measuring = true;
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuSeconds();
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    measuring = false;
    port.close();
    Rate rate = rateOf(static_cast<double>(replies), elapsed, cpu);
    rate.perSecond = clockOfReplies.perSecond();
    return rate;
}

// Readings of the poll loop on a faulty line: each channel answers a constant whose two
// bytes differ from every other channel's, so a shifted frame never looks right.
constexpr std::array<int, 5> kDistinctCounts = {0x0155, 0x0266, 0x0377, 0x0188, 0x0299};

struct Readings {
    long correct = 0;
    long other = 0;  // anything but the channel's own constant
    long resends = 0;
    double correctShare() const {
        return correct + other > 0 ? static_cast<double>(correct) / (correct + other) : 0;
    }
};

Readings faultyLineReadings(int baud, int baudIndex, long wanted, double seconds) {
    std::vector<std::string> options;
    for (int k = 1; k <= 5; ++k)
        options.insert(
            options.end(),
            {"--wave", std::to_string(k) + "=const:" + std::to_string(kDistinctCounts[k - 1])});
    options.insert(options.end(), {"--baud", std::to_string(baud), "--split=0", "--stray=7"});
    test::SimulatorProcess sim(ZEADC_SIM_PATH, options, test::SimulatorProcess::Log::None);
    MeasurementState state;
    QtSerialPort port(std::vector<std::string>{});
    QTimerEngine engine;
    bool measuring = false;
    Readings readings;
    QEventLoop loop;
    DeviceLink link(
        state, port, engine, [&] { return measuring; },
        [&](const std::string& status) {
            if (status == kStatusNoLink) ++readings.resends;
            if (status != kStatusExchanging || state.PollIndex < 1 || state.PollIndex > 5) return;
            const auto channel = static_cast<std::size_t>(state.PollIndex - 1);
            ++(state.RawCount[channel] == kDistinctCounts[channel] ? readings.correct
                                                                   : readings.other);
            if (readings.correct + readings.other >= wanted) loop.quit();
        });
    port.onRxChar = [&](int n) { link.SerialPort1RxChar(n); };
    Timer outputs(engine, "Timer3", 500, true);
    outputs.onTimer = [&] { link.klu4i(); };
    port.setPort(sim.portPath());
    port.setBaudIndex(baudIndex);
    port.open();
    state.PollIndex = 0;
    link.Button1Click();
    measuring = true;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    measuring = false;
    outputs.setEnabled(false);
    port.close();
    return readings;
}

void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole program: the port opened from the COM-port window, then Start, with every
// window, timer and tick of the program running on the offscreen platform.
// What the program does: with the emulator instead of the poll loop (emulateOnly) the
// exchanges are none, and the CPU time per second is that of the ticks and the screen.
Rate programExchanges(const std::string& path, double seconds, bool emulateOnly = false,
                      double* cpuPerSecond = nullptr) {
    test::TempWorkDir dir;
    App app;
    Project1& project = app.project();
    project.window<zeadc::TForm2>().ComboBox1.setText(path);
    project.window<zeadc::TForm2>().ComboBox2.setItemIndex(14);
    project.window<zeadc::TForm2>().Button2Click();
    if (emulateOnly)
        project.window<zeadc::TForm1>().N23Click();
    else
        project.window<zeadc::TForm1>().N2Click();
    // Past the start-up work before the clock starts. A loop of its own: quitting the
    // application would close its windows, and the program with them.
    runFor(0.2);
    const std::uint64_t before = project.link.repliesFiled();
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuSeconds();
    runFor(seconds);
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    if (cpuPerSecond) *cpuPerSecond = cpu / elapsed;
    project.window<zeadc::TForm1>().N3Click();
    return rateOf(static_cast<double>(project.link.repliesFiled() - before), elapsed, cpu);
}

struct Row {
    const char* name;
    long baud;
    int baudIndex;
    double minimumSeconds;  // long enough for a few dozen exchanges
};

void figure(const std::string& name, double value) {
    std::printf("figure %s %.3f\n", name.c_str(), value);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform says so whenever a window is raised.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 1.0;
    constexpr int kRounds = 7;  // best or median of: the machine is shared and noisy
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        char load[64] = {};
        if (std::fgets(load, sizeof load, f)) std::printf("load average: %s", load);
        std::fclose(f);
    }
    if (argc > 2 && std::string(argv[2]) == "program") {
        const auto sim = startSimulator(0);
        const Rate r = programExchanges(sim->portPath(), seconds);
        std::printf("program: %.2f us/exchange, %.0f exchanges/s\n", r.cpuUs, r.perSecond);
        return 0;
    }
    bool met = true;
    std::vector<std::string> figures;
    std::printf("%-10s %14s %14s %14s %8s %s\n", "line", "blocking/s", "poll loop/s",
                "line limit/s", "ratio", "target");
    Rate unpacedBlocking, unpacedPoll;
    for (const Row row :
         {Row{"300", 300, 1, 4.0}, Row{"9600", 9600, 6, 1.0}, Row{"115200", 115200, 12, 1.0},
          Row{"256000", 256000, 14, 1.0}, Row{"unpaced", 0, 14, 1.0}}) {
        const auto sim = startSimulator(row.baud);
        const double window = std::max(seconds, row.minimumSeconds);
        // At 300 baud a round takes seconds: fewer rounds, each a long one.
        const int rounds = row.baud > 0 && row.baud < 1200 ? 2 : kRounds;
        Rate blocking, poll;
        for (int round = 0; round < rounds; ++round) {
            blocking.keepBest(blockingExchanges(sim->portPath(), window));
            poll.keepBest(pollLoopExchanges(sim->portPath(), row.baudIndex, window));
        }
        if (row.baud == 0) unpacedBlocking = blocking, unpacedPoll = poll;
        const double ratio = blocking.perSecond > 0 ? poll.perSecond / blocking.perSecond : 0;
        const double target = row.baud > 0 ? 0.95 : 0.5;
        met = met && ratio >= target;
        std::printf("%-10s %14.1f %14.1f %14.1f %8.3f >= %.2f %s\n", row.name, blocking.perSecond,
                    poll.perSecond, row.baud > 0 ? row.baud / 30.0 : 0.0, ratio, target,
                    ratio >= target ? "met" : "MISSED");
        std::fflush(stdout);
        figures.push_back("exchanges/s_" + std::string(row.name) + " " +
                          std::to_string(poll.perSecond));
        figures.push_back("poll/blocking_" + std::string(row.name) + " " + std::to_string(ratio));
    }

    std::printf(
        "\nReadings with a stray byte before every 7th reply and every reply a byte at a "
        "time,\nthe output commands twice a second\n");
    std::printf("%-10s %9s %9s %9s %9s %s\n", "line", "readings", "correct", "other", "resends",
                "target");
    for (const Row row :
         {Row{"300", 300, 1, 20.0}, Row{"9600", 9600, 6, 10.0}, Row{"115200", 115200, 12, 10.0}}) {
        // A few dozen replies of each stray cycle at the slow rate, more where they are cheap.
        const long wanted = row.baud < 1200 ? 35 : 700;
        const Readings r = faultyLineReadings(static_cast<int>(row.baud), row.baudIndex, wanted,
                                              std::max(seconds, row.minimumSeconds));
        const bool ok = r.other == 0 && r.correct > 0;
        met = met && ok;
        std::printf("%-10s %9ld %8.2f%% %9ld %9ld 100%% %s\n", row.name, r.correct + r.other,
                    100 * r.correctShare(), r.other, r.resends, ok ? "met" : "MISSED");
        std::fflush(stdout);
        figures.push_back("correct%_" + std::string(row.name) + " " +
                          std::to_string(100 * r.correctShare()));
        figures.push_back("resends_" + std::string(row.name) + " " + std::to_string(r.resends));
    }

    // The blocking loop and the program take turns on one simulator, so that both meet
    // the same load on this shared machine; the median of the rounds' ratios counts.
    std::vector<double> blockingUs, pollUs, programUs, ratios, screenMs;
    double programRate = 0;
    {
        const auto sim = startSimulator(0);
        for (int round = 0; round < kRounds; ++round) {
            const Rate b = blockingExchanges(sim->portPath(), seconds);
            const Rate p = programExchanges(sim->portPath(), seconds);
            pollUs.push_back(pollSyscallExchanges(sim->portPath(), seconds).cpuUs);
            double perSecond = 0;
            programExchanges(sim->portPath(), seconds, true, &perSecond);
            screenMs.push_back(perSecond * 1e3);
            blockingUs.push_back(b.cpuUs);
            programUs.push_back(p.cpuUs);
            ratios.push_back(b.cpuUs > 0 ? p.cpuUs / b.cpuUs : 0);
            programRate = std::max(programRate, p.perSecond);
        }
    }
    constexpr double kCpuTarget = 1.5;
    const double cpuRatio = median(ratios);
    met = met && cpuRatio <= kCpuTarget;
    std::printf("\nCPU time per exchange, unpaced, median of %d rounds\n", kRounds);
    std::printf("%-22s %12s %14s\n", "", "us/exchange", "exchanges/s");
    std::printf("%-22s %12.2f %14.0f\n", "blocking loop", median(blockingUs),
                unpacedBlocking.perSecond);
    std::printf("%-22s %12.2f %14.0f\n", "poll loop (best)", unpacedPoll.cpuUs,
                unpacedPoll.perSecond);
    std::printf("%-22s %12.2f\n", "poll(2) loop", median(pollUs));
    std::printf("%-22s %12.2f %14.0f\n", "program", median(programUs), programRate);
    std::printf("the program's ticks and screen alone (emulating): %.1f ms of CPU a second\n",
                median(screenMs));
    std::printf("program / blocking: %.2f <= %.1f %s\n", cpuRatio, kCpuTarget,
                cpuRatio <= kCpuTarget ? "met" : "MISSED");
    std::printf("\n");
    for (const std::string& f : figures) std::printf("figure %s\n", f.c_str());
    figure("us/exchange_blocking", median(blockingUs));
    figure("us/exchange_program", median(programUs));
    figure("program/blocking_cpu", cpuRatio);
    return met ? 0 : 1;
}
