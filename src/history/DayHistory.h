#pragma once

// A day's rows in memory for the chart, oldest first: each row's moment (rows that share a
// second spread evenly over it, as the rate wrote them), its run, the ten numbers exactly as
// written, the six outputs; and a summary of every block of rows (least and greatest of each
// series) so that a column of the screen over many rows is drawn without looking at each.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/DayReader.h"

namespace zeadc {

// The series of a row: the five channels, the five formulas, then the six outputs (0 or 1).
inline constexpr int kHistorySeries = kHistoryValues + kHistoryOutputs;

// Each second of a day summarised: what the chart draws of a day larger than memory holds,
// and where in the file each second's rows are, to read a part of it again.
struct DaySecond {
    std::array<float, kHistorySeries> low, high, first, last;         // NaN where none
    std::uint64_t start = std::numeric_limits<std::uint64_t>::max();  // of its lines
    std::uint64_t end = 0;
    int run = 0;  // of its first row
    std::uint32_t rows = 0;
};

class DayHistory {
  public:
    // Rows beyond this are not kept (the seconds' summary still takes them): memory stays
    // bounded whatever the file.
    static constexpr std::size_t kMaxRows = 4'000'000;

    // With the summary of every second of the day, for a whole day read.
    explicit DayHistory(bool withSeconds = false, std::size_t maxRows = kMaxRows);
    static constexpr std::size_t kBlockRows = 64;

    struct Summary {
        std::array<double, kHistorySeries> low, high;  // NaN where the block has none
    };

    // Takes a row read; false when full (the row is not kept, its second counts it).
    bool add(const DayRow& row);
    // Every row read is kept.
    bool complete() const { return refused_ == 0; }
    std::uint64_t refused() const { return refused_; }
    // The moments whose rows are all here: from <= t < to.
    double coverFrom() const { return coverFrom_; }
    double coverTo() const;
    void setCover(double from, double to) { coverFrom_ = from, coverTo_ = to; }
    // Empty unless made withSeconds.
    const std::vector<DaySecond>& seconds() const { return daySeconds_; }
    // Makes room at once for the rows of that many bytes of a day file (at most the rows
    // kept), so that memory does not pass twice what they take while they are read.
    void reserveFor(std::uint64_t bytes);
    // Puts the rows taken so far in their moments and summaries.
    void settle();
    // Drops the rows from index n on (today's journal rows, read again).
    void truncate(std::size_t n);
    // Lets go of every row, keeping the seconds' summary (a day larger than memory).
    void dropRows();

    std::size_t size() const { return seconds_.size(); }
    bool empty() const { return seconds_.empty(); }
    double time(std::size_t i) const { return times_[i]; }
    int second(std::size_t i) const { return seconds_[i]; }
    int run(std::size_t i) const;
    int runs() const { return static_cast<int>(runStarts_.size()); }
    // The first row of each run.
    const std::vector<std::size_t>& runStarts() const { return runStarts_; }
    // Series k of row i; NaN for a number not written (NAN, INF).
    double value(std::size_t i, int k) const;
    // A number of row i as it stands in the file, with a point: "-3.1400", "NAN".
    std::string valueText(std::size_t i, int k) const;
    bool output(std::size_t i, int k) const { return (outputs_[i] >> k) & 1; }

    // The first row at or after t.
    std::size_t lowerBound(double t) const;
    // The row nearest to t; size() when empty.
    std::size_t nearest(double t) const;
    const std::vector<Summary>& blocks() const { return blocks_; }

  private:
    static constexpr std::int32_t kMissing = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t kWide = kMissing + 1;

    void summarise(std::size_t block);
    void countInSecond(const DayRow& row, const std::array<FieldValue, kHistoryValues>& v);

    std::vector<int> seconds_;
    std::vector<double> times_;
    std::vector<std::int32_t> numbers_;  // ten a row: mantissas at the row's decimals
    std::vector<std::uint8_t> decimals_;
    std::vector<std::uint8_t> outputs_;
    std::unordered_map<std::size_t, double> wide_;  // by row * 10 + k
    std::vector<std::size_t> runStarts_;
    std::vector<int> runNumbers_;  // the reader's number of each run
    std::vector<Summary> blocks_;
    std::size_t settled_ = 0;
    std::vector<DaySecond> daySeconds_;
    std::uint64_t refused_ = 0;
    std::size_t maxRows_;
    double coverFrom_ = -std::numeric_limits<double>::infinity();
    double coverTo_ = std::numeric_limits<double>::infinity();
};

}  // namespace zeadc
