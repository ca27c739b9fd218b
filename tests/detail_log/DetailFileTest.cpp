#include <gtest/gtest.h>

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
    EXPECT_EQ(utf8Length(header[0]), 124u);
    EXPECT_EQ(header[0].substr(header[0].size() - 27), "10" + std::string(25, ' '));
    EXPECT_EQ(header[1], std::string(9, '~') + "|" + std::string(112, '~'));
    EXPECT_EQ(header[2], "15.03.08 |" + std::string(13, '~') +
                             " Детализация показаний программы ЗЕ-VED1 " + std::string(58, '~'));
    EXPECT_EQ(header[3], header[1]);
    EXPECT_EQ(utf8Length(header[4]), 122u);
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

TEST_P(DetailRowTest, ValueFormatFollowsTheWholeFullScale) {
    setDecimalSeparator(',');
    const RowCase& c = GetParam();
    DetailReadings r;
    r.channels = {c.channel1, "0", "1,5", "2", "3"};
    r.formulas = {"0", "0", "0", "0", "0"};
    r.fullScale = c.fullScale;
    r.outputs = {1, 0, 2, 0, 0, 1};
    const std::string row = detailRow(at(2008, 3, 15, 7, 5, 9), r);
    EXPECT_EQ(row.substr(0, 11 + c.expectedField.size()), "07:05:09 | " + c.expectedField);
    EXPECT_EQ(row.size(), c.rowLength);
    EXPECT_NE(row.find(" | 1 | 0 | 0 | 0 | 0 | 1 | "), std::string::npos) << row;
}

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
    r.formulas = {"6", "7", "8", "9", "0,00005"};
    r.fullScale = "10";
    const std::string row = detailRow(at(2020, 1, 1, 23, 59, 59), r);
    EXPECT_EQ(row,
              "23:59:59 | 01,000 | 02,000 | 03,000 | 04,000 | 05,000 | 0 | 0 | 0 | 0 | 0 | 0 | "
              "06,000 | 07,000 | 08,000 | 09,000 | 00,000");

    auto failsWith = [&](DetailReadings bad, const std::string& message) {
        try {
            detailRow(at(2020, 1, 1), bad);
            ADD_FAILURE() << "no error for " << message;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    DetailReadings bad = r;
    bad.fullScale = "12,5";
    failsWith(bad, "'12,5' is not a valid integer value");
    bad = r;
    bad.channels[2] = "abc";
    bad.formulas[0] = "x";
    failsWith(bad, "'abc' is not a valid floating point value");
    bad = r;
    bad.formulas[4] = "";
    failsWith(bad, "'' is not a valid floating point value");
}

}  // namespace
}  // namespace zeadc
