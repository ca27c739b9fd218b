#pragma once

// Appends the journal's lines to their daily files off the GUI thread. post() hands a
// line over and returns at once; the writer thread appends what came at once (so a killed
// process loses nothing it had handed over but what was still in flight) and syncs it to
// the disk at most once a second, so a power cut loses at most the last second.
// A write that fails (a full disk) is cut back to the whole lines before it; the lines stay
// in memory, in order, and are tried again once a second and whenever a new line comes.
// What they may take in memory is bounded: lines past the bound are left out, said once.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeadc {

class JournalWriter {
  public:
    struct Options {
        std::chrono::milliseconds syncEvery{1000};
        std::chrono::milliseconds retryEvery{1000};
        std::size_t heldLimitBytes = 16 * 1024 * 1024;
    };
    struct Stats {
        std::uint64_t linesWritten = 0;
        std::uint64_t bytesWritten = 0;
        std::uint64_t writes = 0;  // write calls that succeeded
        std::uint64_t syncs = 0;
        std::uint64_t failures = 0;
        std::uint64_t dropped = 0;  // lines left out: the held ones filled the bound
    };

    JournalWriter() : JournalWriter(Options{}) {}
    explicit JournalWriter(Options options);
    // Writes and syncs what it can, then stops the thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // One whole line of path's file, its CR LF included.
    void post(const std::string& path, std::string line);
    // Waits until every line posted before the call is written and synced, or its write
    // failed. True when all of them are on the disk.
    bool flush();
    // The messages of the failures since the last call, oldest first: one for each turn
    // in which lines that had never failed before could not be written.
    std::vector<std::string> takeErrors();
    // Lines posted and not yet written.
    std::size_t held() const;
    Stats stats() const;

  private:
    struct Line {
        std::string path;
        std::string bytes;
        bool failedBefore = false;
        std::uint64_t sequence = 0;
    };
    struct Open;

    void run(std::stop_token stop);
    // Writes the held lines in order; false at the first failure. Unlocks meanwhile.
    bool writeHeld(std::unique_lock<std::mutex>& lock);
    void syncDirty(std::unique_lock<std::mutex>& lock);
    Open& fileFor(const std::string& path);

    const Options options_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable done_;
    std::deque<Line> held_;
    std::size_t heldBytes_ = 0;
    bool dropping_ = false;          // lines are left out until a write succeeds again
    std::uint64_t posted_ = 0;       // sequence of the last line posted
    std::uint64_t written_ = 0;      // ... written
    std::uint64_t synced_ = 0;       // ... written and synced
    std::uint64_t flushWanted_ = 0;  // a flush waits for this line
    std::uint64_t flushes_ = 0;      // flushes asked for
    std::uint64_t failedTurns_ = 0;
    std::vector<std::string> errors_;
    Stats stats_;

    // The writer thread's own.
    std::map<std::string, std::unique_ptr<Open>> open_;
    std::chrono::steady_clock::time_point lastSync_{};
    std::chrono::steady_clock::time_point nextRetry_{};
    std::string lastPath_;

    std::jthread thread_;  // last: started after everything it uses
};

// Cuts a torn last line (one without its CR LF, left by a power cut) off the end of the
// file, so the next line starts on a line of its own. Nothing when the file is missing.
void repairJournalEnd(const std::string& path);

}  // namespace zeadc
