/*
 * Checks the CSV export of one recorded day against expected texts given in full. The fixture
 * writes a small day file into a temporary folder; the tests export it through exportCsv, whose
 * pieces are joined into one string, or through exportCsvToFile, and compare the result. The rows
 * are chosen so that one file covers a second shared by several rows, a negative value, a missing
 * formula, switched outputs and a second run. The decimal separator has to be set before the rows
 * are built, as their texts carry it.
 */
#include "history/CsvExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "history/HistoryFiles.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {
namespace {

// The rest of the options keep their defaults, so a test changes just what it is about.
CsvOptions preset(CsvPreset p) {
    CsvOptions o;
    o.preset = p;
    return o;
}

class CsvExportTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the temporary folder exists by the time the
    // day file is written.
    CsvExportTest() {
        setDecimalSeparator(',');
        // Two runs; three rows in one second; a negative value, a formula NAN, outputs on.
        std::string nan = writerRow({36010, "2", "10", 0b000011});
        // The value 2 at full scale 10 is written as "02,000" in each of the ten number fields.
        // Searching from the right hits the last one, Фун5, and leaves the other nine as numbers.
        nan.replace(nan.rfind("02,000"), 6, "NAN");
        const std::string bytes =
            dayFile({{writerRow({36000, "1,25", "5"}), writerRow({36010, "-0,5", "10"}), nan,
                      writerRow({36010, "123,456", "100", 0b100000})},
                     {writerRow({43199, "7", "5"})}});
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before a test reads them. Binary mode keeps the line ends as dayFile made them.
        std::ofstream(kDayName, std::ios::binary) << bytes;
    }
    // The export hands over its text in pieces; joining them makes the comparison independent of
    // where they are split.
    std::string exported(CsvOptions options) {
        std::string out;
        exportCsv(kDayName, options, [&](std::string_view b) { out += b; });
        return out;
    }
    TempWorkDir dir;
};

// The Excel form has a byte order mark, semicolons, decimal commas and CRLF. The three rows of
// 10:00:10 are spread evenly over their second, at 0, 333 and 666 ms. Padding zeros of the day
// file are dropped, so "02,000" becomes 2,000, and the NAN of Фун5 becomes an empty last field.
const char* kExcel =
    "\xEF\xBB\xBF"
    "Время;Запуск;Кан1;Кан2;Кан3;Кан4;Кан5;В1;В2;В3;В4;В5;В6;Фун1;Фун2;Фун3;Фун4;Фун5\r\n"
    "2008-03-15T10:00:00.000+03:00;1;1,2500;1,2500;1,2500;1,2500;1,2500;0;0;0;0;0;0;"
    "1,2500;1,2500;1,2500;1,2500;1,2500\r\n"
    "2008-03-15T10:00:10.000+03:00;1;-0,500;-0,500;-0,500;-0,500;-0,500;0;0;0;0;0;0;"
    "-0,500;-0,500;-0,500;-0,500;-0,500\r\n"
    "2008-03-15T10:00:10.333+03:00;1;2,000;2,000;2,000;2,000;2,000;1;1;0;0;0;0;"
    "2,000;2,000;2,000;2,000;\r\n"
    "2008-03-15T10:00:10.666+03:00;1;123,46;123,46;123,46;123,46;123,46;0;0;0;0;0;1;"
    "123,46;123,46;123,46;123,46;123,46\r\n"
    "2008-03-15T11:59:59.000+03:00;2;7,0000;7,0000;7,0000;7,0000;7,0000;0;0;0;0;0;0;"
    "7,0000;7,0000;7,0000;7,0000;7,0000\r\n";

// The same rows with no byte order mark, commas between fields, decimal points and bare LF. Both
// forms keep the decimals of the source field, such as four in 1.2500 and two in 123.46.
const char* kAnalysis =
    "Время,Запуск,Кан1,Кан2,Кан3,Кан4,Кан5,В1,В2,В3,В4,В5,В6,Фун1,Фун2,Фун3,Фун4,Фун5\n"
    "2008-03-15T10:00:00.000+03:00,1,1.2500,1.2500,1.2500,1.2500,1.2500,0,0,0,0,0,0,"
    "1.2500,1.2500,1.2500,1.2500,1.2500\n"
    "2008-03-15T10:00:10.000+03:00,1,-0.500,-0.500,-0.500,-0.500,-0.500,0,0,0,0,0,0,"
    "-0.500,-0.500,-0.500,-0.500,-0.500\n"
    "2008-03-15T10:00:10.333+03:00,1,2.000,2.000,2.000,2.000,2.000,1,1,0,0,0,0,"
    "2.000,2.000,2.000,2.000,\n"
    "2008-03-15T10:00:10.666+03:00,1,123.46,123.46,123.46,123.46,123.46,0,0,0,0,0,1,"
    "123.46,123.46,123.46,123.46,123.46\n"
    "2008-03-15T11:59:59.000+03:00,2,7.0000,7.0000,7.0000,7.0000,7.0000,0,0,0,0,0,0,"
    "7.0000,7.0000,7.0000,7.0000,7.0000\n";

TEST_F(CsvExportTest, ThePresetsByteForByte) {
    EXPECT_EQ(exported(preset(CsvPreset::Excel)), kExcel);
    EXPECT_EQ(exported(preset(CsvPreset::Analysis)), kAnalysis);
}

TEST_F(CsvExportTest, TheFileIsWrittenWhole) {
    const CsvReport r = exportCsvToFile(kDayName, preset(CsvPreset::Analysis), "out.csv");
    // Five is the number of data rows; the header line is not counted.
    EXPECT_EQ(r.written, 5u);
    EXPECT_EQ(readWholeFile("out.csv"), kAnalysis);
}

// The lines of the analysis export after its header, by their times.
std::vector<std::string> timesIn(const std::string& csv) {
    std::vector<std::string> out;
    std::istringstream in(csv);
    std::string line;
    // Drops the header. Of each later line, 12 characters are kept after the 11 of "2008-03-15T",
    // giving for example "10:00:10.333".
    std::getline(in, line);
    while (std::getline(in, line)) out.push_back(line.substr(11, 12));
    return out;
}

TEST_F(CsvExportTest, RangesTakeTheirFirstMomentAndLeaveTheirLast) {
    struct Case {
        double from, to;
        std::vector<std::string> times;
    };
    // Bounds are seconds of the day, compared with the spread times: 36010.2 to 36010.5 takes just
    // the row at 36010.333. That row keeps its .333 though its neighbours fall outside the range.
    // A range ending at 36000 leaves out the row at 36000.
    const std::vector<Case> cases = {
        {36000, 36010, {"10:00:00.000"}},
        {36010, 36011, {"10:00:10.000", "10:00:10.333", "10:00:10.666"}},
        {36010.2, 36010.5, {"10:00:10.333"}},
        {36010.5, 43199, {"10:00:10.666"}},
        {43199, 43200, {"11:59:59.000"}},
        {0, 36000, {}},
        {50000, 60000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        CsvOptions o = preset(CsvPreset::Analysis);
        o.range = {c.from, c.to};
        EXPECT_EQ(timesIn(exported(o)), c.times);
    }
}

TEST_F(CsvExportTest, TheOffsetFollowsTheZoneOfTheDay) {
    // 3723 seconds are 1 h 2 min 3 s, and the milliseconds are padded to three digits. The offset
    // depends on the date: +04:00 here, +03:00 for the winter day below.
    DateTime summer{2008, 7, 1};
    EXPECT_EQ(isoTime(summer, 3723, 5), "2008-07-01T01:02:03.005+04:00");
    DateTime winter{2016, 1, 1};
    EXPECT_EQ(isoTime(winter, 86399, 999), "2016-01-01T23:59:59.999+03:00");
}

TEST_F(CsvExportTest, AFileWithoutADateIsRefused) {
    // Neither the name nor the content gives a date, and without one the rows' times of day can't
    // become full timestamps.
    std::ofstream("plain.txt") << "nothing\r\n";
    EXPECT_THROW(exportCsv("plain.txt", {}, [](std::string_view) {}), AppError);
}

}  // namespace
}  // namespace zeadc::test
