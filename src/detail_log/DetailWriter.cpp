#include "detail_log/DetailWriter.h"

#include <utility>

namespace zeadc {

namespace {

// Changes gather this long before the thread takes them, unless a flush wants them: at
// "MAX" a row comes every millisecond, and each turn is a journal write.
constexpr std::chrono::milliseconds kGather{20};

}  // namespace

DetailWriter::DetailWriter() : DetailWriter(Options{}) {}

DetailWriter::DetailWriter(Options options)
    : store_(
          disk_, [] { return std::chrono::steady_clock::now(); }, options) {
    store_.whileCopying([this] {
        std::lock_guard lock(mutex_);
        return std::exchange(queue_, {});
    });
    // Read here, in the folder the program works in when it starts; merged at the first turn.
    store_.recover();
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

DetailWriter::~DetailWriter() {
    thread_.request_stop();
    thread_.join();
}

void DetailWriter::post(DetailChange change) {
    // Only a change into an empty queue can find the writer waiting for one; while it
    // works or gathers, a wake would only cost it a turn.
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(change));
        ++posted_;
        ++stats_.changesPosted;
    }
    if (wasEmpty) wake_.notify_one();
}

bool DetailWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = posted_;
    if (stored_ >= target && unmerged_ == 0) return true;
    // The next turn to start takes everything posted before this call.
    const std::uint64_t wanted = turnsStarted_ + 1;
    flushTurn_ = std::max(flushTurn_, wanted);
    wake_.notify_one();
    idle_.wait(lock, [&] { return turnsFinished_ >= wanted; });
    return stored_ >= target;
}

std::vector<std::string> DetailWriter::takeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

DetailWriter::Stats DetailWriter::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::size_t DetailWriter::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + unmerged_;
}

void DetailWriter::turn(std::unique_lock<std::mutex>& lock, bool everything) {
    ++turnsStarted_;
    const std::uint64_t upTo = posted_;
    std::vector<DetailChange> batch = std::exchange(queue_, {});
    lock.unlock();
    store_.take(std::move(batch));
    const bool all = store_.work(everything);
    std::vector<std::string> errors = store_.takeErrors();
    const DetailStore::Stats stats = store_.stats();
    const std::size_t unmerged = store_.unmerged();
    lock.lock();
    ++turnsFinished_;
    if (all) stored_ = upTo;
    unmerged_ = unmerged;
    static_cast<DetailStore::Stats&>(stats_) = stats;
    for (std::string& m : errors) errors_.push_back(std::move(m));
    idle_.notify_all();
}

void DetailWriter::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    auto wanted = [&] { return !queue_.empty() || flushTurn_ > turnsStarted_; };
    while (!stop.stop_requested()) {
        const auto due = store_.nextDue();
        if (due == DetailStore::Time::max())
            wake_.wait(lock, stop, wanted);
        else
            wake_.wait_until(lock, stop, due, wanted);
        if (stop.stop_requested()) break;
        const bool everything = flushTurn_ > turnsStarted_;
        turn(lock, everything);
        if (!everything)
            wake_.wait_for(lock, stop, kGather, [&] { return flushTurn_ > turnsStarted_; });
    }
    // Leaving: everything posted goes into the day files.
    turn(lock, true);
}

}  // namespace zeadc
