#pragma once

// Writes the detail files off the GUI thread. The GUI thread posts each change it makes
// to a day's file (a row, a block closed, an empty file made) and goes on at once; the
// writer thread runs the DetailStore on them: journals them at once and syncs within half
// a second, while a thread of rewrites replaces the day file atomically on its schedule,
// so that a long rewrite never holds up a sync. flush() brings every day file fully up to
// date; "Стоп", recording off, a new day and the exit wait for it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "detail_log/DetailChanges.h"
#include "detail_log/DetailDisk.h"
#include "detail_log/DetailStore.h"

namespace zeadc {

class DetailWriter {
  public:
    using Options = DetailStore::Options;
    struct Stats : DetailStore::Stats {
        std::uint64_t changesPosted = 0;
    };

    DetailWriter();
    explicit DetailWriter(Options options);
    // On other files than the working folder's.
    DetailWriter(Options options, std::unique_ptr<DetailDisk> disk);
    // Stores everything posted, then stops the thread.
    ~DetailWriter();
    DetailWriter(const DetailWriter&) = delete;
    DetailWriter& operator=(const DetailWriter&) = delete;

    // Takes the change and returns at once.
    void post(DetailChange change);
    // Waits, without the schedule, until a rewrite has been tried with every change
    // posted before the call. True when all of them are in their day files.
    bool flush();
    // The messages of the writes that failed since the last call, oldest first.
    std::vector<std::string> takeErrors();
    Stats stats() const;
    // Changes posted but not yet in their day files.
    std::size_t pending() const;

  private:
    class RewriteThread;

    void run(std::stop_token stop);
    // One turn of the store with what was posted; the lock is let go meanwhile.
    void turn(std::unique_lock<std::mutex>& lock, bool everything);

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::vector<DetailChange> queue_;
    std::uint64_t posted_ = 0;
    std::uint64_t stored_ = 0;  // changes posted before the last turn that merged them all
    std::uint64_t turnsStarted_ = 0;
    std::uint64_t turnsFinished_ = 0;
    std::uint64_t flushTurn_ = 0;  // a flush waits for this turn, which merges everything
    bool rewriteDone_ = false;     // a rewrite has run and waits to be taken in
    std::size_t unmerged_ = 0;
    std::vector<std::string> errors_;
    Stats stats_;

    // The writer thread's own (the rewrite thread works on the disk and its one rewrite).
    std::unique_ptr<DetailDisk> disk_;
    std::unique_ptr<RewriteThread> rewrites_;
    DetailStore store_;

    std::jthread thread_;  // last: started after everything it uses
};

}  // namespace zeadc
