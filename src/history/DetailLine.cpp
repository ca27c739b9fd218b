/*
 * Tells whether one line of a day's detail file is a row, a separator or something else, and turns
 * a row's number texts into values on request. classifyLine checks the time, the outputs and the
 * form of the numbers before it answers Row, and leaves the numbers as views into the caller's
 * line. readFieldValue is the second step and leans on that check: past an optional minus it takes
 * whatever is not a point or a comma for a digit.
 */
#include "history/DetailLine.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zeadc {

namespace {

// 17 fields: 0 is the time, 1 to 5 the channels, 6 to 11 the outputs, 12 to 16 the formulas.
// classifyLine uses these positions directly.
constexpr int kFields = 1 + 5 + kHistoryOutputs + 5;
// Digits a mantissa holds without overflow.
constexpr int kPlainDigits = 18;
// A separator line is "~" only; an editor may have shortened it.
constexpr std::size_t kShortestSeparator = 10;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isSeparator(std::string_view line) {
    line = trimmed(line);
    if (line.size() < kShortestSeparator) return false;
    for (char c : line)
        if (c != '~') return false;
    return true;
}

// Gives -1 when either character is not a digit. The caller makes sure that at + 1 is inside s.
int twoDigits(std::string_view s, std::size_t at) {
    if (!isDigit(s[at]) || !isDigit(s[at + 1])) return -1;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// "hh:mm:ss" with any one non-digit between the parts.
int secondOfDay(std::string_view s) {
    // Both separators must be the same character: "10.20.30" gives 37230, while "10:20.30" is
    // refused.
    if (s.size() != 8 || isDigit(s[2]) || isDigit(s[5]) || s[2] != s[5]) return -1;
    const int h = twoDigits(s, 0), m = twoDigits(s, 3), sec = twoDigits(s, 6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return -1;
    return h * 3600 + m * 60 + sec;
}

bool isSpecial(std::string_view s) {
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return s == "NAN" || s == "INF";
}

// Sign, digits, one point or comma, digits: at least one digit.
bool isNumberText(std::string_view s) {
    if (isSpecial(s)) return true;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (i < s.size() && (s[i] == ',' || s[i] == '.'))
        for (++i; i < s.size() && isDigit(s[i]); ++i) ++digits;
    return digits > 0 && i == s.size();
}

}  // namespace

// row is filled while the checks go on, so its contents mean something only when Row is returned.
// Its number texts last no longer than the buffer behind line.
LineKind classifyLine(std::string_view line, RowFields& row) {
    if (line.empty()) return LineKind::Other;
    if (line[0] == '~') return isSeparator(line) ? LineKind::Separator : LineKind::Other;
    std::array<std::string_view, kFields> f;
    int n = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        // An 18th field stops here, before it is stored past the end of the array. A bar after the
        // last column makes such a field, even an empty one.
        if (n == kFields) return LineKind::Other;
        f[static_cast<std::size_t>(n++)] =
            trimmed(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (n != kFields) return LineKind::Other;
    row.second = secondOfDay(f[0]);
    if (row.second < 0) return LineKind::Other;
    row.outputs = 0;
    for (int k = 0; k < kHistoryOutputs; ++k) {
        const std::string_view o = f[static_cast<std::size_t>(6 + k)];
        if (o.size() != 1 || (o[0] != '0' && o[0] != '1')) return LineKind::Other;
        if (o[0] == '1') row.outputs |= static_cast<std::uint8_t>(1u << k);
    }
    for (int k = 0; k < 5; ++k) {
        row.numbers[static_cast<std::size_t>(k)] = f[static_cast<std::size_t>(1 + k)];
        row.numbers[static_cast<std::size_t>(5 + k)] = f[static_cast<std::size_t>(12 + k)];
    }
    for (std::string_view s : row.numbers)
        if (!isNumberText(s)) return LineKind::Other;
    return LineKind::Row;
}

FieldValue readFieldValue(std::string_view s) {
    FieldValue v;
    // INF ends as Missing as well, since kind keeps its default.
    if (isSpecial(s)) {
        v.value = std::numeric_limits<double>::quiet_NaN();
        return v;
    }
    const bool negative = !s.empty() && s.front() == '-';
    std::int64_t m = 0;
    int digits = 0, decimals = 0;
    bool fraction = false;
    for (std::size_t i = negative ? 1 : 0; i < s.size(); ++i) {
        if (s[i] == ',' || s[i] == '.') {
            fraction = true;
            continue;
        }
        // Leading zeros are not counted as digits: "-0,050" gives mantissa -50 with 3 decimals, so
        // -0.05.
        if (m != 0 || s[i] != '0') ++digits;
        m = m * 10 + (s[i] - '0');
        decimals += fraction;
        if (digits > kPlainDigits) break;
    }
    if (digits <= kPlainDigits) {
        v.kind = FieldValue::Kind::Plain;
        v.mantissa = negative ? -m : m;
        v.decimals = decimals;
        v.value = static_cast<double>(v.mantissa) / std::pow(10.0, decimals);
        return v;
    }
    // from_chars knows only the point, whatever the locale, so a comma is replaced in a copy.
    // mantissa and decimals stay 0 for a Wide value.
    std::string text(s);
    for (char& c : text)
        if (c == ',') c = '.';
    v.kind = FieldValue::Kind::Wide;
    std::from_chars(text.data(), text.data() + text.size(), v.value);
    return v;
}

}  // namespace zeadc
