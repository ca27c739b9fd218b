#pragma once

// The formulas file "ZE_adcFX.ini": despite its name a plain list of Windows-1251 text
// lines, each ended by CR LF. Lines 1..5 hold F1..F5 behind a 12-character head; any
// further lines are the operator's and survive every write.

#include <string>
#include <string_view>
#include <vector>

namespace zeadc {

inline constexpr const char* kFormulasFileName = "ZE_adcFX.ini";
inline constexpr int kFormulas = 5;
// Characters of a head ("1я формула: ") skipped before the formula text.
inline constexpr std::size_t kFormulaHeadLength = 12;

// "1я формула: " .. "5я формула: " for k = 1..5.
std::string formulaPrefix(int k);

// The file's lines, in UTF-8. Throws FileError when it cannot be read.
std::vector<std::string> loadFormulaLines(const std::string& path);

// Writes the lines in Windows-1251 with CR LF after each, atomically. A line with a
// character that has no Windows-1251 code is refused (AppError naming formula k when
// the line is one of the first five), and the file stays as it was.
void saveFormulaLines(const std::string& path, const std::vector<std::string>& lines);

// The formula a line holds: everything from its 13th character on; empty for a line of
// 12 characters or fewer.
std::string formulaOfLine(std::string_view line);

}  // namespace zeadc
