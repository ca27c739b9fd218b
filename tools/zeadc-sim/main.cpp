// zeadc-sim: a five-channel converter on a pseudo-terminal, for operators without the
// hardware and for the tests. Its first line on stdout is the port to type into the
// COM-port window; it answers requests until SIGINT or SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "Device.h"

#ifndef ZEADC_VERSION
#define ZEADC_VERSION "0"
#endif

namespace {

using zeadc::sim::Device;
using zeadc::sim::Waveform;

// Without --link, the port's name is looked for here as adc0 to adc99; publishLink() creates the
// folder when needed.
constexpr const char* kDefaultFolder = "/tmp/zeadc-sim";
// Bits on the wire for one byte, framing included. Line divides by the baud rate: 9600 baud gives
// 10 * 1e9 / 9600 = 1041666 ns a byte.
constexpr int kBitsPerByte = 10;
constexpr char kStrayByte = static_cast<char>(0xA5);
// How long run() keeps polling without sleeping on a paced line, counted from the last bytes read:
// 2 ms.
constexpr std::int64_t kAwakeNs = 2'000'000;

// Filled by parseOptions() and then held by reference in Simulator, so it must outlive the
// simulator. The device sits in here so that each --wave can be applied as soon as it is parsed.
struct Options {
    std::string link;  // empty: the first free adcN in the default folder
    long baud = 0;     // 0: unpaced
    bool silent = false;
    bool split = false;
    long splitGapUs = 2000;
    long strayEvery = 0;  // 0: no stray bytes
    // Negative: never hang up. 0 hangs up on the very first request, without answering it.
    long hangupAfter = -1;
    std::string logPath;
    bool logOutputs = false;
    Device device;
};

volatile std::sig_atomic_t stopRequested = 0;
// The handler only sets a flag, which is all that is needed here: run() tests it before every
// wait, and the cleanup is done outside signal context.
void onStopSignal(int) {
    stopRequested = 1;
}

// SIGUSR1 silences the converter, and the next one makes it answer again.
volatile std::sig_atomic_t silencedBySignal = 0;
void onSilenceSignal(int) {
    silencedBySignal = !silencedBySignal;
}

// The defaults quoted in the text (10 s, 2000, 7) are set in Waveform, Options and parseOptions(),
// so a change there has to be repeated here.
void usage(std::FILE* out) {
    std::fputs(
        "Использование: zeadc-sim [параметры]\n"
        "\n"
        "Имитатор пятиканального АЦП на псевдотерминале. Первая напечатанная строка —\n"
        "порт, который нужно вписать в окне «Настройка COM-порта»; работает до Ctrl+C.\n"
        "\n"
        "  --link ПУТЬ        опубликовать порт под этим именем (по умолчанию\n"
        "                     /tmp/zeadc-sim/adcN)\n"
        "  --wave K=СИГНАЛ    сигнал канала K (1..5): const:ОТСЧЁТ, sine[:ПЕРИОД_С],\n"
        "                     ramp[:ШАГ], square[:ПЕРИОД_С]; по умолчанию синус 10 с,\n"
        "                     каналы сдвинуты на 72 градуса\n"
        "  --baud N           скорость линии N бод, 10 бит на байт (по умолчанию без\n"
        "                     ограничения)\n"
        "  --silent           не отвечать на запросы (сигнал USR1 заставляет умолкнуть,\n"
        "                     следующий USR1 — отвечать снова)\n"
        "  --split[=МКС]      слать байты ответа по одному с паузой МКС (2000); с --baud\n"
        "                     — пауза МКС после времени передачи каждого байта\n"
        "  --stray[=K]        лишний байт перед каждым K-м ответом (по умолчанию 7)\n"
        "  --hangup-after N   ответить на N запросов, затем оборвать линию и выйти\n"
        "  --log ФАЙЛ         записывать каждую принятую команду, по строке ('-': stderr)\n"
        "  --log-outputs      писать команды выходов в stderr\n"
        "  --help             показать эту справку и выйти\n"
        "  --version          показать версию и выйти\n",
        out);
}

// Exits at once without closePort(), so a failure after publishLink() leaves the link on disk. A
// leftover adcN is recognised as dangling and reused by a later run.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "zeadc-sim: %s\n", what.c_str());
    std::exit(2);
}

// Accepts a whole decimal number of at least min, or ends the program. "12x" fails on the leftover
// character and an overflow on errno. Empty text needs its own test, because strtol then stops at
// the terminating null just as it does after a good number.
long parseLong(const std::string& text, const char* option, long min) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < min)
        die(std::string("неверное значение ") + option + ": " + text);
    return v;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--wave=1=const:5" becomes the option "--wave" with the
        // value "1=const:5".
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        // The inline value wins; otherwise the next argument is used up by advancing i. Call it at
        // most once per option, or it would swallow a further argument.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc) die("нет значения у " + arg);
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (arg == "--version") {
            std::printf("zeadc-sim (имитатор АЦП ЗЕ-VED1), версия %s\n", ZEADC_VERSION);
            std::exit(0);
        } else if (arg == "--link") {
            o.link = value();
        } else if (arg == "--wave") {
            const std::string v = value();
            const auto eq = v.find('=');
            // The channel must be exactly one character before '='. "12=sine" has its '=' at
            // position 2, so k stays 0 and is refused below, as is "9=sine" with k = 9.
            const long k = eq == 1 ? parseLong(v.substr(0, 1), "--wave", 1) : 0;
            const auto w = eq == 1 ? Waveform::parse(v.substr(2)) : std::nullopt;
            if (k < 1 || k > 5 || !w)
                die("неверный --wave " + v + " (нужно K=СИГНАЛ, K от 1 до 5)");
            o.device.setWaveform(static_cast<int>(k), *w);
        } else if (arg == "--baud") {
            o.baud = parseLong(value(), "--baud", 1);
        } else if (arg == "--silent") {
            o.silent = true;
        } else if (arg == "--split") {
            o.split = true;
            // The value is optional, so only the "--split=500" form is read. Calling value() here
            // would take the following option for the number. --stray works the same way.
            if (inlineValue) o.splitGapUs = parseLong(*inlineValue, "--split", 0);
        } else if (arg == "--stray") {
            o.strayEvery = inlineValue ? parseLong(*inlineValue, "--stray", 1) : 7;
        } else if (arg == "--hangup-after") {
            o.hangupAfter = parseLong(value(), "--hangup-after", 0);
        } else if (arg == "--log") {
            o.logPath = value();
        } else if (arg == "--log-outputs") {
            o.logOutputs = true;
        } else {
            die("неизвестный параметр «" + arg + "». Справка: zeadc-sim --help");
        }
    }
    return o;
}

// Monotonic time, so setting the wall clock does not disturb the pacing. sleepUntilNs() hands
// these values to clock_nanosleep and must use the same clock.
std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// A sleep wakes some tens of microseconds late, more than a byte time at the fast rates:
// sleep to just short of the moment, then wait it out awake.
constexpr std::int64_t kSpinNs = 100'000;

// For a moment 1 ms ahead this sleeps about 900 us and yields through the rest; a moment already
// past returns at once. The sleep is to an absolute time, so restarting it after a signal does not
// lengthen it.
void sleepUntilNs(std::int64_t t) {
    const std::int64_t wake = t - kSpinNs;
    if (wake > nowNs()) {
        timespec ts{static_cast<time_t>(wake / 1'000'000'000),
                    static_cast<long>(wake % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (nowNs() < t) sched_yield();
}

// The line is a clock shared by both directions: each byte takes one byte time. A byte
// from the host that comes sooner is taken to have been on the wire meanwhile.
class Line {
  public:
    // 0 means unpaced: received() and sent() then add no time.
    explicit Line(long baud) : byteNs_(baud > 0 ? kBitsPerByte * 1'000'000'000LL / baud : 0) {}
    bool paced() const { return byteNs_ > 0; }
    // A byte from the host has arrived: the moment it is through.
    std::int64_t received(std::int64_t arrivedNs) {
        // Bytes read in one burst share an arrival time and are spread out here. At 9600 baud, two
        // bytes arriving at T on an idle line are through at T and T + 1041666 ns.
        free_ = std::max(arrivedNs, free_ + byteNs_);
        return free_;
    }
    // A byte to the host: the moment it is through.
    std::int64_t sent() {
        // Starts from now when the line has been idle, and from the end of the previous byte when
        // it is still busy, so idle time is never credited to later bytes.
        free_ = std::max(free_, nowNs()) + byteNs_;
        return free_;
    }

  private:
    std::int64_t byteNs_;
    std::int64_t free_ = 0;
};

class Simulator {
  public:
    // Construction fixes time zero for the waveforms; openPort() must follow before run().
    explicit Simulator(Options& o) : o_(o), line_(o.baud), startNs_(nowNs()) {}

    // Order matters: the terminal is made raw before the link is published, so that a program
    // opening the link finds it ready. O_NOCTTY keeps the terminal from becoming the simulator's
    // controlling one.
    void openPort() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            die(std::string("не удаётся открыть псевдотерминал: ") + std::strerror(errno));
        const char* name = ptsname(master_);
        if (!name) die("ошибка ptsname");
        ptyPath_ = name;
        // Held open so the pseudo-terminal outlives the program opening and closing it.
        slave_ = ::open(ptyPath_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ < 0) die("не удаётся открыть " + ptyPath_ + ": " + std::strerror(errno));
        // Raw mode turns off echo and byte translation. With echo on, a reply byte equal to '1'
        // would come back to the master and be taken for a request.
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        publishLink();
    }

    // May be called twice: after a hang-up main() calls it again, and the cleared link and -1
    // descriptors make that a no-op. The -1 in master_ is also how run() learns of the hang-up.
    void closePort() {
        if (!link_.empty()) ::unlink(link_.c_str());
        link_.clear();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        slave_ = master_ = -1;
    }

    const std::string& link() const { return link_; }
    const std::string& ptyPath() const { return ptyPath_; }

    void openLog() {
        if (o_.logPath == "-") {
            logFd_ = 2;
        } else if (!o_.logPath.empty()) {
            // Each run starts with an empty file, and every line is then appended at its current
            // end.
            logFd_ = ::open(o_.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
            if (logFd_ < 0)
                die("не удаётся открыть журнал " + o_.logPath + ": " + std::strerror(errno));
        }
    }

    // Answers until stopped or hung up.
    void run() {
        // The stop signals are blocked everywhere but inside ppoll, which swaps in this empty mask
        // while it waits. A signal that comes between the test of stopRequested and the wait
        // therefore stays pending and interrupts ppoll, instead of being missed until the next
        // byte.
        sigset_t unblocked;
        sigemptyset(&unblocked);
        char buf[256];
        std::int64_t lastReplyNs = 0;
        while (!stopRequested) {
            // A paced line stays awake for a moment after a reply, as a device does: the
            // next request is seen when it comes, not a wake-up later.
            const bool awake = line_.paced() && nowNs() - lastReplyNs < kAwakeNs;
            pollfd p{master_, POLLIN, 0};
            const timespec zero{0, 0};
            const int r = ppoll(&p, 1, awake ? &zero : nullptr, &unblocked);
            if (r < 0) {
                if (errno == EINTR) continue;
                die(std::string("poll: ") + std::strerror(errno));
            }
            // Only the zero timeout of an awake line gets here; an idle wait has no timeout.
            if (r == 0) {
                sched_yield();
                continue;
            }
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                die(std::string("read: ") + std::strerror(errno));
            }
            const std::int64_t arrived = nowNs();
            lastReplyNs = arrived;
            // A request may hang up in the middle of the buffer; the bytes after it are then
            // dropped.
            for (ssize_t i = 0; i < n && master_ >= 0; ++i) command(buf[i], arrived);
            if (master_ < 0) return;
        }
    }

  private:
    void publishLink() {
        namespace fs = std::filesystem;
        // Errors collected here are not checked; a folder that could not be made shows up as a
        // failing symlink below.
        std::error_code ec;
        if (o_.link.empty()) {
            fs::create_directories(kDefaultFolder, ec);
            ::chmod(kDefaultFolder, 01777);  // shared by every user, like /tmp
            for (int n = 0; n < 100 && link_.empty(); ++n) {
                const std::string candidate =
                    std::string(kDefaultFolder) + "/adc" + std::to_string(n);
                // Free, or left behind by a simulator that is gone.
                if (!fs::is_symlink(candidate, ec) || !fs::exists(candidate, ec)) {
                    ::unlink(candidate.c_str());
                    // symlink() refuses a name that still exists, for example a directory that
                    // unlink() could not remove, and the search moves on to the next number.
                    if (::symlink(ptyPath_.c_str(), candidate.c_str()) == 0) link_ = candidate;
                }
            }
            if (link_.empty())
                die("нет свободного имени для ссылки в " + std::string(kDefaultFolder));
            return;
        }
        const fs::path parent = fs::path(o_.link).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        ::unlink(o_.link.c_str());
        if (::symlink(ptyPath_.c_str(), o_.link.c_str()) != 0)
            die("не удаётся создать ссылку " + o_.link + ": " + std::strerror(errno));
        // Set only once the link exists, so closePort() does not remove a name that was not
        // published.
        link_ = o_.link;
    }

    // Text and newline go out in one write to keep a line whole. Write errors are ignored on
    // purpose: a failing log must not stop the converter. With the log itself on stderr, the
    // --log-outputs copy is skipped to avoid printing the line twice.
    void log(const std::string& line, bool isOutput) {
        const std::string text = line + "\n";
        if (logFd_ >= 0) (void)!::write(logFd_, text.data(), text.size());
        if (isOutput && o_.logOutputs && logFd_ != 2) (void)!::write(2, text.data(), text.size());
    }

    void command(char c, std::int64_t arrivedNs) {
        // Booked before the byte is looked at, because unknown bytes and output commands take line
        // time too.
        const std::int64_t through = line_.received(arrivedNs);
        if (c >= '1' && c <= '5') {
            request(c - '0', through);
        } else if (o_.device.applyOutputCommand(c)) {
            // Lower-case letters follow the capitals in ASCII, so one comparison gives both the
            // output and its state: 'C' is output 3 on, 'c' is output 3 off.
            const int k = (c >= 'a' ? c - 'a' : c - 'A') + 1;
            log("output " + std::to_string(k) + (c >= 'a' ? " off" : " on"), true);
        } else {
            char hex[8];
            // The cast keeps a byte from 0x80 up from being sign-extended, where char is signed,
            // into something like FFFFFFA5.
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
            log(std::string("unknown ") + hex, false);
        }
    }

    void request(int channel, std::int64_t throughNs) {
        log("request " + std::to_string(channel), false);
        // Tested before counting: with --hangup-after 3 the first three requests pass and the
        // fourth cuts the line.
        if (o_.hangupAfter >= 0 && requests_ >= o_.hangupAfter) {
            log("hang-up", false);
            std::fprintf(stderr, "zeadc-sim: обрыв линии после %ld запросов\n", requests_);
            closePort();
            return;
        }
        // Silenced requests count as well, towards both the hang-up and the stray byte, but they
        // do not reach Device::sample().
        ++requests_;
        if (o_.silent || silencedBySignal) return;
        // Sampled for the moment the request was through the line, not for the moment of this
        // call, so a delay in the program does not shift the waveform.
        const int count = o_.device.sample(channel, (throughNs - startNs_) / 1e9);
        std::string reply;
        if (o_.strayEvery > 0 && requests_ % o_.strayEvery == 0) reply.push_back(kStrayByte);
        // High byte first: a count of 1000 (0x03E8) is sent as 03 E8.
        reply.push_back(static_cast<char>((count >> 8) & 0xFF));
        reply.push_back(static_cast<char>(count & 0xFF));
        if (o_.split) {
            // On a paced line the pause comes on top of the byte times.
            for (std::size_t i = 0; i < reply.size(); ++i) {
                // The gap runs from the end of the previous send(), which on a paced line has
                // already waited out that byte's time.
                if (i > 0) sleepUntilNs(nowNs() + o_.splitGapUs * 1000);
                send(reply.substr(i, 1));
            }
        } else {
            send(reply);
        }
    }

    // With pacing each byte leaves when the line has carried it.
    void send(const std::string& bytes) {
        if (line_.paced()) {
            std::int64_t through = 0;
            // Each call books one byte time and only the last moment is kept, so the bytes of one
            // call are written together. At 9600 baud a two-byte reply on an idle line goes out
            // about 2.08 ms later.
            for (std::size_t i = 0; i < bytes.size(); ++i) through = line_.sent();
            sleepUntilNs(through);
        }
        std::size_t done = 0;
        // write() may take only part of the bytes; done marks where to resume.
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                die(std::string("write: ") + std::strerror(errno));
            }
            done += static_cast<std::size_t>(n);
        }
    }

    Options& o_;
    Line line_;
    std::int64_t startNs_;
    int master_ = -1;
    int slave_ = -1;
    int logFd_ = -1;
    long requests_ = 0;
    std::string ptyPath_;
    std::string link_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    // Sleeps of a few microseconds must stay that short for the pacing.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Done before the port exists, so a stop signal from here on is held until run() waits in
    // ppoll and closePort() still gets to remove the link.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A closed pipe on stdout, stderr or the log then gives a write error instead of killing the
    // process with its link left behind.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction silence {};
    silence.sa_handler = onSilenceSignal;
    // SIGUSR1 is not blocked and can arrive at any point, so interrupted reads and writes are
    // restarted. ppoll is not restarted even so; run() handles its EINTR.
    silence.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &silence, nullptr);

    Simulator sim(options);
    // The log comes first: a bad path then ends the program before any link has been published.
    sim.openLog();
    sim.openPort();
    std::printf("%s\n", sim.link().c_str());
    // Into a pipe stdout is fully buffered; without the flush a program waiting for the port name
    // would not get it while the simulator runs.
    std::fflush(stdout);
    std::fprintf(stderr, "zeadc-sim: %s -> %s%s\n", sim.link().c_str(), sim.ptyPath().c_str(),
                 options.baud > 0 ? (", " + std::to_string(options.baud) + " бод").c_str() : "");
    sim.run();
    sim.closePort();
    return 0;
}
