/*
 * Checks the texts of a detail file: its name, its six header lines, its separator and its rows.
 * Fixed examples pin the layout and the error messages. A larger comparison then runs detailRow
 * against strToFloat and formatFloat, which serve as the reference for both values and errors. The
 * decimal separator is a setting shared by the whole process, so the row tests set it before they
 * format anything.
 */
#include <gtest/gtest.h>

#include <random>

#include "detail_log/DetailFile.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "support/Dates.h"

namespace zeadc {
namespace {

using test::at;

TEST(DetailFile, NameIsMonthFirstAndHeaderDayFirst) {
    EXPECT_EQ(detailFileName(at(2008, 3, 15)), "Детализация_03.15.08.txt");
    const auto header = detailHeader(at(2008, 3, 15));
    // utf8Length counts characters, where size() would count a Cyrillic letter as two bytes. This
    // first line is two characters longer than the other five, so the loop below starts at 1.
    EXPECT_EQ(utf8Length(header[0]), 124u);
    // The offset is in bytes, which works because the expected ending is plain ASCII: two digits
    // and 25 spaces.
    EXPECT_EQ(header[0].substr(header[0].size() - 27), "10" + std::string(25, ' '));
    EXPECT_EQ(header[1], std::string(9, '~') + "|" + std::string(112, '~'));
    EXPECT_EQ(header[2], "15.03.08 |" + std::string(13, '~') +
                             " Детализация показаний программы ЗЕ-VED1 " + std::string(58, '~'));
    EXPECT_EQ(header[3], header[1]);
    EXPECT_EQ(utf8Length(header[4]), 122u);
    // The bars fall where those of a row do: the time, five channels, six outputs and five
    // formulas, with value fields six characters wide.
    EXPECT_EQ(header[5],
              "~~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~|~~~|~~~|~~~|~~~|~~~|"
              "~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~");
    for (std::size_t i = 1; i < kDetailHeaderLines; ++i) EXPECT_EQ(utf8Length(header[i]), 122u);
    EXPECT_EQ(separatorLine(), std::string(122, '~'));
    // Every character has its Windows-1251 byte: one byte a character in the file.
    for (const auto& line : header) EXPECT_EQ(utf8ToCp1251(line).size(), utf8Length(line));
}

struct RowCase {
    std::string fullScale;
    std::string channel1;
    std::string expectedField;
    std::size_t rowLength;
};

class DetailRowTest : public ::testing::TestWithParam<RowCase> {};

// Three things are checked in each row: the first value right after the 11 characters of "07:05:09
// | ", the length, and the outputs.
TEST_P(DetailRowTest, ValueFormatFollowsTheWholeFullScale) {
    setDecimalSeparator(',');
    const RowCase& c = GetParam();
    DetailReadings r;
    r.channels = {c.channel1, "0", "1,5", "2", "3"};
    r.formulas = {"0", "0", "0", "0", "0"};
    r.fullScale = c.fullScale;
    // The third output is 2 and is expected as 0 in the row: a value other than 0 or 1 does not
    // print as itself.
    r.outputs = {1, 0, 2, 0, 0, 1};
    const std::string row = detailRow(at(2008, 3, 15, 7, 5, 9), r);
    EXPECT_EQ(row.substr(0, 11 + c.expectedField.size()), "07:05:09 | " + c.expectedField);
    EXPECT_EQ(row.size(), c.rowLength);
    EXPECT_NE(row.find(" | 1 | 0 | 0 | 0 | 0 | 1 | "), std::string::npos) << row;
}

// A usual row has 8 characters of time, ten values of 3 + 6, and six outputs of 3 + 1: 8 + 90 + 24
// = 122. Full scales 5 and 9 give four decimals, 10 and 99 three, 100 and 1000 two. The width is a
// minimum: 99,9999 rounds to 100,000 and a minus sign also takes a seventh character, so those
// rows have 123.
INSTANTIATE_TEST_SUITE_P(Cases, DetailRowTest,
                         ::testing::Values(RowCase{"5", "3,14159", "3,1416", 122},
                                           RowCase{"9", "0", "0,0000", 122},
                                           RowCase{"10", "3,14159", "03,142", 122},
                                           RowCase{"99", "99,9999", "100,000", 123},
                                           RowCase{"100", "3,14159", "003,14", 122},
                                           RowCase{"5", "-1,5", "-1,5000", 123},
                                           RowCase{"1000", "-12", "-012,00", 123}));

TEST(DetailFile, RowIsSeventeenFieldsAndFailsOnTextThatIsNotANumber) {
    setDecimalSeparator(',');
    DetailReadings r;
    r.channels = {"1", "2", "3", "4", "5"};
    // Five decimals against the three that full scale 10 allows, so the last field comes out as
    // 00,000.
    r.formulas = {"6", "7", "8", "9", "0,00005"};
    r.fullScale = "10";
    const std::string row = detailRow(at(2020, 1, 1, 23, 59, 59), r);
    EXPECT_EQ(row,
              "23:59:59 | 01,000 | 02,000 | 03,000 | 04,000 | 05,000 | 0 | 0 | 0 | 0 | 0 | 0 | "
              "06,000 | 07,000 | 08,000 | 09,000 | 00,000");

    // Takes the readings by value, so each case can spoil its own copy. A call that returns
    // normally counts as a failure too.
    auto failsWith = [&](DetailReadings bad, const std::string& message) {
        try {
            detailRow(at(2020, 1, 1), bad);
            ADD_FAILURE() << "no error for " << message;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    DetailReadings bad = r;
    // The full scale is read as an integer, so a fraction is refused although a channel would
    // accept it.
    bad.fullScale = "12,5";
    failsWith(bad, "'12,5' is not a valid integer value");
    bad = r;
    // Two fields are bad at once, and the error must name the channel: channels are converted
    // before formulas.
    bad.channels[2] = "abc";
    bad.formulas[0] = "x";
    failsWith(bad, "'abc' is not a valid floating point value");
    bad = r;
    bad.formulas[4] = "";
    failsWith(bad, "'' is not a valid floating point value");
}

// The row is written from the digits of the texts; its bytes are those of each text parsed
// and its number formatted by the pattern, for every pattern, sign, rounding carry and
// exponent, for texts too long or too large for the digits (written the general way), and
// for the errors of texts that are not numbers.
TEST(DetailFile, RowIsTheTextsParsedAndFormattedByThePattern) {
    // Many of these sit at a rounding edge: 9,99995 is halfway at four decimals, 99,9995 at three
    // and 999,995 at two, and a carry there lengthens the number. Small negatives such as -0,00004
    // round to zero and test what becomes of the sign.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+1",
                                      " 2 ",
                                      "3,14159",
                                      ",5",
                                      "5,",
                                      "0,00005",
                                      "0,00004999",
                                      "-0,00005",
                                      "-0,00004",
                                      "9,99995",
                                      "9,99994999999",
                                      "99,9995",
                                      "999,995",
                                      "-999,995",
                                      "0,99995",
                                      "1E-5",
                                      "1,5E15",
                                      "1e3",
                                      "-2,5e-1",
                                      "1E+2",
                                      "5e-0005",
                                      "00012,3400",
                                      "-000,000",
                                      "123456789012345678",
                                      "1234567890123456789",
                                      "4,999999999999999999",
                                      "0,0000500000000000000001",
                                      "0,000049999999999999999999",
                                      "1E-30",
                                      "1E30",
                                      "1E-31",
                                      "1E31",
                                      "1E-4000",
                                      "12345678901234567800000",
                                      "99999,99999",
                                      "0,000000000000000000001"};
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(19);
    for (int i = 0; i < 3000; ++i) {
        // Digits either side of the separator, often ending on a 5 at a rounding place.
        std::string t = i % 3 == 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 5), fraction = static_cast<int>(random() % 9);
        for (int d = 0; d < whole; ++d) t += static_cast<char>('0' + random() % 10);
        t += ',';
        // The patterns keep two, three or four decimals, so the digit that decides the rounding is
        // at index 2, 3 or 4. The draw is made anew for each digit, which puts a 5 at each of
        // these places about one time in three or more.
        for (int d = 0; d < fraction; ++d)
            t += d == 2 + static_cast<int>(random() % 3) ? '5'
                                                         : static_cast<char>('0' + random() % 10);
        // With no digits on either side only the separator would be left, which is not a number.
        if (whole + fraction == 0) t += '0';
        texts.push_back(t);
        // And the general form the fields are filled with.
        const long double v = std::ldexp(static_cast<long double>(random()) / 1.8e19L,
                                         static_cast<int>(random() % 40) - 20);
        texts.push_back(floatToStr(i % 2 ? -v : v));
    }
    const std::vector<std::string> notNumbers = {
        "", "abc", "1,2,3", "e5", "1e", "--1", "1 2", ",", "-", "1e99999", "1E5000", "0x10"};
    for (const char separator : {',', '.'}) {
        setDecimalSeparator(separator);
        for (const char* fullScale : {"5", "10", "100", "1000"}) {
            const std::string pattern(valueFormat(strToInt(fullScale)));
            // Copied, because the change of separator below must not reach the list that later
            // passes use.
            for (std::string text : texts) {
                if (separator == '.')
                    for (char& c : text) c = c == ',' ? '.' : c;
                DetailReadings r;
                // The same text fills all five channels and the last formula, so it is checked in
                // both groups of values and at the end of the row.
                r.channels.fill(text);
                r.formulas.fill("0");
                r.formulas[4] = text;
                r.fullScale = fullScale;
                std::string expected = "07:05:09";
                const std::string field = formatFloat(pattern, strToFloat(text));
                for (int k = 0; k < 5; ++k) expected += " | " + field;
                expected += " | 0 | 0 | 0 | 0 | 0 | 0";
                for (int k = 0; k < 4; ++k) expected += " | " + formatFloat(pattern, 0);
                expected += " | " + field;
                ASSERT_EQ(detailRow(at(2008, 3, 15, 7, 5, 9), r), expected)
                    << text << " by " << pattern;
            }
            // These are not translated to the other separator: each must fail under both.
            for (const std::string& text : notNumbers) {
                DetailReadings r;
                r.channels.fill("1");
                r.formulas.fill("1");
                r.formulas[2] = text;
                r.fullScale = fullScale;
                try {
                    // Must throw first, since its message is what the row's error is compared
                    // with.
                    strToFloat(text);
                    ADD_FAILURE() << text << " is a number";
                } catch (const ConversionError& expected) {
                    try {
                        detailRow(at(2008, 3, 15), r);
                        ADD_FAILURE() << "no error for " << text;
                    } catch (const ConversionError& e) {
                        EXPECT_STREQ(e.what(), expected.what());
                    }
                }
            }
        }
    }
    // The last pass left the point in force; the comma is put back for tests that run later in
    // this process.
    setDecimalSeparator(',');
}

}  // namespace
}  // namespace zeadc
