/*
 * Checks how numbers, dates, Windows-1251 bytes and lines of text are converted, mostly through
 * tables of inputs with the exact result expected. The number tests share one piece of global
 * state, the decimal separator, which their fixture sets to a comma before each test. Number
 * reading is also compared with the C library's strtold on a large set of generated texts. The
 * date, encoding and line tests do without the fixture, as none of their results depends on the
 * separator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace zeadc {
namespace {

// The separator outlives a test, and FloatsUseTheDecimalSeparator leaves it as a point, so it has
// to be set again before each test of this fixture.
class Conversions : public ::testing::Test {
  protected:
    void SetUp() override { setDecimalSeparator(','); }
};

TEST_F(Conversions, GeneralFloatToText) {
    struct Case {
        long double value;
        const char* text;
    } cases[] = {
        {5, "5"},
        {10.0L / 1024.0L * 1023, "9,990234375"},
        {10.0L / 1024.0L * (1 * 5.12L + 0), "0,05"},
        {0, "0"},
        {-0.0L, "0"},
        {-2.5L, "-2,5"},
        {0.0001L, "0,0001"},
        {0.00001L, "1E-5"},
        {0.000015L, "1,5E-5"},
        {1e15L, "1E15"},
        {999999999999999.0L, "999999999999999"},
        {1.0L / 3.0L, "0,333333333333333"},
        {2.0L / 3.0L, "0,666666666666667"},
        {123456789.125L, "123456789,125"},
        {-1e-20L, "-1E-20"},
    };
    // The cast to double serves the failure message alone; the conversion itself gets the full
    // long double.
    for (const auto& c : cases) EXPECT_EQ(floatToStr(c.value), c.text) << (double)c.value;
}

// A 0 in the pattern forces a digit and a # shows one if it is needed, so "0.0#" turns 10 into
// 10,0 and 0.125 into 0,13. The integer part may outgrow its zeros, as when 9.999 carries to
// 10,00. The minus sign stands outside the padding, as in -03,20, and disappears when the value
// rounds to zero, as -0.001 does.
TEST_F(Conversions, FixedPatterns) {
    struct Case {
        const char* pattern;
        long double value;
        const char* text;
    } cases[] = {
        {"00.00", 5, "05,00"},
        {"00.00", -3.2L, "-03,20"},
        {"00.00", 123.456L, "123,46"},
        {"0.00", -5, "-5,00"},
        {"0.00", 0.345L, "0,35"},
        {"00.000", 3.14159L, "03,142"},
        {"0.0000", -1.5L, "-1,5000"},
        {"000.00", 123.456L, "123,46"},
        {"000.00", 1.5L, "001,50"},
        {"0.0#", 10, "10,0"},
        {"0.0#", 9, "9,0"},
        {"0.0#", 0.05L, "0,05"},
        {"0.0#", -1, "-1,0"},
        {"0.0#", 7.5L, "7,5"},
        {"0.0#", 0.125L, "0,13"},
        {"0.00", -0.001L, "0,00"},
        {"0.00", 9.999L, "10,00"},
        {"00.00", 0, "00,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.pattern, c.value), c.text) << c.pattern << " " << (double)c.value;
}

TEST_F(Conversions, IntegersStrictAndWithDefault) {
    EXPECT_EQ(strToIntDef("10", 1), 10);
    EXPECT_EQ(strToIntDef(" -7", 1), -7);
    EXPECT_EQ(strToIntDef("+3", 1), 3);
    // A dollar sign introduces hexadecimal: 1 × 16 + 15 = 31.
    EXPECT_EQ(strToIntDef("$1F", 1), 31);
    EXPECT_EQ(strToIntDef("2147483647", 1), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be written as one int literal.
    EXPECT_EQ(strToIntDef("-2147483648", 1), -2147483647 - 1);
    // Leading blanks are accepted but trailing ones are not. 2147483648, one above the largest
    // int, yields the default instead of wrapping round.
    for (const char* bad : {"", " ", "abc", "5,5", "2147483648", "12a", "5 ", "-", "1e3"})
        EXPECT_EQ(strToIntDef(bad, 42), 42) << bad;
    EXPECT_EQ(strToInt("0"), 0);
    try {
        strToInt("abc");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST_F(Conversions, FloatsUseTheDecimalSeparator) {
    EXPECT_EQ(strToFloatDef("2,5", 0), 2.5L);
    EXPECT_EQ(strToFloatDef(" -1,25e2 ", 0), -125.0L);
    EXPECT_EQ(strToFloatDef("1E3", 0), 1000.0L);
    EXPECT_EQ(strToFloatDef(",5", 0), 0.5L);
    // With a comma as separator, "2.5" is no number. The words inf and nan and the hexadecimal
    // form are refused although strtold would read them, and so is an exponent beyond the range of
    // long double.
    for (const char* bad :
         {"", "2.5", "abc", "1e", "1e+", "inf", "nan", "0x10", "1,2,3", "1e99999"})
        EXPECT_EQ(strToFloatDef(bad, -1), -1) << bad;
    try {
        strToFloat("x");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid floating point value");
    }
    // A change of separator takes effect at once, for reading and for both ways of writing.
    setDecimalSeparator('.');
    EXPECT_EQ(strToFloatDef("2.5", 0), 2.5L);
    EXPECT_EQ(floatToStr(2.5L), "2.5");
    EXPECT_EQ(formatFloat("0.00", 2.5L), "2.50");
}

// Typed numbers read exactly as the C library reads them, bit for bit, whichever way the
// reading goes: digits a long double holds exactly or not, small and large exponents.
TEST_F(Conversions, FloatsReadAsTheCLibraryReadsThem) {
    // The constant seed and the exactly specified generator give the same numbers on each run, so
    // a failure can be repeated.
    std::mt19937_64 random(20261216);
    // Yields 0 to n - 1; n must be positive, since it is the divisor.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto digitsOf = [&](int n) {
        std::string d;
        for (int k = 0; k < n; ++k) d.push_back(static_cast<char>('0' + pick(10)));
        return d;
    };
    // Chosen around the limits of a 64-bit mantissa. 18446744073709551615 is 2^64 - 1, the largest
    // integer of 64 bits. 1e27 is 5^27 × 2^27, and 5^27 still fits into 64 bits while 5^28 does
    // not, so 1e28 can no longer be held exactly.
    std::vector<std::string> numbers = {"0",
                                        "-0",
                                        "0,0",
                                        "1",
                                        "2,5",
                                        "-0,001",
                                        "0,1",
                                        "0,3",
                                        "1e-27",
                                        "1e27",
                                        "1e28",
                                        "9999999999999999999",
                                        "18446744073709551615",
                                        "12345678901234567890",
                                        "1234567890123456789,5",
                                        "0,00000000000000000000001"};
    for (int n = 0; n < 200000; ++n) {
        std::string t = pick(3) == 0 ? "-" : "";
        // Three times in four the integer part has 0 to 5 digits; otherwise it may have up to 24,
        // more than 64 bits can hold.
        const int intDigits = pick(4) == 0 ? pick(25) : pick(6);
        const int fracDigits = pick(4) == 0 ? pick(25) : pick(8);
        t += digitsOf(intDigits);
        // Without integer digits at least one fraction digit is forced, so the text is never empty
        // or a bare sign.
        if (fracDigits > 0 || intDigits == 0) t += "," + digitsOf(std::max(fracDigits, 1));
        // Gives exponents from -40 to 40.
        if (pick(3) == 0) t += "e" + std::to_string(pick(81) - 40);
        numbers.push_back(t);
    }
    for (const std::string& text : numbers) {
        std::string c = text;
        // strtold expects a point in the default C locale, so its copy of the text has the comma
        // replaced.
        std::replace(c.begin(), c.end(), ',', '.');
        const long double expected = std::strtold(c.c_str(), nullptr);
        const auto read = tryStrToFloat(text);
        ASSERT_TRUE(read) << text;
        // The sign is compared separately because -0 equals 0 under ==, and "-0" must keep its
        // sign.
        ASSERT_TRUE(*read == expected && std::signbit(*read) == std::signbit(expected))
            << text << ": " << floatToStr(*read) << " against " << floatToStr(expected);
    }
}

// Ties go to the even neighbour, so 1.5 and 2.5 both give 2. -2.6 is no tie and goes to the nearer
// -3.
TEST_F(Conversions, RoundHalfEven) {
    EXPECT_EQ(roundHalfEven(0.5L), 0);
    EXPECT_EQ(roundHalfEven(1.5L), 2);
    EXPECT_EQ(roundHalfEven(2.5L), 2);
    EXPECT_EQ(roundHalfEven(-2.5L), -2);
    EXPECT_EQ(roundHalfEven(-2.6L), -3);
    EXPECT_EQ(roundHalfEven(22.5L), 22);
}

TEST(DateTimeText, PatternsAndWeekdays) {
    const DateTime d{2007, 1, 1, 9, 5, 7, 0, weekdayOf(2007, 1, 1)};
    // Weekdays count from Sunday as 1, which makes Monday 2 and Tuesday 3.
    EXPECT_EQ(d.weekday, 2);  // a Monday
    EXPECT_EQ(formatDateTime("mm.dd.yy", d), "01.01.07");
    EXPECT_EQ(formatDateTime("dd.mm.yy", d), "01.01.07");
    // After hh the letters mm mean minutes, here 05; in the date patterns above they mean the
    // month.
    EXPECT_EQ(formatDateTime("hh.mm.ss", d), "09.05.07");
    EXPECT_EQ(formatDateTime("hh:mm:ss", d), "09:05:07");
    EXPECT_EQ(formatDateTime("ss", d), "07");
    EXPECT_EQ(weekdayOf(2026, 12, 15), 3);  // a Tuesday
    EXPECT_EQ(weekdayOf(2000, 2, 29), 3);
}

TEST(Cp1251, RoundTripAndNoSilentSubstitute) {
    const std::string units = "мВ";
    const std::string bytes = utf8ToCp1251(units);
    // The two letters take four bytes in UTF-8 and one each in Windows-1251.
    ASSERT_EQ(bytes.size(), 2u);
    // Without the cast a signed char would hold a negative number here and never equal 0xEC.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xEC);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xC2);
    EXPECT_EQ(cp1251ToUtf8(bytes), units);
    EXPECT_EQ(static_cast<unsigned char>(utf8ToCp1251("В")[0]), 194);
    // A character with no Windows-1251 code is an error, not a question mark put in its place.
    EXPECT_THROW(utf8ToCp1251("✓"), AppError);
    // ASCII is the same in both, alone or among Cyrillic letters.
    EXPECT_EQ(utf8ToCp1251("12:34:56\t-1,5E-5\r\n"), "12:34:56\t-1,5E-5\r\n");
    EXPECT_EQ(cp1251ToUtf8("0,5 \xEC\xC2"), "0,5 мВ");
    // Byte 0x98 is unassigned in Windows-1251. Reading does not throw for it but gives U+FFFD,
    // whose UTF-8 form is EF BF BD.
    EXPECT_EQ(cp1251ToUtf8("1\x98"), "1\xEF\xBF\xBD");
    EXPECT_EQ(asciiLower("SIN(V1)Ж"), "sin(v1)Ж");
}

TEST(TextLines, EndAtCrLfOrCrOrLf) {
    using L = std::vector<std::string>;
    EXPECT_EQ(splitLines(""), L{});
    // The parentheses keep the preprocessor from splitting the braced list at its commas into
    // further macro arguments.
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (L{"a", "b", "c", "d"}));
    // A line end closes its line and starts no new one, so there is no empty string after it.
    EXPECT_EQ(splitLines("a\r\n"), L{"a"});
    EXPECT_EQ(splitLines("\r\n\n\r"), (L{"", "", ""}));
    // CR LF is one line end, but LF CR is two, with an empty line between them.
    EXPECT_EQ(splitLines("a\n\rb"), (L{"a", "", "b"}));
}

}  // namespace
}  // namespace zeadc
