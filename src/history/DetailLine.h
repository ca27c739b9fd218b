#pragma once

// One line of a day's detail file as the history reads it: a row, a separator between
// runs, or anything else (the header, a line edited by hand, binary bytes). Rows are read
// by what the detail writer produces and by what an editor leaves of it: fields split at
// "|" and trimmed, the time's separator any one non-digit, a point or a comma in numbers,
// fields wider than the columns (negative or large values), "NAN" and "INF".

#include <array>
#include <cstdint>
#include <string_view>

namespace zeadc {

inline constexpr int kHistoryValues = 10;  // channels 1..5, then formulas F1..F5
inline constexpr int kHistoryOutputs = 6;

// A number field as written: its value is mantissa / 10^decimals when plain.
struct FieldValue {
    enum class Kind : std::uint8_t { Plain, Wide, Missing };
    Kind kind = Kind::Missing;
    std::int64_t mantissa = 0;  // Plain
    int decimals = 0;           // Plain
    double value = 0;           // Plain and Wide; NaN when Missing
};

struct RowFields {
    int second = 0;  // of the day
    // Trimmed texts of the ten number fields (they point into the line).
    std::array<std::string_view, kHistoryValues> numbers;
    std::uint8_t outputs = 0;  // bit k: output k + 1 on
};

enum class LineKind { Row, Separator, Other };

// Classifies a line (without its line end); fills row for a row.
LineKind classifyLine(std::string_view line, RowFields& row);

// The number of a field text that classifyLine took.
FieldValue readFieldValue(std::string_view text);

}  // namespace zeadc
