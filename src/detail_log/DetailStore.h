#pragma once

// What the detail writer does with the changes it is given, on one thread and on the
// time it is told, so that it runs the same on virtual time over files in memory:
// - each change is appended to the day's journal at once and synced within
//   Options::syncEvery, so it survives a crash long before the day file is rewritten;
// - the day file is rewritten with every change so far (merged) on a schedule whose cost
//   does not follow the file's size: when the oldest unmerged change is older than a limit
//   that grows with the file (Options::lagFor), or when the unmerged rows reach a share of
//   the file, but never faster than Options::rewriteBytesPerSecond;
// - after a crash, the next start merges what the journals hold, in order and once.
// A rewrite that fails keeps every change, in memory and in the journal, and is tried again.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
        // Rest after a failed write before the next try.
        Ms retryRest{1000};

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
        std::uint64_t changesStored = 0;
        std::uint64_t changesRecovered = 0;
    };

    DetailStore(DetailDisk& disk, std::function<Time()> clock, Options options);

    // Takes in the changes that the journals of the working folder hold beyond their day
    // files (a run that ended without merging them). They come before any change taken.
    void recover();
    // The changes posted since the last call, oldest first.
    void take(std::vector<DetailChange> changes);
    // Where take gets the changes posted while a large day file is being copied.
    void whileCopying(std::function<std::vector<DetailChange>()> incoming) {
        incoming_ = std::move(incoming);
    }
    // Does what is due: journal appends, syncs, rewrites. With everything, rewrites every
    // day file that has changes at once. True when no change is left unmerged.
    bool work(bool everything);
    // When work next has something to do; Time::max() when nothing waits.
    Time nextDue() const;
    // Changes not yet in their day files.
    std::size_t unmerged() const;
    // The failures since the last call, oldest first.
    std::vector<std::string> takeErrors() { return std::exchange(errors_, {}); }
    const Stats& stats() const { return stats_; }

  private:
    struct Entry {
        DetailChange change;
        Time taken;
    };
    struct Generation {
        std::uint64_t number = 0;
        std::uint64_t end = 0;  // where its last whole record ends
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
        std::deque<Entry> pending;     // not in the day file yet, oldest first
        std::size_t unjournaled = 0;   // the newest this many of pending wait for the journal
        std::uint64_t rowBytes = 0;    // bytes of the pending rows
        std::vector<Generation> gens;  // journals on disk with pending changes, in order
        bool appending = false;        // gens.back() takes appends
        std::uint64_t nextGen = 1;
        bool unsynced = false;
        Time lastSync{};
        Time journalRetry{};
        std::optional<Known> known;
        std::uint64_t fileSize = 0;
        bool swept = false;
        Time notBefore{};          // rest after a rewrite, or after a failed one
        bool mergeAtOnce = false;  // recovered, or its journal cannot be written
    };

    // A close that would change nothing in a file the writer knows is not kept.
    bool changesNothing(const std::string& path, const Day& d, const DetailChange& c);
    void journal(const std::string& path, Day& d, Time now);
    void syncJournal(const std::string& path, Day& d, Time now);
    // Appends and syncs what arrived while a day file is being copied.
    void serviceJournals();
    bool merge(const std::string& path, Day& d);
    // Says in the journals covered that the file written holds their changes.
    void markMerged(const std::string& path, const std::vector<Generation>& covered,
                    const FileIdentity& written);
    void removeJournals(const std::string& path, const std::vector<Generation>& gens);
    DetailBase baseOf(const std::string& path, const Day& d);
    Time mergeDue(const Day& d) const;
    void fail(const std::string& message);

    DetailDisk& disk_;
    std::function<Time()> clock_;
    Options options_;
    std::function<std::vector<DetailChange>()> incoming_;
    std::map<std::string, Day> days_;
    std::vector<std::string> errors_;
    Stats stats_;
};

}  // namespace zeadc
