#pragma once

// Writes the detail files off the GUI thread. The GUI thread posts each change it makes
// to a day's file (a row, a block closed, an empty file made) and goes on at once; the
// writer applies every change posted so far to the file as it stands on disk and
// replaces the file atomically, so the file on disk is the old complete one or the new
// complete one and at most one write behind. Changes that a failed write could not
// store stay in memory and go into the next write. Between writes the writer rests a
// multiple of the last write's length, which bounds its share of the disk.
//
// Only the start of a file is ever changed (the header and the lines inserted at line 6),
// so the rest is copied from the file the writer wrote last, inside the kernel; a file
// that someone else changed since is read afresh and its line ends made CR LF.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "detail_log/DetailFile.h"
#include "platform/Files.h"

namespace zeadc {

// One change to a day's file, in the order the program made it. Lines are Windows-1251
// text without their line end.
struct DetailChange {
    enum class Kind {
        // Makes the file when it is missing, replaces a file of fewer than six lines by a
        // fresh header and separator, restores the header and inserts line at index 6.
        Row,
        // Inserts the separator at index 6 when the file has more than six lines and
        // line 6 is not the separator already. Nothing when the file is missing.
        CloseBlock,
        // The same without looking at line 6.
        CloseBlockUnchecked,
        // Makes an empty file when it is missing.
        Create,
    };
    Kind kind = Kind::Row;
    std::string path;
    // The header of the file's day (Row only).
    std::shared_ptr<const std::array<std::string, kDetailHeaderLines>> header;
    std::string line;  // Row: the row
};

class DetailWriter {
  public:
    struct Options {
        // Rest after a write, as a multiple of its length: 3 keeps the writer's share of
        // the disk's time at a quarter or less.
        double restFactor = 3.0;
        // Rest after a failed write before the next try.
        std::chrono::milliseconds retryRest{1000};
    };
    struct Stats {
        std::uint64_t writes = 0;
        std::uint64_t failures = 0;
        std::uint64_t bytesWritten = 0;
        // Files read because they were not as the writer left them (or new to it).
        std::uint64_t filesRead = 0;
        std::chrono::nanoseconds longestWrite{0};
        std::uint64_t changesPosted = 0;
        std::uint64_t changesStored = 0;
    };

    DetailWriter();
    explicit DetailWriter(Options options);
    // Tries once more to store what is pending, then stops the thread.
    ~DetailWriter();
    DetailWriter(const DetailWriter&) = delete;
    DetailWriter& operator=(const DetailWriter&) = delete;

    // Takes the change and returns at once.
    void post(DetailChange change);
    // Waits, without the rest, until a write has been tried with every change posted
    // before the call. True when all of them are on disk.
    bool flush();
    // Waits until the writer has tried every change posted so far, resting as usual.
    void waitIdle();
    // The messages of the writes that failed since the last call, oldest first.
    std::vector<std::string> takeErrors();
    Stats stats() const;
    // Changes posted but not yet on disk.
    std::size_t pending() const;

  private:
    // What the writer knows of a file it wrote: enough to write the next version
    // without reading more than the part it keeps.
    struct KnownFile {
        FileIdentity identity;
        std::vector<std::string> head;     // lines 0..5, fewer when the file is shorter
        std::optional<std::string> line6;  // the first line below the header
        std::uint64_t bodyOffset = 0;      // where line 6 starts
    };

    void run(std::stop_token stop);
    // Applies the changes of one file and writes it; throws FileError.
    void store(const std::string& path, const std::vector<const DetailChange*>& changes);
    // Tries every file with unwritten changes; keeps the changes of those that failed.
    bool storeUnwritten();

    Options options_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::vector<DetailChange> queue_;
    std::uint64_t posted_ = 0;
    std::uint64_t tried_ = 0;   // changes posted before the last finished try
    std::uint64_t stored_ = 0;  // changes posted before the last try that stored them all
    std::uint64_t triesStarted_ = 0;
    std::uint64_t triesFinished_ = 0;
    std::uint64_t flushTry_ = 0;  // a flush waits for this try, which starts without rest
    std::vector<std::string> errors_;
    Stats stats_;

    // The writer thread's own.
    std::vector<DetailChange> unwritten_;
    std::map<std::string, KnownFile> known_;

    std::jthread thread_;  // last: started after everything it uses
};

}  // namespace zeadc
