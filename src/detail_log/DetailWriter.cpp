#include "detail_log/DetailWriter.h"

#include <functional>
#include <utility>

namespace zeadc {

namespace {

// Changes gather this long before the thread takes them, unless a flush wants them: at
// "MAX" a row comes every millisecond, and each turn is a journal write.
constexpr std::chrono::milliseconds kGather{20};

}  // namespace

// Runs the store's rewrites one at a time, and tells the writer when one has run.
class DetailWriter::RewriteThread final : public DetailStore::Rewrites {
  public:
    explicit RewriteThread(std::function<void()> ran)
        : ran_(std::move(ran)), thread_([this](std::stop_token stop) { run(stop); }) {}

    void start(std::function<void()> job) override {
        {
            std::lock_guard lock(mutex_);
            job_ = std::move(job);
        }
        changed_.notify_all();
    }
    void wait() override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !job_; });
    }

  private:
    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (changed_.wait(lock, stop, [this] { return static_cast<bool>(job_); })) {
            // One job at a time: nobody gives another until this one is seen to have run.
            lock.unlock();
            job_();
            lock.lock();
            job_ = nullptr;
            changed_.notify_all();
            lock.unlock();
            ran_();
            lock.lock();
        }
    }

    std::function<void()> ran_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::function<void()> job_;
    std::jthread thread_;  // last: started after everything it uses
};

DetailWriter::DetailWriter() : DetailWriter(Options{}) {}

DetailWriter::DetailWriter(Options options)
    : DetailWriter(options, std::make_unique<PosixDetailDisk>()) {}

DetailWriter::DetailWriter(Options options, std::unique_ptr<DetailDisk> disk)
    : disk_(std::move(disk)),
      rewrites_(std::make_unique<RewriteThread>([this] {
          std::lock_guard lock(mutex_);
          rewriteDone_ = true;
          wake_.notify_one();
      })),
      store_(
          *disk_, *rewrites_, [] { return std::chrono::steady_clock::now(); }, options) {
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
    rewriteDone_ = false;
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
    auto wanted = [&] { return !queue_.empty() || flushTurn_ > turnsStarted_ || rewriteDone_; };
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
