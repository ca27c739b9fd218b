#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Conversions.h"
#include "platform/DecimalDigits.h"
#include "support/PrintfFloatText.h"

namespace zeadc {
namespace {

constexpr int kPrecisions[] = {15, 18};

std::string text(const DecimalDigits& d) {
    return std::string(d.digits.data(), static_cast<std::size_t>(d.count)) + "e" +
           std::to_string(d.exponent);
}

// Compares the digits of each value with printf's, at the program's two precisions unless
// told; names the first few values that differ.
class DigitsAgainstPrintf {
  public:
    void check(long double value) {
        for (int significant : kPrecisions) check(value, significant);
    }
    void check(long double value, int significant) {
        const DecimalDigits want = decimalDigitsByPrintf(value, significant);
        const DecimalDigits got = decimalDigits(value, significant);
        if ((got.digits != want.digits || got.count != want.count ||
             got.exponent != want.exponent) &&
            ++failures_ <= 10)
            ADD_FAILURE() << "%." << significant - 1 << "Le of " << hex(value) << ": " << text(got)
                          << ", printf " << text(want);
    }
    int failures() const { return failures_; }

  private:
    static std::string hex(long double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%La", value);
        return buffer;
    }
    int failures_ = 0;
};

long double withBits(std::uint64_t mantissa, int exponent) {
    return std::ldexp(static_cast<long double>(mantissa), exponent);
}

long double parsed(const std::string& c) {
    return std::strtold(c.c_str(), nullptr);
}

TEST(DecimalDigits, RandomMantissasAcrossTheIntegerRangeAndBeyond) {
    std::mt19937_64 random(21);
    DigitsAgainstPrintf digits;
    // Binary exponents well past both ends of the integer path, most of them inside it.
    std::uniform_int_distribution<int> near(-260, 220), far(-16445, 16320);
    for (int i = 0; i < 80000; ++i) {
        const std::uint64_t mantissa = random() | (std::uint64_t{1} << 63);
        const int exponent = i % 200 == 0 ? far(random) : near(random);
        digits.check(withBits(mantissa, exponent - 63));
        // Now and then every precision the routine takes.
        if (i % 40 == 0)
            for (int significant = 1; significant <= DecimalDigits::kMaxCount; ++significant)
                digits.check(withBits(mantissa, exponent - 63), significant);
    }
    for (long double edge : {LDBL_MAX, LDBL_MIN, std::numeric_limits<long double>::denorm_min(),
                             LDBL_MIN / 3, 1.0L, 2.0L, 0x1p63L, 0x1p64L})
        digits.check(edge);
    EXPECT_EQ(digits.failures(), 0);
}

// Exact ties, where printf rounds to an even last digit: an odd m over 2^j has the digits
// m × 5^j, which end in 5; and integers ending in 5 times powers of ten.
TEST(DecimalDigits, TiesRoundToEven) {
    std::mt19937_64 random(5);
    DigitsAgainstPrintf digits;
    for (int significant : kPrecisions) {
        std::uint64_t lowest = 1;  // 10^significant
        for (int i = 0; i < significant; ++i) lowest *= 10;
        std::uint64_t powerOf5 = 1;
        for (int j = 1; powerOf5 <= lowest; ++j) {
            powerOf5 *= 5;
            // m × 5^j has significant + 1 digits.
            std::uniform_int_distribution<std::uint64_t> m(lowest / powerOf5 + 1,
                                                           (lowest * 10 - 1) / powerOf5);
            for (int k = 0; k < 60; ++k) digits.check(withBits(m(random) | 1, -j));
        }
        for (int p = 0; p <= 4; ++p)
            for (int k = 0; k < 60; ++k) {
                const std::uint64_t tie = (random() % (lowest * 9) + lowest) / 10 * 10 + 5;
                digits.check(static_cast<long double>(tie) * std::pow(10.0L, p));
            }
    }
    EXPECT_EQ(digits.failures(), 0);
}

// Powers of ten, the halves below them where rounding carries into a new digit, and their
// nearest neighbours.
TEST(DecimalDigits, PowersOfTenCarriesAndTheirNeighbours) {
    DigitsAgainstPrintf digits;
    for (int p = -45; p <= 50; ++p) {
        const std::string exponent = "e" + std::to_string(p);
        for (const std::string& mantissa :
             {std::string("1"), std::string("9.999999999999995"),
              std::string("9.9999999999999999995"), std::string("9.99999999999999949999"),
              std::string("1.000000000000005"), std::string("1.00000000000000005")}) {
            long double up = parsed(mantissa + exponent), down = up;
            digits.check(up);
            for (int step = 0; step < 3; ++step) {
                up = std::nextafter(up, LDBL_MAX);
                down = std::nextafter(down, 0.0L);
                digits.check(up);
                digits.check(down);
            }
        }
    }
    EXPECT_EQ(digits.failures(), 0);
}

TEST(DecimalDigits, IntegersServeTheMagnitudesTheProgramMeets) {
    for (int p = -30; p <= 30; ++p)
        for (int significant : kPrecisions) {
            EXPECT_TRUE(decimalDigitsByIntegers(parsed("1e" + std::to_string(p)), significant))
                << p;
            EXPECT_TRUE(
                decimalDigitsByIntegers(parsed("9.87654321e" + std::to_string(p)), significant))
                << p;
        }
    for (long double beyond : {1e-60L, 1e70L, LDBL_MAX, LDBL_MIN / 3})
        EXPECT_FALSE(decimalDigitsByIntegers(beyond, 18)) << static_cast<double>(beyond);
}

// What the program formats: channel readings of every count at every full scale, formula
// results, and halves at the decimals of the fixed patterns.
std::vector<long double> programValues() {
    std::vector<long double> values;
    for (int fullScale : {1, 2, 5, 10, 20, 100})
        for (int count = 0; count <= 1023; ++count)
            values.push_back(static_cast<long double>(fullScale) / 1024.0L * count);
    for (long double fullScale : {1.0L, 2.5L, 5.0L, 10.0L, 20.0L, 100.0L})
        for (int count = 0; count <= 1023; ++count) values.push_back(count * fullScale / 1023);
    for (int i = 1; i <= 500; ++i) {
        const long double v = i / 23.0L;
        values.insert(values.end(),
                      {std::sin(v) * std::cos(2 * v) + std::sqrt(v), std::exp(-v) * std::log1p(v),
                       std::tanh(v) - v * v, std::pow(v, 7.5L), 1 / (v * v * v * v * v), v / 1e6L});
    }
    for (int i = 1; i <= 1000; ++i) values.push_back(std::ldexp(static_cast<long double>(i), -6));
    for (long double edge : {9.995L, 9.9995L, 99.995L, 0.0049999999999999L, 0.005L, 1e-20L, 1e20L,
                             123456789012345678.0L, 0x1p-16400L})
        values.push_back(edge);
    return values;
}

// Every fixed pattern the program uses, and one with more places than it has digits.
constexpr const char* kPatterns[] = {"00.00",  "0.00",  "0.0#",   "0.0000",
                                     "00.000", "0.000", "000.00", "0.0###################"};

TEST(FloatText, SameTextAsFromPrintfDigits) {
    int failures = 0;
    auto expectSame = [&failures](const std::string& got, const std::string& want, const char* what,
                                  long double value) {
        if (got != want && ++failures <= 10)
            ADD_FAILURE() << what << " of " << static_cast<double>(value) << ": " << got
                          << ", from printf digits " << want;
    };
    const std::vector<long double> values = programValues();
    for (char separator : {',', '.'}) {
        setDecimalSeparator(separator);
        // The point has no part in the digits: a sample of the values with it will do.
        const std::size_t stride = separator == ',' ? 1 : 16;
        for (std::size_t i = 0; i < values.size(); i += stride) {
            // Neighbouring values alike in all but sign, a third of them negative.
            const long double v = i % 3 == 1 ? -values[i] : values[i];
            expectSame(floatToStr(v), test::printfFloatToStr(v), "floatToStr", v);
            // Every pattern on every eighth value, one in turn on each of the others.
            for (std::size_t p = 0; p < std::size(kPatterns); ++p)
                if (i % 8 == 0 || p == i % std::size(kPatterns))
                    expectSame(formatFloat(kPatterns[p], v),
                               test::printfFormatFloat(kPatterns[p], v), kPatterns[p], v);
        }
    }
    setDecimalSeparator(',');
    for (long double special : {std::numeric_limits<long double>::quiet_NaN(),
                                std::numeric_limits<long double>::infinity(),
                                -std::numeric_limits<long double>::infinity(), -0.0L, 0.0L}) {
        expectSame(floatToStr(special), test::printfFloatToStr(special), "floatToStr", special);
        for (const char* pattern : kPatterns)
            expectSame(formatFloat(pattern, special), test::printfFormatFloat(pattern, special),
                       pattern, special);
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace zeadc
