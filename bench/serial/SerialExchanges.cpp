// Exchanges per second of the poll loop (QtSerialPort + DeviceLink in a Qt event loop)
// through a pseudo-terminal against zeadc-sim, beside a minimal blocking request-reply loop
// over the same pseudo-terminal, which is what this machine can do at best. Unpaced the
// poll loop should reach at least half of that; with the simulator paced at 115200 and
// 256000 baud, at least 95% of the line rate (3 bytes of 10 bits per exchange).
//
// Usage: bench_serial_exchanges [seconds per measurement, default 1]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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
#include "qt/QtSerialPort.h"
#include "support/SimulatorProcess.h"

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

// The machine's limit: write a request, block until its two bytes are in, again.
double blockingExchangesPerSecond(const std::string& path, double seconds) {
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
    ::close(fd);
    return exchanges / elapsed;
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
double pollLoopExchangesPerSecond(const std::string& path, int baudIndex, double seconds) {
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
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    measuring = false;
    port.close();
    return replies / elapsed;
}

struct Row {
    const char* name;
    long baud;
    int baudIndex;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 1.0;
    constexpr int kRounds = 5;  // best of: the machine is shared and noisy
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        char load[64] = {};
        if (std::fgets(load, sizeof load, f)) std::printf("load average: %s", load);
        std::fclose(f);
    }
    bool met = true;
    std::printf("%-10s %14s %14s %14s %8s %s\n", "line", "blocking/s", "poll loop/s", "limit/s",
                "ratio", "target");
    for (const Row row :
         {Row{"unpaced", 0, 14}, Row{"115200", 115200, 12}, Row{"256000", 256000, 14}}) {
        const auto sim = startSimulator(row.baud);
        double blocking = 0, poll = 0;
        for (int round = 0; round < kRounds; ++round) {
            blocking = std::max(blocking, blockingExchangesPerSecond(sim->portPath(), seconds));
            poll =
                std::max(poll, pollLoopExchangesPerSecond(sim->portPath(), row.baudIndex, seconds));
        }
        const double limit = row.baud > 0 ? row.baud / 30.0 : blocking;
        const double ratio = poll / limit;
        const double target = row.baud > 0 ? 0.95 : 0.5;
        met = met && ratio >= target;
        std::printf("%-10s %14.0f %14.0f %14.0f %8.3f >= %.2f %s\n", row.name, blocking, poll,
                    limit, ratio, target, ratio >= target ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
