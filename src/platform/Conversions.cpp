#include "platform/Conversions.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/CLocale.h"
#include "platform/DecimalDigits.h"
#include "platform/Errors.h"

namespace zeadc {

namespace {

char g_separator = ',';

bool isBlank(char c) {
    return c == ' ';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number read digit by digit: up to 19 significant digits, which a long double
// holds exactly, times a power of ten that it holds exactly too (up to 10^27) make the
// correctly rounded value in one multiplication or division, as the C library's
// strtold would round it. Anything else is left to strtold.
struct ExactDecimal {
    bool negative = false;
    std::uint64_t mantissa = 0;
    int significant = 0;
    bool inexact = false;  // a nonzero digit beyond the 19th
    long exponent = 0;

    void addDigit(char c, bool afterPoint) {
        const int d = c - '0';
        if (significant == 0 && d == 0) {
            if (afterPoint) --exponent;
            return;
        }
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(d);
            ++significant;
            if (afterPoint) --exponent;
        } else {
            inexact |= d != 0;
            if (!afterPoint) ++exponent;
        }
    }
    std::optional<long double> value() const {
        static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                  1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                                  1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
        if (inexact) return std::nullopt;
        long double v = 0;
        if (mantissa != 0) {
            if (exponent < -27 || exponent > 27) return std::nullopt;
            const auto m = static_cast<long double>(mantissa);
            v = exponent < 0 ? m / kPowers[-exponent] : m * kPowers[exponent];
        }
        return negative ? -v : v;
    }
};

}  // namespace

const CLocale& cLocale() {
    static const CLocale loc;
    return loc;
}

char decimalSeparator() {
    return g_separator;
}
void setDecimalSeparator(char separator) {
    g_separator = separator;
}

char decimalSeparatorFromEnvironment() {
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        if (std::strcmp(value, "C") == 0 || std::strcmp(value, "POSIX") == 0 ||
            std::strncmp(value, "C.", 2) == 0)
            return ',';
        const locale_t loc = newlocale(LC_NUMERIC_MASK, value, nullptr);
        if (!loc) return ',';
        const char* point = nl_langinfo_l(RADIXCHAR, loc);
        const char result = (point && point[0] && !point[1]) ? point[0] : ',';
        freelocale(loc);
        return result;
    }
    return ',';
}

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? hexValue(text[i]) : (isDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > (hex ? 0xFFFFFFFFLL : 2147483648LL)) return std::nullopt;
    }
    if (hex) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t strToIntDef(std::string_view text, std::int32_t fallback) {
    return tryStrToInt(text).value_or(fallback);
}

std::int32_t strToInt(std::string_view text) {
    if (auto v = tryStrToInt(text)) return *v;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

std::optional<long double> tryStrToFloat(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    // Check the form first: the C library would also take "inf", "nan" and hex floats.
    // Meanwhile the digits are gathered, for the exact quick way below.
    ExactDecimal exact;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) exact.negative = text[i++] == '-';
    int digits = 0;
    const auto takeDigits = [&](bool afterPoint) {
        for (; i < end && isDigit(text[i]); ++i, ++digits) exact.addDigit(text[i], afterPoint);
    };
    takeDigits(false);
    std::size_t point = std::string_view::npos;
    if (i < end && text[i] == g_separator) {
        point = i++;
        takeDigits(true);
    }
    if (digits == 0) return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        int expDigits = 0;
        long exponent = 0;
        for (; i < end && isDigit(text[i]); ++i, ++expDigits)
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
        if (expDigits == 0) return std::nullopt;
        exact.exponent += negativeExponent ? -exponent : exponent;
    }
    if (i != end) return std::nullopt;
    if (auto value = exact.value()) return value;
    // The checked text in the C library's form: its point for the separator.
    std::string plain(text.substr(begin, end - begin));
    if (point != std::string_view::npos) plain[point - begin] = '.';
    errno = 0;
    char* stop = nullptr;
    const long double value = strtold_l(plain.c_str(), &stop, cLocale().get());
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

long double strToFloatDef(std::string_view text, long double fallback) {
    return tryStrToFloat(text).value_or(fallback);
}

long double strToFloat(std::string_view text) {
    if (auto v = tryStrToFloat(text)) return *v;
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

double strToDoubleDef(std::string_view text, double fallback) {
    const long double value = strToFloatDef(text, fallback);
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<double>::max())
        return fallback;
    return static_cast<double>(value);
}

namespace {

// A text of bounded length built on the stack and made into a string once.
class ShortText {
  public:
    void add(char c) { text_.at(size_++) = c; }
    void add(std::string_view s) {
        for (char c : s) add(c);
    }
    void addZeros(int n) {
        for (int i = 0; i < n; ++i) add('0');
    }
    void addNumber(int n) {
        const auto r = std::to_chars(text_.data() + size_, text_.data() + text_.size(), n);
        size_ = static_cast<std::size_t>(r.ptr - text_.data());
    }
    std::string str() const { return std::string(text_.data(), size_); }

  private:
    // A sign, 15 digits, a point and "0,000" before them or an exponent after them.
    std::array<char, 32> text_{};
    std::size_t size_ = 0;
};

// The digits rounded half away from zero to `places` decimals; no digits when that is zero.
DecimalDigits roundedToPlaces(DecimalDigits d, std::size_t places) {
    // digits[i] is worth 10^(exponent - i): kept while that is at least 10^-places.
    const long long kept = d.exponent + static_cast<long long>(places) + 1;
    if (kept >= d.count) return d;
    if (kept < 0) {
        d.count = 0;
        return d;
    }
    const bool up = d.digits[static_cast<std::size_t>(kept)] >= '5';
    d.count = static_cast<int>(kept);
    if (!up) return d;
    int last = d.count - 1;
    while (last >= 0 && d.digits[static_cast<std::size_t>(last)] == '9') --last;
    if (last < 0) {
        // All nines carry into a new first digit: "1" and zeros after it.
        d.digits[0] = '1';
        d.count = 1;
        ++d.exponent;
        return d;
    }
    ++d.digits[static_cast<std::size_t>(last)];
    d.count = last + 1;  // the nines after it became zeros
    return d;
}

// The digit worth 10^place, zero beyond the digits kept.
char digitWorth(const DecimalDigits& d, long long place) {
    const long long i = d.exponent - place;
    return i >= 0 && i < d.count ? d.digits[static_cast<std::size_t>(i)] : '0';
}

}  // namespace

std::string floatToStr(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    const DecimalDigits d = decimalDigits(std::fabs(value), 15);
    int count = d.count;
    while (count > 1 && d.digits[static_cast<std::size_t>(count) - 1] == '0') --count;
    const std::string_view digits(d.digits.data(), static_cast<std::size_t>(count));
    ShortText out;
    if (value < 0) out.add('-');
    const int x = d.exponent;
    if (x >= -4 && x <= 14) {
        if (x >= 0) {
            const int intDigits = x + 1;
            if (count <= intDigits) {
                out.add(digits);
                out.addZeros(intDigits - count);
            } else {
                out.add(digits.substr(0, static_cast<std::size_t>(intDigits)));
                out.add(g_separator);
                out.add(digits.substr(static_cast<std::size_t>(intDigits)));
            }
        } else {
            out.add('0');
            out.add(g_separator);
            out.addZeros(-x - 1);
            out.add(digits);
        }
    } else {
        out.add(digits[0]);
        if (count > 1) {
            out.add(g_separator);
            out.add(digits.substr(1));
        }
        out.add('E');
        out.addNumber(x);
    }
    return out.str();
}

std::string formatFloat(std::string_view pattern, long double value) {
    const auto point = pattern.find('.');
    const std::string_view intPart = pattern.substr(0, point);
    const std::string_view fracPart =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    std::size_t intMin = 0;
    for (char c : intPart) intMin += c == '0';
    std::size_t fracMax = 0, fracMin = 0;
    for (std::size_t i = 0; i < fracPart.size(); ++i) {
        if (fracPart[i] == '0' || fracPart[i] == '#') ++fracMax;
        if (fracPart[i] == '0') fracMin = fracMax;
    }
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // Round half away from zero on the decimal digits, as the run-time library does.
    const DecimalDigits d = value == 0
                                ? DecimalDigits{}
                                : roundedToPlaces(decimalDigits(std::fabs(value), 18), fracMax);
    // The first digit is never zero: the integer part starts there or is empty.
    const std::size_t intDigits =
        d.count > 0 && d.exponent >= 0 ? static_cast<std::size_t>(d.exponent) + 1 : 0;
    std::size_t fracDigits = fracMax;
    while (fracDigits > fracMin && digitWorth(d, -static_cast<long long>(fracDigits)) == '0')
        --fracDigits;

    std::string out;
    out.reserve(2 + std::max(intDigits, intMin) + fracDigits);
    if (value < 0 && d.count > 0) out += '-';
    if (intDigits < intMin) out.append(intMin - intDigits, '0');
    for (auto place = static_cast<long long>(intDigits) - 1; place >= 0; --place)
        out += digitWorth(d, place);
    if (fracDigits > 0) {
        out += g_separator;
        for (long long place = -1; place >= -static_cast<long long>(fracDigits); --place)
            out += digitWorth(d, place);
    }
    return out;
}

std::int64_t roundHalfEven(long double value) {
    if (std::isnan(value)) return 0;
    // rintl rounds as nearbyintl does and only raises "inexact", which nobody reads; it spares
    // saving and restoring the floating-point state on every reading of every tick.
    const long double r = std::rintl(value);
    if (r >= 9.2233720368547758e18L) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18L) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::string intToStr(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace zeadc
