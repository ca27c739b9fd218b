// Exchanges per second of the poll loop (QtSerialPort + DeviceLink in a Qt event loop)
// through a pseudo-terminal against zeadc-sim, beside a minimal blocking request-reply loop
// over the same pseudo-terminal, which is what this machine can do at best. Unpaced the
// poll loop should reach at least half of that; with the simulator paced at 115200 and
// 256000 baud, at least 95% of the line rate (3 bytes of 10 bits per exchange).
//
// Then the CPU time per exchange, unpaced: the blocking loop, the bare poll loop and the
// whole program (its windows on the offscreen platform, measuring with the emulator off).
// The program should spend at most 1.5 times what the blocking loop spends.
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/DeviceLink.h"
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
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    ::close(fd);
    return rateOf(static_cast<double>(exchanges), elapsed, cpu);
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
    DeviceLink link(
        state, port, engine, [&] { return measuring; }, [&](const std::string&) { ++replies; });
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
    return rateOf(static_cast<double>(replies), elapsed, cpu);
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
    project.Form2.ComboBox1.setText(path);
    project.Form2.ComboBox2.setItemIndex(14);
    project.Form2.Button2Click();
    if (emulateOnly)
        project.Form1.N23Click();
    else
        project.Form1.N2Click();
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
    project.Form1.N3Click();
    return rateOf(static_cast<double>(project.link.repliesFiled() - before), elapsed, cpu);
}

struct Row {
    const char* name;
    long baud;
    int baudIndex;
};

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
    std::printf("%-10s %14s %14s %14s %8s %s\n", "line", "blocking/s", "poll loop/s", "limit/s",
                "ratio", "target");
    Rate unpacedBlocking, unpacedPoll;
    for (const Row row :
         {Row{"unpaced", 0, 14}, Row{"115200", 115200, 12}, Row{"256000", 256000, 14}}) {
        const auto sim = startSimulator(row.baud);
        Rate blocking, poll;
        for (int round = 0; round < kRounds; ++round) {
            blocking.keepBest(blockingExchanges(sim->portPath(), seconds));
            poll.keepBest(pollLoopExchanges(sim->portPath(), row.baudIndex, seconds));
        }
        if (row.baud == 0) unpacedBlocking = blocking, unpacedPoll = poll;
        const double limit = row.baud > 0 ? row.baud / 30.0 : blocking.perSecond;
        const double ratio = poll.perSecond / limit;
        const double target = row.baud > 0 ? 0.95 : 0.5;
        met = met && ratio >= target;
        std::printf("%-10s %14.0f %14.0f %14.0f %8.3f >= %.2f %s\n", row.name, blocking.perSecond,
                    poll.perSecond, limit, ratio, target, ratio >= target ? "met" : "MISSED");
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
    return met ? 0 : 1;
}
