#pragma once

// A day's rows to CSV, oldest first, one line a row under a header line: the time (ISO 8601
// with the offset from UTC, milliseconds), the run's number (1 for the day's oldest), the
// five channels, the six outputs (0 or 1) and the five formulas. Read and written piece by
// piece, so a file of any size goes out in bounded memory.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "history/DayReader.h"

namespace zeadc {

enum class CsvPreset {
    Excel,     // a spreadsheet in a Russian locale: ";", decimal comma, UTF-8 with BOM, CR LF
    Analysis,  // analysis tools: ",", decimal point, UTF-8, LF
};

// Rows of time from <= t < to (seconds of the day, rows sharing a second spread over it).
struct CsvRange {
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
};

struct CsvReport {
    DayReadReport read;
    std::uint64_t written = 0;  // rows
};

struct CsvOptions {
    CsvPreset preset = CsvPreset::Excel;
    CsvRange range;
    bool withJournal = false;
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

// Throws FileError when the day file cannot be read, AppError when its day is unknown.
CsvReport exportCsv(const std::string& dayPath, const CsvOptions& options,
                    const std::function<void(std::string_view)>& out);

// The same into a file, replaced atomically when the whole export is done.
CsvReport exportCsvToFile(const std::string& dayPath, const CsvOptions& options,
                          const std::string& outPath);

// "2008-03-15T12:34:56.250+03:00": a moment of the day in the machine's time zone.
std::string isoTime(const DateTime& day, int second, int millisecond);

}  // namespace zeadc
