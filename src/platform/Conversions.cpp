#include "platform/Conversions.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Errors.h"

namespace zeadc {

namespace {

char g_separator = ',';

// The "C" locale for the C library's number routines, whatever locale the front end set.
class CLocale {
  public:
    CLocale() : loc_(newlocale(LC_ALL_MASK, "C", nullptr)) {}
    ~CLocale() {
        if (loc_) freelocale(loc_);
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;
    locale_t get() const { return loc_; }

  private:
    locale_t loc_;
};

const CLocale& cLocale() {
    static const CLocale loc;
    return loc;
}

// Formats with the C locale active on this thread only.
template <typename... Args>
std::string cFormat(const char* format, Args... args) {
    const locale_t previous = uselocale(cLocale().get());
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    uselocale(previous);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, n);
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    const locale_t again = uselocale(cLocale().get());
    std::snprintf(big.data(), big.size(), format, args...);
    uselocale(again);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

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

// Decimal digits of |value| to 18 significant digits and the exponent of the first.
struct Decimal {
    std::string digits;  // 18 digits, no point
    int exponent = 0;    // value = 0.d1d2... × 10^(exponent + 1)
};

Decimal toDecimal(long double magnitude, int significant) {
    const std::string s = cFormat("%.*Le", significant - 1, magnitude);
    Decimal d;
    const auto e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (isDigit(s[i])) d.digits.push_back(s[i]);
    d.exponent = std::atoi(s.c_str() + e + 1);
    return d;
}

}  // namespace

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
    std::string plain;
    ExactDecimal exact;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        exact.negative = text[i] == '-';
        plain.push_back(text[i++]);
    }
    int digits = 0;
    const auto takeDigits = [&](bool afterPoint) {
        while (i < end && isDigit(text[i])) {
            exact.addDigit(text[i], afterPoint);
            plain.push_back(text[i++]);
            ++digits;
        }
    };
    takeDigits(false);
    if (i < end && text[i] == g_separator) {
        plain.push_back('.');
        ++i;
        takeDigits(true);
    }
    if (digits == 0) return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            plain.push_back(text[i++]);
        }
        int expDigits = 0;
        long exponent = 0;
        while (i < end && isDigit(text[i])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            plain.push_back(text[i++]);
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
        exact.exponent += negativeExponent ? -exponent : exponent;
    }
    if (i != end) return std::nullopt;
    if (auto value = exact.value()) return value;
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

std::string floatToStr(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";
    const Decimal d = toDecimal(std::fabs(value), 15);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    const int x = d.exponent;
    if (x >= -4 && x <= 14) {
        if (x >= 0) {
            const auto intDigits = static_cast<std::size_t>(x) + 1;
            if (digits.size() < intDigits) digits.append(intDigits - digits.size(), '0');
            out += digits.substr(0, intDigits);
            if (digits.size() > intDigits) {
                out += g_separator;
                out.append(digits, intDigits);
            }
        } else {
            out += "0";
            out += g_separator;
            out.append(static_cast<std::size_t>(-x - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (digits.size() > 1) {
            out += g_separator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(x);
    }
    return out;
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
    std::string intDigits = "0", fracDigits(fracMax, '0');
    if (value != 0) {
        const Decimal d = toDecimal(std::fabs(value), 18);
        // Place the digits around the point: digits[0] is worth 10^exponent.
        std::string all;
        int pointPos;  // number of digits before the point in `all`
        if (d.exponent >= 0) {
            all = d.digits;
            pointPos = d.exponent + 1;
            if (static_cast<int>(all.size()) < pointPos)
                all.append(static_cast<std::size_t>(pointPos) - all.size(), '0');
        } else {
            all = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
            pointPos = 1;
        }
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
            if (i < 0) {
                all.insert(all.begin(), '1');
                ++pointPos;
            }
        }
        intDigits = all.substr(0, static_cast<std::size_t>(pointPos));
        fracDigits = all.substr(static_cast<std::size_t>(pointPos));
        const auto firstNonZero = intDigits.find_first_not_of('0');
        intDigits = firstNonZero == std::string::npos ? "" : intDigits.substr(firstNonZero);
    } else {
        intDigits.clear();
    }
    if (intDigits.size() < intMin) intDigits.insert(0, intMin - intDigits.size(), '0');
    while (fracDigits.size() > fracMin && fracDigits.back() == '0') fracDigits.pop_back();

    const bool allZero = intDigits.find_first_not_of('0') == std::string::npos &&
                         fracDigits.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !allZero) ? "-" : "";
    out += intDigits;
    if (!fracDigits.empty()) {
        out += g_separator;
        out += fracDigits;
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
