/*
 * Runs the simulator through fork and execve and learns its port path from a pipe on its stdout.
 * The constructor returns only after that line has arrived, so a constructed object has its path.
 * pid_ ties the methods together: it is positive while a child is still to be reaped and -1 once
 * stop() or exited() has collected it. The folder outlives the process, which leaves the log
 * readable after stop().
 */
#include "support/SimulatorProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace zeadc::test {

namespace {
// Reads the first line of the child's stdout, waiting at most timeoutMs.
std::string readFirstLine(int fd, int timeoutMs) {
    std::string line;
    // One deadline for the whole line; each poll gets only the time that is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // The check on the time left comes first because a negative timeout would make poll wait
        // without end.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("the simulator printed no port");
        char c;
        // Reading zero bytes means the child's end is closed, as after a failed execve.
        if (::read(fd, &c, 1) != 1) throw std::runtime_error("the simulator ended early");
        line.push_back(c);
    }
    line.pop_back();
    return line;
}
}  // namespace

SimulatorProcess::SimulatorProcess(const std::string& program, std::vector<std::string> options,
                                   Log log) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeadc-pty-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    logPath_ = folder_ + "/commands.log";
    if (log == Log::Commands) options.insert(options.begin(), {"--log", logPath_});
    options.insert(options.begin(), {"--link", folder_ + "/adc"});

    // These pointers go into the strings of options, so nothing may be inserted there from here
    // on.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& o : options) argv.push_back(o.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    // Taken before the fork: if the parent dies before the child's prctl, no death signal comes,
    // and only a changed getppid() shows it.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies before its destructors run still takes the simulator with it;
        // left running, it would hold the test runner's output open for good.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(126);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    // Decided before close, which may overwrite errno. The parent must give up its write end, or a
    // dead child would never show as end of file.
    const int rc = pid_ < 0 ? errno : 0;
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }
    try {
        portPath_ = readFirstLine(out[0], 10000);
    } catch (...) {
        ::close(out[0]);
        // The destructor does not run when a constructor throws, so the child is ended and reaped
        // here.
        stop();
        throw;
    }
    ::close(out[0]);
}

SimulatorProcess::~SimulatorProcess() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> SimulatorProcess::log() const {
    std::vector<std::string> lines;
    std::ifstream in(logPath_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool SimulatorProcess::exited() {
    if (pid_ < 0) return true;
    int status = 0;
    // WNOHANG returns at once, with 0 while the child still runs.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ < 0;
}

void SimulatorProcess::toggleSilence() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) ::kill(pid_, SIGUSR1);
}

void SimulatorProcess::stop() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace zeadc::test
