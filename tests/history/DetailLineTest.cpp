/*
 * Checks how one line of a day's detail file is told apart as a row, a separator or something
 * else, and how a row's fields turn into values. classifyLine fills a RowFields with the time, the
 * outputs and the number texts; readFieldValue then reads such a text. The cases pair lines made
 * by the writer with lines as an editor might leave them, and with near misses that must not pass
 * for rows.
 */
#include "history/DetailLine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "history/HistoryFiles.h"

namespace zeadc::test {
namespace {

// second, channel1 and value matter only for rows. An empty channel1 means that the text isn't
// compared, just the value read from it.
struct LineCase {
    const char* name;
    std::string line;
    LineKind kind;
    int second = 0;
    std::string channel1 = {};
    double value = 0;
};

// The full-scale patterns, negative and wide values as the writer writes them, and what an
// editor makes of rows.
std::vector<LineCase> lineCases() {
    // Has to come before the writerRow calls below, so the table is built inside a function and
    // not as a constant.
    setDecimalSeparator(',');
    // The full scale sets the pattern: 3,14159 becomes 3,1416 at 5, 03,142 at 10 and 003,14 at
    // 100, and the expected value is the rounded one. Rows written with a point are read too,
    // though the separator is a comma. Times may use dots and spacing is free, but the count of
    // fields, the range of hours and outputs of 0 or 1 are strict.
    std::vector<LineCase> c = {
        {"pattern 0.0000", writerRow({3661, "3,14159", "5"}), LineKind::Row, 3661, "3,1416",
         3.1416},
        {"pattern 00.000", writerRow({7200, "3,14159", "10"}), LineKind::Row, 7200, "03,142",
         3.142},
        {"pattern 000.00", writerRow({86399, "3,14159", "100"}), LineKind::Row, 86399, "003,14",
         3.14},
        {"negative", writerRow({1, "-1,5", "5"}), LineKind::Row, 1, "-1,5000", -1.5},
        {"wide", writerRow({2, "123456,789", "5"}), LineKind::Row, 2, "123456,7890", 123456.789},
        {"wider than a mantissa", writerRow({3, "1E25", "5"}), LineKind::Row, 3, {}, 1e25},
        {"outputs", writerRow({4, "0", "5", 0b101001}), LineKind::Row, 4, "0,0000", 0},
        {"point",
         "00:00:05 | 1.0000 | 1.0000 | 1.0000 | 1.0000 | 1.0000 | 0 | 0 | 0 | 0 | 0 | 0 "
         "| 1.0000 | 1.0000 | 1.0000 | 1.0000 | 1.0000",
         LineKind::Row, 5, "1.0000", 1},
        {"spaces lost and gained", "  00.00.06|1|2 |  3| 4 | 5 |0|0|0|0|0|1|6|7|8|9|10  ",
         LineKind::Row, 6, "1", 1},
        {"formula NAN",
         "00:00:07 | 1,0 | 1,0 | 1,0 | 1,0 | 1,0 | 0 | 0 | 0 | 0 | 0 | 0 | NAN | "
         "INF | -INF | 1,0 | 1,0",
         LineKind::Row, 7, "1,0", 1},
        {"separator", separatorLine(), LineKind::Separator},
        {"shortened separator", "~~~~~~~~~~~~   ", LineKind::Separator},
        {"column rule", std::string(detailHeaderOnDisk(at(2008, 3, 15))[5]), LineKind::Other},
        {"notice", std::string(detailHeaderOnDisk(at(2008, 3, 15))[0]), LineKind::Other},
        {"title", std::string(detailHeaderOnDisk(at(2008, 3, 15))[2]), LineKind::Other},
        {"empty", "", LineKind::Other},
        {"field missing", "00:00:08 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"field too many",
         "00:00:08 | 1 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"hour 24", "24:00:00 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"output 2", "00:00:09 | 1 | 1 | 1 | 1 | 1 | 2 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"letters", "00:00:09 | 1 | 1x | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"two points",
         "00:00:09 | 1,2,3 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"time cut", "00:00 | 1 | 1 | 1 | 1 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 1 | 1 | 1 | 1 | 1",
         LineKind::Other},
        {"truncated row", writerRow({10, "1", "5"}).substr(0, 70), LineKind::Other},
        {"binary", std::string("\x00\x01\xff|\x7f", 5), LineKind::Other},
    };
    return c;
}

TEST(DetailLine, ClassifiesEveryFormTheWriterAndAnEditorLeave) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.name);
        RowFields row;
        // Stops the test at the first wrong kind, since the fields checked below have no meaning
        // unless the line was taken as intended.
        ASSERT_EQ(classifyLine(c.line, row), c.kind) << c.line;
        // For other kinds row isn't looked at, so nothing is assumed about what the call left in
        // it.
        if (c.kind != LineKind::Row) continue;
        EXPECT_EQ(row.second, c.second);
        if (!c.channel1.empty()) {
            EXPECT_EQ(row.numbers[0], c.channel1);
        }
        EXPECT_DOUBLE_EQ(readFieldValue(row.numbers[0]).value, c.value);
    }
}

TEST(DetailLine, ReadsOutputsAndFormulasInTheirPlaces) {
    setDecimalSeparator(',');
    RowFields row;
    ASSERT_EQ(classifyLine("  00.00.06|1|2 |  3| 4 | 5 |0|1|0|0|0|1|6|7|8|9|10  ", row),
              LineKind::Row);
    // The first output is the lowest bit: the fields 0 1 0 0 0 1 set bits 1 and 5.
    EXPECT_EQ(row.outputs, 0b100010);
    // The numbers hold the channels and then the formulas, without the six outputs between them,
    // so the values 1 to 10 stand at indexes 0 to 9.
    for (int k = 0; k < kHistoryValues; ++k)
        EXPECT_EQ(readFieldValue(row.numbers[static_cast<std::size_t>(k)]).value, k + 1);
}

TEST(DetailLine, KeepsTheDigitsOfAFieldExactly) {
    const FieldValue v = readFieldValue("-003,1400");
    EXPECT_EQ(v.kind, FieldValue::Kind::Plain);
    // The value is kept as an integer and a count of decimals: -31400 with 4 is -3.1400. The
    // trailing zeros survive that way, while the leading ones are dropped.
    EXPECT_EQ(v.mantissa, -31400);
    EXPECT_EQ(v.decimals, 4);
    EXPECT_EQ(readFieldValue("NAN").kind, FieldValue::Kind::Missing);
    // An infinity reads as not a number, so it can't enter a calculation as a huge value.
    EXPECT_TRUE(std::isnan(readFieldValue("-INF").value));
    // Its 21 digits don't fit a 64-bit integer, so the field gets a kind of its own instead of an
    // overflowed mantissa.
    EXPECT_EQ(readFieldValue("12345678901234567890,5").kind, FieldValue::Kind::Wide);
}

}  // namespace
}  // namespace zeadc::test
