#pragma once

// Reads a day's detail file from its oldest row to its newest, in pieces, in bounded
// memory: a file of any size, a line of any length, bytes of any kind. Every line that is a
// row is handed on with its run (1 for the day's oldest); a line that is neither a row nor
// a separator is counted (the header aside). The file is read through the descriptor
// opened at the start, so a file replaced meanwhile is read as it was and the change said;
// one cut short in place ends early. Today's rows that the detail writer holds in its
// journal beside the file, not yet in the file, follow the file's, as the file will hold them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "detail_log/DetailJournal.h"
#include "history/DetailLine.h"
#include "platform/Clock.h"

namespace zeadc {

struct DayRow {
    const RowFields* fields = nullptr;
    int run = 0;
    bool fromJournal = false;
    // Where the row's line starts in the file, and where the next line starts (so a part of
    // the file can be read again by its rows); both the body's start for rows above it.
    std::uint64_t start = 0, end = 0;
};

// A part of a file read again: the bytes [begin, end), which start and end at lines; its
// first row belongs to run firstRun.
struct DayPart {
    std::uint64_t begin = 0, end = 0;
    int firstRun = 1;
};

struct DayReadOptions {
    bool withJournal = false;
    // Called after each piece with the bytes read and the bytes to read; false cancels.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    std::size_t pieceBytes = 1 << 20;
    // Only this part of the file's body (no header, no journal).
    std::optional<DayPart> part;
};

struct DayReadReport {
    std::uint64_t rows = 0;
    std::uint64_t journalRows = 0;
    std::uint64_t unread = 0;  // lines neither rows nor separators, header aside
    int runs = 0;
    std::uint64_t bytes = 0;
    bool cancelled = false;
    bool changed = false;         // the file on disk is not the one read any more
    std::optional<DateTime> day;  // from the file's name, else from its header
};

// Throws FileError when the file cannot be opened or read.
DayReadReport readDay(const std::string& path, const DayReadOptions& options,
                      const std::function<void(const DayRow&)>& sink);

// The day of a detail file: by its name, else by the date in its header.
std::optional<DateTime> dayOfDetailFile(const std::string& path);

// The journals of a day file, oldest generation first.
std::vector<std::string> journalsOf(const std::string& dayPath);

}  // namespace zeadc
