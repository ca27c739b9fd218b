#pragma once

// What the detail writer does with the changes it is given, on the time it is told, so
// that it runs the same on virtual time over files in memory:
// - each change is appended to the day's journal at once and synced within
//   Options::syncEvery, so it survives a crash long before the day file is rewritten;
// - the day file is rewritten with every change so far (merged) on a schedule whose cost
//   does not follow the file's size: when the oldest unmerged change is older than a limit
//   that grows with the file (Options::lagFor), or when the unmerged rows reach a share of
//   the file, but never faster than Options::rewriteBytesPerSecond;
// - a rewrite runs aside (Rewrites), so the journal is synced on time however long the
//   rewrite's copy, final sync and rename take;
// - after a crash, the next start merges what the journals hold, in order and once.
// A rewrite that fails keeps every change, in memory and in the journal, and is tried again
// later and later; meanwhile the one journal it left goes on taking the changes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "detail_log/DetailDisk.h"

namespace zeadc {

class DetailStore {
  public:
    using Time = std::chrono::steady_clock::time_point;
    using Ms = std::chrono::milliseconds;

    struct Options {
        // A journal is synced at most this often: a change is on disk within this time
        // and the sync's own.
        Ms syncEvery{500};
        // The day file lags its newest change by at most the time its size takes at
        // lagBytesPerSecond, within [minLag, maxLag] ...
        Ms minLag{1000};
        Ms maxLag{60000};
        double lagBytesPerSecond = 128.0 * 1024;
        // ... and sooner when the unmerged rows reach this share of the file ...
        double shareOfFile = 0.25;
        // ... but a rewrite of S bytes is followed by at least S at this rate and
        // restFactor times its own length before the next one.
        double rewriteBytesPerSecond = 16.0 * 1024 * 1024;
        double restFactor = 1.0;
        // Rest after a failed write before the next try, doubled after each further
        // failure up to maxRetryRest.
        Ms retryRest{1000};
        Ms maxRetryRest{16000};
        // Rows held only in memory, when not even a journal can be written, at most.
        std::size_t memoryRows = 500000;

        // How long the day file may lag behind its changes, by its size.
        Ms lagFor(std::uint64_t fileSize) const;
    };
    struct Stats {
        std::uint64_t writes = 0;  // day files rewritten
        std::uint64_t failures = 0;
        std::uint64_t bytesWritten = 0;  // into day files
        std::uint64_t journalBytes = 0;  // appended to journals
        std::uint64_t syncs = 0;
        // Day files read because they were not as the writer left them (or new to it).
        std::uint64_t filesRead = 0;
        std::chrono::nanoseconds longestWrite{0};
        // The longest a change waited, after it was taken, to be on the disk (its journal
        // synced, or its day file put in place).
        std::chrono::nanoseconds longestToDisk{0};
        std::uint64_t changesStored = 0;
        std::uint64_t changesRecovered = 0;
    };

    // Where the day files are rewritten. The program rewrites them on a thread of their
    // own, so that a rewrite never holds up a journal's appends and syncs.
    class Rewrites {
      public:
        virtual ~Rewrites() = default;
        // Runs the job, now or later, here or elsewhere; one job at a time.
        virtual void start(std::function<void()> job) = 0;
        // Returns once the job started last has run.
        virtual void wait() = 0;
    };
    // Each rewrite runs at once, within work().
    class RewritesInPlace final : public Rewrites {
      public:
        void start(std::function<void()> job) override { job(); }
        void wait() override {}
    };

    DetailStore(DetailDisk& disk, Rewrites& rewrites, std::function<Time()> clock, Options options);
    // Waits for a rewrite still under way.
    ~DetailStore();
    DetailStore(const DetailStore&) = delete;
    DetailStore& operator=(const DetailStore&) = delete;

    // Takes in the changes that the journals of the working folder hold beyond their day
    // files (a run that ended without merging them). They come before any change taken.
    void recover();
    // The changes posted since the last call, oldest first.
    void take(std::vector<DetailChange> changes);
    // Does what is due: journal appends and syncs, takes in the rewrite that has run, starts
    // the next one due. With everything, syncs at once and rewrites every day file that has
    // changes, waiting for each. True when no change is left unmerged.
    bool work(bool everything);
    // When work next has something to do, besides taking in a rewrite that has run (the
    // Rewrites say when); Time::max() when nothing waits.
    Time nextDue() const;
    // A rewrite has run and waits to be taken in by work.
    bool rewriteDone() const { return rewrite_ && rewrite_->done.load(std::memory_order_acquire); }
    // Changes not yet in their day files.
    std::size_t unmerged() const;
    // The failures since the last call, oldest first.
    std::vector<std::string> takeErrors() { return std::exchange(errors_, {}); }
    const Stats& stats() const { return stats_; }

  private:
    struct Entry {
        DetailChange change;
        Time taken;
        bool memoryOnly = false;  // in no journal, and never to be appended to one
    };
    struct Generation {
        std::uint64_t number = 0;
        std::uint64_t from = 0;    // the place in the day's changes of its first one
        std::uint64_t end = 0;     // where its last whole record ends
        std::uint64_t synced = 0;  // how much of it is on the disk
        Time since{};              // when its oldest change not yet synced was taken
    };
    // What the writer knows of a day file it wrote: enough to write the next version
    // without reading more than the part it keeps.
    struct Known {
        FileIdentity identity;
        DetailHead head;
        std::uint64_t bodyOffset = 0;
        bool foreign = false;  // someone else's: its line ends are not all CR LF
    };
    struct Day {
        std::deque<Entry> pending;  // not in the day file yet, oldest first
        // The first this many of pending need no append: they are in a journal, or in the
        // rewrite under way (which a journal written later must not hold as well).
        std::size_t journaled = 0;
        std::uint64_t merged = 0;    // changes taken out of pending: the place of its first
        std::size_t memoryOnly = 0;  // entries of pending so marked
        bool memoryFull = false;     // memoryRows reached, and said so
        int failedTries = 0;         // rewrites failed in a row
        // The changes the last of them was given: the first ones of pending, in order.
        std::vector<const DetailChange*> triedChanges;
        std::uint64_t rowBytes = 0;    // bytes of the pending rows
        std::vector<Generation> gens;  // journals on disk with pending changes, in order
        bool appending = false;        // gens.back() takes appends
        std::uint64_t nextGen = 1;
        Time lastSync{};
        Time journalRetry{};
        std::optional<Known> known;
        std::uint64_t fileSize = 0;
        bool swept = false;
        bool rewriting = false;     // the rewrite under way is this day's
        Time notBefore{};           // rest after a rewrite, or after a failed one
        Time::duration lastTook{};  // by the last rewrite, of a file of fileSize
        bool mergeAtOnce = false;   // recovered, or its journal cannot be written
    };
    // A rewrite handed to Rewrites: what it is given, and what it finds where it runs. It
    // touches nothing else of the store's but the disk; its changes stay put in their day's
    // pending list, which only grows at the back until the rewrite is taken in.
    struct Rewrite {
        std::string path;
        std::vector<const DetailChange*> changes;
        std::vector<Generation> covered;  // the journals that hold them
        std::optional<Known> known;       // in: as the store knew it; out: as written
        bool removeLeftovers = true;
        bool retry = false;  // the last try failed
        std::optional<std::string> error;
        std::optional<FileIdentity> written;
        std::uint64_t filesRead = 0;
        bool journalsRemoved = false;  // the covered journals are gone from the disk
        Time started{};
        Time finished{};
        std::atomic<bool> done{false};
    };

    // A close that would change nothing in a file the writer knows is not kept.
    bool changesNothing(const std::string& path, const Day& d, const DetailChange& c);
    void journal(const std::string& path, Day& d, Time now, bool everything);
    void syncJournal(const std::string& path, Day& d, Time now);
    void startRewrite(const std::string& path, Day& d);
    // Where the rewrite runs.
    void rewrite(Rewrite& r);
    // Says in the journals covered that the file written holds their changes.
    void markMerged(Rewrite& r, const FileIdentity& written);
    DetailBase baseOf(Rewrite& r);
    // Takes in the rewrite that has run.
    void finishRewrite();
    void removeJournals(const std::string& path, const std::vector<Generation>& gens);
    Time mergeDue(const Day& d) const;
    // When the changes not yet appended are to be.
    Time journalDue(const Day& d) const;
    // Rows in memory that no journal holds, or that wait to be appended.
    std::size_t heldInMemory(const Day& d) const;
    void markMemoryOnly(Day& d, Entry& e);
    void fail(const std::string& message);

    DetailDisk& disk_;
    Rewrites& rewrites_;
    std::function<Time()> clock_;
    Options options_;
    std::map<std::string, Day> days_;
    std::unique_ptr<Rewrite> rewrite_;  // the one under way
    std::vector<std::string> errors_;
    Stats stats_;
};

}  // namespace zeadc
