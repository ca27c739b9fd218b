/*
 * Carries a signal over to the Qt event loop. The constructor creates a non-blocking socket pair,
 * publishes its write end in writeFd, watches the read end with a notifier and installs the
 * handlers last. From then on a signal writes one byte, the notifier fires and readSignal runs the
 * callback.
 */
#include "qt/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zeadc {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler reaches nothing but globals: the write end, -1 while no object is installed.
volatile sig_atomic_t writeFd = -1;
int pipeFds[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    const int fd = writeFd;
    // A full pipe already holds a pending exit, so a failed write loses nothing.
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
    }
    // The interrupted code may be about to check errno, which a failed write would have changed.
    errno = saved;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (pipeFds[0] >= 0) throw std::logic_error("termination signals installed twice");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeFds) != 0)
        throw std::runtime_error("socketpair failed");
    writeFd = pipeFds[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readSignal(); });
    setHandler(onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    // Default actions return first and writeFd is withdrawn next, so the descriptors are closed
    // only once nothing refers to them.
    setHandler(SIG_DFL);
    writeFd = -1;
    notifier_.reset();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::readSignal() {
    char buffer[64];
    // Drains every queued byte, so signals arriving together cause one callback; the non-blocking
    // read ends the loop once the socket is empty.
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    if (onSignal_) onSignal_();
}

}  // namespace zeadc
