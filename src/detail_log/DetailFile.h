#pragma once

// The daily detail file: its name, its six header lines, the separator line and the
// rows, as text (UTF-8 inside the program), and the line rules of the file on disk
// (Windows-1251, CR LF after every line; CR, LF or CR LF end a line when read).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace zeadc {

inline constexpr std::size_t kDetailHeaderLines = 6;
inline constexpr int kDetailValues = 5;
inline constexpr int kDetailOutputs = 6;

// "Детализация_mm.dd.yy.txt": month first, for the day of `today`.
std::string detailFileName(const DateTime& today);

// Lines 0..5 of a file of that day; line 2 carries the date, day first.
std::array<std::string, kDetailHeaderLines> detailHeader(const DateTime& today);

// The line between runs: 122 "~".
const std::string& separatorLine();

// The pattern of all ten numbers of a row, by the whole full-scale value.
std::string_view valueFormat(int fullScale);

// The numbers of one row as the fields hold them (looked at, not copied: the texts outlive
// the row); parsed strictly by detailRow.
struct DetailReadings {
    std::array<std::string_view, kDetailValues> channels;  // texts of the channel value fields
    std::array<std::string_view, kDetailValues> formulas;  // FormulaValue texts
    std::string_view fullScale;                            // text of "Напряжение, max"
    std::array<int, kDetailOutputs> outputs{};             // OutputOn
};

// Seventeen fields joined by " | ". Throws ConversionError for a value or formula text
// that is not a number or a full-scale text that is not a whole number.
std::string detailRow(const DateTime& now, const DetailReadings& readings);

}  // namespace zeadc
