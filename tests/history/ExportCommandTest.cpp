/*
 * Runs the command-line export as a function, with its arguments as a list and its two output
 * streams caught in strings. The fixture writes a day file with one run of three rows, and each
 * test checks the exit status together with what went to each stream. Status 0 is success, even
 * with unreadable lines, 2 means wrong arguments and 1 a file that can't be read or written.
 */
#include "history/ExportCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "history/HistoryFiles.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {
namespace {

// The streams are kept apart so that a test can show that messages don't get mixed into the
// exported data.
struct Outcome {
    int status;
    std::string out, err;
};

class ExportCommandTest : public ::testing::Test {
  protected:
    ExportCommandTest() {
        // Needed before writerRow, and the day file must exist before a test passes its name to
        // the command.
        setDecimalSeparator(',');
        std::ofstream(kDayName, std::ios::binary)
            << dayFile({{writerRow({3600, "1", "5"}), writerRow({3601, "2", "5"}),
                         writerRow({7200, "3", "5"})}});
    }
    Outcome run(std::vector<std::string> args) {
        Outcome r;
        r.status = runExportCommand(
            args, [&](std::string_view b) { r.out += b; }, [&](std::string_view b) { r.err += b; });
        return r;
    }
    // Counts line ends, so a last line without one would not be counted.
    static std::size_t lines(const std::string& s) {
        return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    }
    TempWorkDir dir;
};

TEST_F(ExportCommandTest, ExportsToStandardOutputAsASpreadsheetWouldHaveIt) {
    const Outcome r = run({"--export-csv", kDayName});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The byte order mark shows that the Excel form is used when no preset is given.
    EXPECT_EQ(r.out.substr(0, 3), "\xEF\xBB\xBF");
    // The header and three rows.
    EXPECT_EQ(lines(r.out), 4u);
    EXPECT_NE(r.out.find("2008-03-15T01:00:01.000+03:00;1;2,0000;"), std::string::npos);
}

TEST_F(ExportCommandTest, TakesThePresetTheRangeAndTheOutput) {
    // The row at 02:00:00 is expected in the output, so --to includes the second it names,
    // although the range of the export itself leaves out its end. The row at 01:00:00 lies before
    // --from.
    const Outcome r = run({"--export-csv", kDayName, "--preset", "analysis", "--from", "01:00:01",
                           "--to", "02:00:00", "-o", "out.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const std::string csv = readWholeFile("out.csv");
    EXPECT_EQ(lines(csv), 3u);
    // Five Cyrillic letters are ten bytes in UTF-8. The text starts with them, so this form has no
    // byte order mark.
    EXPECT_EQ(csv.substr(0, 10), "Время");
    EXPECT_NE(csv.find("2008-03-15T01:00:01.000+03:00,1,2.0000,"), std::string::npos);
    EXPECT_NE(csv.find("2008-03-15T02:00:00.000+03:00,1,3.0000,"), std::string::npos);
}

TEST_F(ExportCommandTest, SaysWhatIsWrongAndEndsWithItsStatus) {
    // Serves two cases: a source that can't be read and an output that can't be written.
    std::filesystem::create_directory("folder");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Hours need two digits, and 24:00:00 is refused as a time. Writing over the source is refused
    // even when its path is spelled differently, here with "./" in front.
    const std::vector<Case> cases = {
        {{"--export-csv"}, 2, "zeadc: после «--export-csv» нужно значение"},
        {{"--preset", "excel"}, 2, "zeadc: не указан файл детализации"},
        {{"--export-csv", kDayName, "--preset", "libre"},
         2,
         "zeadc: неизвестная предустановка «libre»: возможны excel и analysis."},
        {{"--export-csv", kDayName, "--from", "1:00:00"},
         2,
         "zeadc: неверное время «1:00:00» после «--from»: нужно чч:мм:сс."},
        {{"--export-csv", kDayName, "--to", "24:00:00"}, 2, "zeadc: неверное время «24:00:00»"},
        {{"--export-csv", kDayName, "--from", "02:00:00", "--to", "01:00:00"},
         2,
         "zeadc: начало --from позже конца --to."},
        {{"--export-csv", kDayName, "--bogus"}, 2, "zeadc: неизвестный параметр «--bogus»"},
        {{"--export-csv", kDayName, "-o", "./" + kDayName},
         2,
         "zeadc: выход «./" + kDayName + "» — сам файл детализации"},
        {{"--export-csv", "missing.txt"}, 1, "zeadc: Не удаётся открыть файл"},
        {{"--export-csv", "folder"}, 1, "zeadc: Ошибка чтения файла"},
        {{"--export-csv", kDayName, "-o", "folder"}, 1, "zeadc: Не удаётся записать файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        // Tests for a prefix, as the message may go on with details after the expected text.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        // One line for each failure, with nothing on the standard output that could be taken for a
        // partial export.
        EXPECT_EQ(lines(r.err), 1u);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readWholeFile(kDayName).substr(0, 1), " ");  // the day file as it was
}

TEST_F(ExportCommandTest, CountsTheLinesItCouldNotRead) {
    // Appended below the oldest row. Such lines are counted and reported, but the export still
    // succeeds.
    std::ofstream(kDayName, std::ios::binary | std::ios::app) << "мусор\r\nещё\r\n";
    const Outcome r = run({"--export-csv", kDayName});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "zeadc: 2 строки не прочитаны.\n");
    // The wording follows the Russian plural rules: 1 and 22 go by their last digit, while 11
    // takes the form of 105 and not that of 1.
    EXPECT_EQ(unreadLines(1), "1 строка не прочитана");
    EXPECT_EQ(unreadLines(11), "11 строк не прочитано");
    EXPECT_EQ(unreadLines(22), "22 строки не прочитаны");
    EXPECT_EQ(unreadLines(105), "105 строк не прочитано");
}

}  // namespace
}  // namespace zeadc::test
