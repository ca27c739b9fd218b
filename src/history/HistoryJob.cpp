#include "history/HistoryJob.h"

namespace zeadc {

void HistoryJob::start(Work work) {
    cancelAndWait();
    // The end of the job replaced is no end of this one: a poll would wait for it.
    finished_ = false;
    progress_.share = 0;
    progress_.cancelled = false;
    running_ = true;
    thread_ = std::jthread([this, work = std::move(work)] {
        work(progress_);
        running_ = false;
        finished_ = true;
    });
}

void HistoryJob::cancelAndWait() {
    cancel();
    wait();
}

void HistoryJob::wait() {
    if (thread_.joinable()) thread_.join();
}

bool HistoryJob::takeFinished() {
    if (!finished_.exchange(false)) return false;
    wait();
    return true;
}

}  // namespace zeadc
