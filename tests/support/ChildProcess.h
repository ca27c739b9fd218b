#pragma once

// A test's body run in a child process, for what would change the test program for good
// or cannot be undone in it: a lowered file-size limit, another user, a kill at any moment.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>

namespace zeadc::test {

// How a child process ended: the code it exited with, or the signal that ended it.
struct ChildEnd {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;     // 0 when it exited
    bool operator==(const ChildEnd&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ChildEnd& end) {
    if (end.signal != 0) return out << "ended by signal " << end.signal;
    return out << "exit code " << end.exitCode;
}

// The exit code of a child whose body threw.
inline constexpr int kChildThrew = 125;

// A child process running body, which returns the child's exit code. The child leaves with
// _exit, so nothing of the test program (its test run, its atexit work) goes on in the copy.
// A child still running when the object goes is killed.
class ChildProcess {
  public:
    explicit ChildProcess(const std::function<int()>& body) : pid_(::fork()) {
        if (pid_ != 0) return;
        int code = kChildThrew;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    ~ChildProcess() {
        if (started() && !end_) kill();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits for the child to end.
    ChildEnd wait() {
        if (!end_) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            end_ = WIFEXITED(status) ? ChildEnd{WEXITSTATUS(status), 0}
                                     : ChildEnd{-1, WTERMSIG(status)};
        }
        return *end_;
    }
    // Waits at most `limit` for the child to end: nothing while it is still running. For a
    // child that might hang, where a test must fail instead of waiting for good.
    std::optional<ChildEnd> waitUpTo(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!end_) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_)
                end_ = WIFEXITED(status) ? ChildEnd{WEXITSTATUS(status), 0}
                                         : ChildEnd{-1, WTERMSIG(status)};
            else if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return end_;
    }
    // Ends the child with SIGKILL, wherever it is.
    ChildEnd kill() {
        if (!end_) ::kill(pid_, SIGKILL);
        return wait();
    }

  private:
    pid_t pid_;
    std::optional<ChildEnd> end_;
};

// Runs body in a child process to its end.
inline ChildEnd runInChild(const std::function<int()>& body) {
    ChildProcess child(body);
    if (!child.started()) return ChildEnd{};
    return child.wait();
}

}  // namespace zeadc::test
