/*
 * Stores a day's rows in parallel vectors, each number as a 32-bit mantissa at its row's own count
 * of decimals, and keeps those that do not fit as doubles in a side map. add() only appends: until
 * settle() runs, the new rows have whole seconds for moments and stand in no block summary, so
 * settle() must follow a batch of adds before the searches by time or the summaries are used. The
 * per-second summary is filled by add() too but lives apart from the rows, so it outlasts the row
 * limit and dropRows(). truncate() settles what it leaves by itself.
 */
#include "history/DayHistory.h"

#include <algorithm>
#include <cmath>

namespace zeadc {

namespace {

constexpr int kMostDecimals = 9;

// The table is indexed without a check, so n must lie in 0 to kMostDecimals; add() caps a row's
// decimals for that reason.
double pow10(int n) {
    static const std::array<double, kMostDecimals + 1> powers = [] {
        std::array<double, kMostDecimals + 1> p{};
        p[0] = 1;
        for (int i = 1; i <= kMostDecimals; ++i) p[static_cast<std::size_t>(i)] = p[i - 1] * 10;
        return p;
    }();
    return powers[static_cast<std::size_t>(n)];
}

// Zeros go in front until at least one digit stands before the point: -5 at 3 decimals becomes
// "0005", then "0.005", and the sign is put on last.
std::string mantissaText(std::int64_t m, int decimals) {
    std::string digits = std::to_string(m < 0 ? -m : m);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    }
    return (m < 0 ? "-" : "") + digits;
}

}  // namespace

DayHistory::DayHistory(bool withSeconds, std::size_t maxRows) : maxRows_(maxRows) {
    if (!withSeconds) return;
    DaySecond none;
    none.low.fill(std::numeric_limits<float>::quiet_NaN());
    none.high = none.first = none.last = none.low;
    daySeconds_.assign(86400, none);
}

double DayHistory::coverTo() const {
    // Rows were left out from the second of the last one kept.
    if (!complete()) return empty() ? 0 : seconds_.back();
    return coverTo_;
}

bool DayHistory::add(const DayRow& row) {
    const RowFields& f = *row.fields;
    const std::size_t index = size();
    std::array<FieldValue, kHistoryValues> v;
    int decimals = 0;
    // A first pass finds the most decimals of the plain numbers, since one count serves the whole
    // row and no mantissa can be scaled before it is known.
    for (int k = 0; k < kHistoryValues; ++k) {
        v[static_cast<std::size_t>(k)] = readFieldValue(f.numbers[static_cast<std::size_t>(k)]);
        if (v[static_cast<std::size_t>(k)].kind == FieldValue::Kind::Plain)
            decimals = std::max(decimals, v[static_cast<std::size_t>(k)].decimals);
    }
    // Ahead of the limit check, so that refused rows still enter their second.
    if (!daySeconds_.empty()) countInSecond(row, v);
    if (size() >= maxRows_) {
        ++refused_;
        return false;
    }
    decimals = std::min(decimals, kMostDecimals);
    for (int k = 0; k < kHistoryValues; ++k) {
        const FieldValue& x = v[static_cast<std::size_t>(k)];
        std::int32_t stored = kMissing;
        if (x.kind != FieldValue::Kind::Missing) {
            stored = kWide;
            if (x.kind == FieldValue::Kind::Plain && x.decimals <= decimals) {
                // Brings the mantissa to the row's scale: 3.14 (314 at 2 decimals) in a row of 4
                // becomes 31400. The bound keeps the cast within 32 bits and clear of kMissing and
                // kWide at the bottom of the range; 1234567.5 at 4 decimals would be 12345675000,
                // so it goes to wide_.
                const double scaled =
                    static_cast<double>(x.mantissa) * pow10(decimals - x.decimals);
                if (std::abs(scaled) < 2.0e9)
                    stored = static_cast<std::int32_t>(
                        x.mantissa * static_cast<std::int64_t>(pow10(decimals - x.decimals)));
            }
            if (stored == kWide)
                wide_[index * kHistoryValues + static_cast<std::size_t>(k)] = x.value;
        }
        numbers_.push_back(stored);
    }
    decimals_.push_back(static_cast<std::uint8_t>(decimals));
    outputs_.push_back(f.outputs);
    seconds_.push_back(f.second);
    times_.push_back(f.second);
    if (runNumbers_.empty() || runNumbers_.back() != row.run) {
        runStarts_.push_back(index);
        runNumbers_.push_back(row.run);
    }
    return true;
}

void DayHistory::countInSecond(const DayRow& row, const std::array<FieldValue, kHistoryValues>& v) {
    DaySecond& s = daySeconds_[static_cast<std::size_t>(row.fields->second)];
    if (s.rows++ == 0) s.run = row.run;
    s.start = std::min(s.start, row.start);
    s.end = std::max(s.end, row.end);
    for (int k = 0; k < kHistorySeries; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        const float x = k < kHistoryValues
                            ? static_cast<float>(v[kk].value)
                            : static_cast<float>((row.fields->outputs >> (k - kHistoryValues)) & 1);
        if (std::isnan(x)) continue;
        if (std::isnan(s.first[kk])) {
            s.first[kk] = s.low[kk] = s.high[kk] = x;
        } else {
            s.low[kk] = std::min(s.low[kk], x);
            s.high[kk] = std::max(s.high[kk], x);
        }
        s.last[kk] = x;
    }
}

void DayHistory::reserveFor(std::uint64_t bytes) {
    // The shortest row the writer makes is 122 bytes and its line end.
    constexpr std::uint64_t kShortestLine = 124;
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(maxRows_, bytes / kShortestLine + 1));
    seconds_.reserve(n);
    times_.reserve(n);
    numbers_.reserve(n * kHistoryValues);
    decimals_.reserve(n);
    outputs_.reserve(n);
    blocks_.reserve(n / kBlockRows + 1);
}

// Rows already settled may share their second with new ones, so the spread starts again from that
// second's first row: rows at 10 and 10.5 joined by two more move to 10, 10.25, 10.5 and 10.75.
// Otherwise the moments would be out of order and the binary searches would fail.
void DayHistory::settle() {
    const std::size_t n = size();
    if (settled_ == n) return;
    // From the start of the second that the first row not yet settled belongs to.
    std::size_t i = settled_;
    while (i > 0 && seconds_[i - 1] == seconds_[settled_]) --i;
    while (i < n) {
        std::size_t j = i + 1;
        while (j < n && seconds_[j] == seconds_[i]) ++j;
        const double k = static_cast<double>(j - i);
        for (std::size_t r = i; r < j; ++r)
            times_[r] = seconds_[i] + static_cast<double>(r - i) / k;
        i = j;
    }
    // The block holding the first new row may have been summarised half full, so it is done again;
    // with 100 rows settled that is block 1, rows 64 to 127.
    const std::size_t firstBlock = settled_ / kBlockRows;
    blocks_.resize((n + kBlockRows - 1) / kBlockRows);
    for (std::size_t b = firstBlock; b < blocks_.size(); ++b) summarise(b);
    settled_ = n;
}

void DayHistory::summarise(std::size_t block) {
    Summary& s = blocks_[block];
    s.low.fill(std::numeric_limits<double>::quiet_NaN());
    s.high = s.low;
    const std::size_t end = std::min(size(), (block + 1) * kBlockRows);
    for (int k = 0; k < kHistorySeries; ++k) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (std::size_t i = block * kBlockRows; i < end; ++i) {
            const double v = value(i, k);
            if (std::isnan(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // False when the block had no number for the series, as lo and hi are then still infinity
        // and minus infinity; the NaN set above stays.
        if (lo <= hi) {
            s.low[static_cast<std::size_t>(k)] = lo;
            s.high[static_cast<std::size_t>(k)] = hi;
        }
    }
}

// Counts the rows as refused, which makes complete() false and coverTo() 0. Swapping with empty
// vectors gives the memory back, where clear() would keep the capacity.
void DayHistory::dropRows() {
    refused_ += size();
    std::vector<int>().swap(seconds_);
    std::vector<double>().swap(times_);
    std::vector<std::int32_t>().swap(numbers_);
    std::vector<std::uint8_t>().swap(decimals_);
    std::vector<std::uint8_t>().swap(outputs_);
    std::unordered_map<std::size_t, double>().swap(wide_);
    std::vector<std::size_t>().swap(runStarts_);
    std::vector<int>().swap(runNumbers_);
    std::vector<Summary>().swap(blocks_);
    settled_ = 0;
}

void DayHistory::truncate(std::size_t n) {
    if (n >= size()) return;
    if (n == 0) {
        const std::uint64_t refused = refused_;
        dropRows();
        refused_ = refused;
        return;
    }
    seconds_.resize(n);
    times_.resize(n);
    numbers_.resize(n * kHistoryValues);
    decimals_.resize(n);
    outputs_.resize(n);
    std::erase_if(wide_, [&](const auto& e) { return e.first >= n * kHistoryValues; });
    while (!runStarts_.empty() && runStarts_.back() >= n) {
        runStarts_.pop_back();
        runNumbers_.pop_back();
    }
    // The last second kept may have shared its rows with those dropped.
    std::size_t from = n;
    while (from > 0 && seconds_[from - 1] == seconds_[n - 1]) --from;
    // Moved back to the start of the last second kept, always below n, so settle() does not return
    // early: of four rows in second 10, two kept move from 10 and 10.25 to 10 and 10.5.
    settled_ = from;
    blocks_.resize(from / kBlockRows);
    settle();
}

int DayHistory::run(std::size_t i) const {
    const auto it = std::upper_bound(runStarts_.begin(), runStarts_.end(), i);
    return it == runStarts_.begin()
               ? 0
               : runNumbers_[static_cast<std::size_t>(it - runStarts_.begin() - 1)];
}

double DayHistory::value(std::size_t i, int k) const {
    if (k >= kHistoryValues) return output(i, k - kHistoryValues) ? 1.0 : 0.0;
    const std::int32_t m = numbers_[i * kHistoryValues + static_cast<std::size_t>(k)];
    if (m == kMissing) return std::numeric_limits<double>::quiet_NaN();
    if (m == kWide) return wide_.at(i * kHistoryValues + static_cast<std::size_t>(k));
    return m / pow10(decimals_[i]);
}

std::string DayHistory::valueText(std::size_t i, int k) const {
    if (k >= kHistoryValues) return output(i, k - kHistoryValues) ? "1" : "0";
    const std::int32_t m = numbers_[i * kHistoryValues + static_cast<std::size_t>(k)];
    if (m == kMissing) return "NAN";
    if (m == kWide) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals_[i], value(i, k));
        return text;
    }
    return mantissaText(m, decimals_[i]);
}

std::size_t DayHistory::lowerBound(double t) const {
    return static_cast<std::size_t>(std::lower_bound(times_.begin(), times_.end(), t) -
                                    times_.begin());
}

// Relies on times_ ascending, so on settle(). Of two rows equally near, the earlier wins. The 0
// for an empty day equals size() and is no valid index.
std::size_t DayHistory::nearest(double t) const {
    if (empty()) return 0;
    const std::size_t i = lowerBound(t);
    if (i == 0) return 0;
    if (i == size()) return i - 1;
    return t - times_[i - 1] <= times_[i] - t ? i - 1 : i;
}

}  // namespace zeadc
