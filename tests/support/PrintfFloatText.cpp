/*
 * Writes a long double as text by having snprintf produce a fixed number of significant digits and
 * then laying those digits out as strings. printfDecimal feeds both public functions:
 * printfFloatToStr asks for 15 digits and picks plain or exponent notation, while
 * printfFormatFloat asks for 18 and fits them to a pattern with its own rounding. The separator in
 * the result comes from decimalSeparator(), so the text follows that setting and not the C locale
 * used for the digits.
 */
#include "support/PrintfFloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/CLocale.h"
#include "platform/Conversions.h"

namespace zeadc::test {

namespace {

// The digits and exponent of "%.*Le" in the C locale.
struct PrintfDecimal {
    std::string digits;
    int exponent = 0;
};

// Needs a finite magnitude that is not negative: the callers deal with sign, zero, NaN and
// infinity first, as "inf" or "nan" has no exponent to find. 1234.5 with 15 digits prints as
// 1.23450000000000e+03, giving "123450000000000" and exponent 3.
PrintfDecimal printfDecimal(long double magnitude, int significant) {
    char buffer[128];
    int n;
    {
        const UsingCLocale c;
        // The precision is one less than the digits wanted, because %Le puts one digit before the
        // point.
        n = std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, magnitude);
    }
    const std::string s(buffer, static_cast<std::size_t>(n));
    PrintfDecimal d;
    const auto e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9') d.digits.push_back(s[i]);
    d.exponent = std::atoi(s.c_str() + e + 1);
    return d;
}

}  // namespace

std::string printfFloatToStr(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Catches negative zero as well, so no minus sign appears for it.
    if (value == 0) return "0";
    const PrintfDecimal d = printfDecimal(std::fabs(value), 15);
    // Trailing zeros go, whichever side of the point they stand on; zeros that belong to the
    // integer part are put back below.
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    const int x = d.exponent;
    // Plain notation covers exponents -4 to 14: 0.0001 stays plain and 0.00001 becomes 1E-5, while
    // 1e14 is written out and 1e15 becomes 1E15.
    if (x >= -4 && x <= 14) {
        if (x >= 0) {
            const auto intDigits = static_cast<std::size_t>(x) + 1;
            // 1200 arrives as "12" with exponent 3, so it needs four integer digits and gets two
            // zeros back.
            if (digits.size() < intDigits) digits.append(intDigits - digits.size(), '0');
            out += digits.substr(0, intDigits);
            if (digits.size() > intDigits) {
                out += decimalSeparator();
                out.append(digits, intDigits);
            }
        } else {
            out += "0";
            out += decimalSeparator();
            out.append(static_cast<std::size_t>(-x - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator();
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(x);
    }
    return out;
}

std::string printfFormatFloat(std::string_view pattern, long double value) {
    const auto point = pattern.find('.');
    const std::string_view intPart = pattern.substr(0, point);
    const std::string_view fracPart =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    std::size_t intMin = 0;
    for (char c : intPart) intMin += c == '0';
    std::size_t fracMax = 0, fracMin = 0;
    for (std::size_t i = 0; i < fracPart.size(); ++i) {
        // fracMin ends up as the position of the last '0', so a '#' before it counts as required
        // too: ".#0" demands two decimals.
        if (fracPart[i] == '0' || fracPart[i] == '#') ++fracMax;
        if (fracPart[i] == '0') fracMin = fracMax;
    }
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // Round half away from zero on the decimal digits, as the run-time library does.
    std::string intDigits = "0", fracDigits(fracMax, '0');
    if (value != 0) {
        const PrintfDecimal d = printfDecimal(std::fabs(value), 18);
        // Place the digits around the point: digits[0] is worth 10^exponent.
        std::string all;
        int pointPos;  // number of digits before the point in `all`
        if (d.exponent >= 0) {
            all = d.digits;
            pointPos = d.exponent + 1;
            if (static_cast<int>(all.size()) < pointPos)
                all.append(static_cast<std::size_t>(pointPos) - all.size(), '0');
        } else {
            // 0.05 has exponent -2, so two zeros go in front: "005...", with the point after the
            // first one.
            all = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
            pointPos = 1;
        }
        // After the padding, all has at least keep digits. The first dropped digit alone decides
        // the rounding: 0.125 under "0.00" is "0125", keep is 3, and the '5' turns "012" into
        // "013".
        const std::size_t keep = static_cast<std::size_t>(pointPos) + fracMax;
        if (all.size() < keep) all.append(keep - all.size(), '0');
        const bool roundUp = all.size() > keep && all[keep] >= '5';
        all.resize(keep);
        if (roundUp) {
            int i = static_cast<int>(keep) - 1;
            for (; i >= 0; --i) {
                if (all[static_cast<std::size_t>(i)] == '9') {
                    all[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++all[static_cast<std::size_t>(i)];
                    break;
                }
            }
            // The carry ran through every digit: 9.99 under "0.0" keeps "99", which turns to "00"
            // and then "100". The point moves right by one to give 10.0.
            if (i < 0) {
                all.insert(all.begin(), '1');
                ++pointPos;
            }
        }
        intDigits = all.substr(0, static_cast<std::size_t>(pointPos));
        fracDigits = all.substr(static_cast<std::size_t>(pointPos));
        const auto firstNonZero = intDigits.find_first_not_of('0');
        // Below one the integer part becomes empty, so the zero before the separator appears only
        // if the pattern asks for it.
        intDigits = firstNonZero == std::string::npos ? "" : intDigits.substr(firstNonZero);
    } else {
        intDigits.clear();
    }
    // Pads up to the pattern's zeros, so 7 under "000" gives 007. The fraction is then trimmed,
    // but not below fracMin digits.
    if (intDigits.size() < intMin) intDigits.insert(0, intMin - intDigits.size(), '0');
    while (fracDigits.size() > fracMin && fracDigits.back() == '0') fracDigits.pop_back();

    // Tested on the rounded digits, so -0.004 under "0.00" comes out without a minus sign.
    const bool allZero = intDigits.find_first_not_of('0') == std::string::npos &&
                         fracDigits.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !allZero) ? "-" : "";
    out += intDigits;
    // With no decimals left the separator goes too: 5 under "0.##" is just 5.
    if (!fracDigits.empty()) {
        out += decimalSeparator();
        out += fracDigits;
    }
    return out;
}

}  // namespace zeadc::test
