#pragma once

// Long work of the history window on a thread of its own: a day file read, an export
// written. One job at a time; the GUI thread asks how far it is, cancels it, and takes its
// result when it is done, while the measurement ticks and every window keep running.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zeadc {

class HistoryJob {
  public:
    // The job's work; it reports its progress (0..1) and stops early when asked.
    struct Progress {
        std::atomic<double> share{0};
        std::atomic<bool> cancelled{false};
    };
    using Work = std::function<void(Progress&)>;

    ~HistoryJob() { cancelAndWait(); }

    // Starts the work; a job still running is cancelled and waited for first.
    void start(Work work);
    bool running() const { return running_.load(); }
    double share() const { return progress_.share.load(); }
    void cancel() { progress_.cancelled = true; }
    void cancelAndWait();
    // Waits for the job to end (tests, and the program's exit).
    void wait();
    // True once, when a job has ended since the last call.
    bool takeFinished();

  private:
    Progress progress_;
    std::atomic<bool> running_{false};
    std::atomic<bool> finished_{false};
    std::jthread thread_;
};

}  // namespace zeadc
