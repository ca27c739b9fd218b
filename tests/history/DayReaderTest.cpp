/*
 * Checks that a day's detail file is read back as rows with their seconds and run numbers,
 * whatever state the file is in. The file has its newest row on top, and readDay works from the
 * end towards the header, so rows arrive oldest first and runs are numbered from the bottom. The
 * tests cover damaged and hand-edited files, files that change during reading, progress and
 * cancelling, and reading a part again by its byte offsets. A second fixture adds the journal
 * generations, whose rows continue those of the file.
 */
#include "history/DayReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "detail_log/DetailJournal.h"
#include "history/HistoryFiles.h"
#include "platform/Errors.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {
namespace {

// What is kept of a row for comparison. The defaulted equality lets whole vectors of rows be
// compared at once.
struct Seen {
    int second;
    int run;
    bool journal;
    bool operator==(const Seen&) const = default;
};

struct Read {
    std::vector<Seen> rows;
    DayReadReport report;
};

// A row's fields are reached through a pointer, so the second is copied out inside the callback
// and nothing here relies on that pointer afterwards.
Read readFile(const std::string& path, DayReadOptions options = {}) {
    Read r;
    r.report = readDay(path, options, [&](const DayRow& row) {
        r.rows.push_back({row.fields->second, row.run, row.fromJournal});
    });
    return r;
}

// Replaces what the file held, so a test can use one name again and again. Binary mode keeps CR,
// LF and zero bytes exactly as given.
void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class DayReaderTest : public ::testing::Test {
  protected:
    // Set before rows are built, because the numbers in them are written with this separator.
    DayReaderTest() { setDecimalSeparator(','); }
    std::string row(int second) { return writerRow({second}); }
    TempWorkDir dir;
};

// The lines the writer puts above the rows, each closed by CRLF. Tests also use its size to tell
// the header's bytes from those of the rows.
std::string header() {
    std::string out;
    for (const std::string& l : detailHeaderOnDisk(at(2008, 3, 15))) out += l + "\r\n";
    return out;
}

TEST_F(DayReaderTest, ReadsEveryFileFormOldestRowFirstWithItsRun) {
    const std::string sep = separatorLine() + "\r\n";
    // The bytes are given as they stand in the file, newest on top, while the expected rows are
    // oldest first. unread counts lines that are neither rows, separators, blanks nor part of the
    // header.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Seen> rows;
        std::uint64_t unread = 0;
    };
    // Run numbers come from separators that have readable rows on both sides. In "no line end
    // after the last line" the bottom row, second 1, is run 1 and second 2 above the separator is
    // run 2. In "truncated last row" the cut bottom line is counted as unread and starts no run,
    // so second 2 becomes run 1. Separators next to each other don't raise the number either.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"header only", header(), {}},
        {"new file", header() + sep, {}},
        {"two runs, the last closed",
         dayFile({{row(1), row(2)}, {row(5)}}),
         {{1, 1, false}, {2, 1, false}, {5, 2, false}}},
        {"a run still open",
         dayFile({{row(1)}, {row(5), row(6)}}, true),
         {{1, 1, false}, {5, 2, false}, {6, 2, false}}},
        {"first row under a bare header", header() + row(9) + "\r\n", {{9, 1, false}}},
        {"adjacent separators make no run",
         header() + sep + sep + row(3) + "\r\n" + sep + sep,
         {{3, 1, false}}},
        {"LF and CR line ends",
         header() + sep + row(4) + "\n" + row(3) + "\r" + sep,
         {{3, 1, false}, {4, 1, false}}},
        {"no line end after the last line",
         header() + row(2) + "\r\n" + sep + row(1),
         {{1, 1, false}, {2, 2, false}}},
        {"truncated last row",
         header() + row(2) + "\r\n" + sep + row(1).substr(0, 40),
         {{2, 1, false}},
         1},
        {"edited lines counted, blank ones not",
         header() + sep + row(3) + "\r\nпроверка\r\n\r\n   \r\n" + row(2) + "\r\n" + sep,
         {{2, 1, false}, {3, 1, false}},
         1},
        {"header edited by hand",
         "abc\r\n\r\n15.03.08 x\r\n\r\nВремя\r\n~~|~~\r\n" + sep + row(7) + "\r\n" + sep,
         {{7, 1, false}}},
        {"a header line lost",
         header().substr(header().find('\n') + 1) + row(8) + "\r\n" + sep,
         {{8, 1, false}}},
        {"binary",
         std::string("\x00\x01\x02\r\n\xff\xfe\r\n", 8) + header() + sep +
             std::string(300, '\x00') + "\r\n" + row(1) + "\r\n" + sep,
         {{1, 1, false}},
         4},
        {"a line longer than any row",
         header() + sep + std::string(200000, 'x') + "\r\n" + row(1) + "\r\n" + sep,
         {{1, 1, false}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(kDayName, c.bytes);
        // A piece of 1 MiB holds any of these files whole, while 7 bytes split rows, separators
        // and CRLF pairs between pieces. The result must be the same for both.
        for (std::size_t piece : {std::size_t{1} << 20, std::size_t{7}}) {
            DayReadOptions options;
            options.pieceBytes = piece;
            const Read r = readFile(kDayName, options);
            EXPECT_EQ(r.rows, c.rows);
            EXPECT_EQ(r.report.unread, c.unread);
            // The whole file counts here, header included, unlike the total given to the progress
            // callback.
            EXPECT_EQ(r.report.bytes, c.bytes.size());
            EXPECT_FALSE(r.report.changed);
        }
    }
}

TEST_F(DayReaderTest, FindsTheDayByNameElseByHeader) {
    // This name has no date in it, so the day has to come from the header.
    put("other.txt", dayFile({{row(1)}}));
    const auto day = dayOfDetailFile("other.txt");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->day, 15);
    EXPECT_EQ(day->month, 3);
    EXPECT_EQ(day->year, 2008);
    // The file is empty, so the name alone must give the day; it is written month first, 12.31.09
    // being 31 December.
    put("Детализация_12.31.09.txt", "");
    EXPECT_EQ(dayOfDetailFile("Детализация_12.31.09.txt")->month, 12);
    // With a date in neither place the result is empty, not an exception.
    put("bare.txt", "hello");
    EXPECT_FALSE(dayOfDetailFile("bare.txt"));
}

TEST_F(DayReaderTest, AMissingFileOrAFolderIsAnError) {
    EXPECT_THROW(readFile("missing.txt"), FileError);
    // A folder must end in the same error as a missing file, not be taken for an empty day.
    std::filesystem::create_directory("folder");
    EXPECT_THROW(readFile("folder"), FileError);
}

TEST_F(DayReaderTest, ProgressCountsUpToTheSizeAndCancels) {
    std::vector<std::vector<std::string>> runs(1);
    // 2000 rows make the file many times longer than a piece of 4096 bytes, so progress is called
    // repeatedly.
    for (int s = 0; s < 2000; ++s) runs[0].push_back(row(s));
    put(kDayName, dayFile(runs));
    std::vector<std::uint64_t> done;
    DayReadOptions options;
    options.pieceBytes = 4096;
    options.progress = [&](std::uint64_t d, std::uint64_t total) {
        done.push_back(d);
        // The total covers what lies below the header. The last call has to reach it exactly, or a
        // progress bar would stop short of its end.
        EXPECT_EQ(total, std::filesystem::file_size(kDayName) - header().size());
        return true;
    };
    const Read all = readFile(kDayName, options);
    EXPECT_EQ(all.rows.size(), 2000u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), std::filesystem::file_size(kDayName) - header().size());

    int calls = 0;
    // Returns true twice and false on the third call, which asks the reader to stop.
    options.progress = [&](std::uint64_t, std::uint64_t) { return ++calls < 3; };
    // A cancelled read still returns normally: the rows delivered so far stay, and the report says
    // that it was cut short.
    const Read cut = readFile(kDayName, options);
    EXPECT_TRUE(cut.report.cancelled);
    EXPECT_LT(cut.rows.size(), 2000u);
    // The oldest rows come first, as far as it went.
    ASSERT_FALSE(cut.rows.empty());
    EXPECT_EQ(cut.rows.front().second, 0);
}

TEST_F(DayReaderTest, AFileReplacedWhileReadIsReadAsItWasAndTheChangeSaid) {
    std::vector<std::vector<std::string>> runs(1);
    for (int s = 0; s < 500; ++s) runs[0].push_back(row(s));
    put(kDayName, dayFile(runs));
    DayReadOptions options;
    options.pieceBytes = 4096;
    bool replaced = false;
    options.progress = [&](std::uint64_t, std::uint64_t) {
        // Puts a new file under the same name at the first progress call. The reader goes on with
        // the file it has opened, so the 500 old rows still arrive and the single new one does
        // not; the report notes the change.
        if (!replaced) writeFileAtomic(kDayName, dayFile({{row(1)}}));
        replaced = true;
        return true;
    };
    const Read r = readFile(kDayName, options);
    EXPECT_EQ(r.rows.size(), 500u);
    EXPECT_EQ(r.report.unread, 0u);
    EXPECT_TRUE(r.report.changed);
}

// Unlike a replacement, these changes touch the very file being read.
TEST_F(DayReaderTest, AFileThatGrowsOrIsCutInPlaceWhileReadKeepsWhatReads) {
    std::vector<std::vector<std::string>> runs(1);
    for (int s = 0; s < 500; ++s) runs[0].push_back(row(s));
    const std::string bytes = dayFile(runs);
    for (bool grow : {true, false}) {
        SCOPED_TRACE(grow ? "grows" : "cut");
        // Restores the full file, as the previous round has changed it.
        put(kDayName, bytes);
        DayReadOptions options;
        options.pieceBytes = 4096;
        int calls = 0;
        options.progress = [&](std::uint64_t, std::uint64_t) {
            // Waits for the second call, so that at least one piece has been read before the file
            // changes under the reader.
            if (++calls == 2) {
                if (grow)
                    std::ofstream(kDayName, std::ios::binary | std::ios::app) << row(999) << "\r\n";
                else
                    std::filesystem::resize_file(kDayName, bytes.size() / 2);
            }
            return true;
        };
        const Read r = readFile(kDayName, options);
        // Both ways must be reported, even when each of the original rows was read, so the caller
        // knows the result may be out of date.
        EXPECT_TRUE(r.report.changed);
        if (grow) {
            EXPECT_EQ(r.rows.size(), 500u);  // as it stood when opened
        } else {
            // Cutting to half removes the lower end of the file, where the oldest rows are. Those
            // read before the cut have been delivered already; some of the others are lost.
            EXPECT_LT(r.rows.size(), 500u);
            ASSERT_FALSE(r.rows.empty());
            EXPECT_EQ(r.rows.front().second, 0);  // read from the end: the oldest first
        }
    }
}

TEST_F(DayReaderTest, EachRowSaysWhereItsLineIsAndAPartIsReadAgainByThat) {
    const std::string bytes = dayFile({{row(1), row(2), row(3)}, {row(7), row(8)}});
    put(kDayName, bytes);
    std::vector<DayRow> rows;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places;
    // start and end are byte offsets in the file, with end just past the line's CRLF, as the
    // comparison with the source bytes shows.
    readDay(kDayName, {}, [&](const DayRow& r) { places.emplace_back(r.start, r.end); });
    ASSERT_EQ(places.size(), 5u);
    const int seconds[] = {1, 2, 3, 7, 8};
    for (std::size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(bytes.substr(places[i].first, places[i].second - places[i].first),
                  row(seconds[i]) + "\r\n");
    // Rows 2, 3 (run 1) and 7 (run 2): the part from row 7's line to row 2's end.
    DayReadOptions o;
    // The file's order is 8, 7, separator, 3, 2, 1, so the part begins at the later row 7 and ends
    // after the earlier row 2. The last value is the run of the part's oldest row; the separator
    // inside then makes second 7 run 2.
    o.part = DayPart{places[3].first, places[1].second, 1};
    const Read part = readFile(kDayName, o);
    EXPECT_EQ(part.rows, (std::vector<Seen>{{2, 1, false}, {3, 1, false}, {7, 2, false}}));
    EXPECT_EQ(part.report.unread, 0u);
    // A part of run 2 alone keeps its number.
    o.part = DayPart{places[4].first, places[3].second, 2};
    // Rows 7 and 8 have no separator between them, so without the number given in the part they
    // would count as run 1.
    EXPECT_EQ(readFile(kDayName, o).rows, (std::vector<Seen>{{7, 2, false}, {8, 2, false}}));
}

// Adds the journal to the day file: records of rows not yet merged into it, kept in files numbered
// by generation.
class TodayTest : public DayReaderTest {
  protected:
    // Writes one generation; its records follow each other oldest first, the reverse of the day
    // file.
    void journal(std::uint64_t gen, const std::vector<std::string>& records) {
        std::string bytes;
        for (const std::string& r : records) bytes += r;
        put(journalName(kDayName, gen), bytes);
    }
    static std::string rowRecord(const std::string& line) {
        DetailChange c;
        c.kind = DetailChange::Kind::Row;
        c.line = line;
        return journalRecord(c);
    }
    // Ends the open run, so that the next row starts a new one.
    static std::string closeRecord() {
        DetailChange c;
        c.kind = DetailChange::Kind::CloseBlock;
        return journalRecord(c);
    }
    Read today() {
        DayReadOptions options;
        // The journal is read only on request; the plain readFile leaves it out.
        options.withJournal = true;
        return readFile(kDayName, options);
    }
};

TEST_F(TodayTest, RowsOfTheJournalFollowTheFilesInTheirRuns) {
    // The last run is left open, so second 6 of the journal continues run 2. The close record
    // after it makes second 9 of the next generation the start of run 3.
    put(kDayName, dayFile({{row(1)}, {row(5)}}, true));
    journal(1, {rowRecord(row(6)), closeRecord()});
    journal(2, {rowRecord(row(9)), "00000000 R torn\n"});
    const Read r = today();
    EXPECT_EQ(r.rows,
              (std::vector<Seen>{{1, 1, false}, {5, 2, false}, {6, 2, true}, {9, 3, true}}));
    // The torn record is not counted and doesn't spoil the row before it.
    EXPECT_EQ(r.report.journalRows, 2u);
    // Without the journal: the file alone.
    EXPECT_EQ(readFile(kDayName).rows.size(), 2u);
}

TEST_F(TodayTest, RecordsTheFileHoldsAlreadyAreNotTakenTwice) {
    put(kDayName, dayFile({{row(1), row(2)}}, true));
    // Taken after the file is written, since the identity must be that of the very file the merge
    // record names.
    const FileIdentity id = *fileIdentity(kDayName);
    // The merge record says that the records before it are already in the file with this identity.
    // Seconds 1 and 2 therefore come from the file alone, and only second 3 is added from the
    // journal.
    journal(3, {rowRecord(row(1)), rowRecord(row(2)), journalMergedRecord(id), rowRecord(row(3))});
    EXPECT_EQ(today().rows, (std::vector<Seen>{{1, 1, false}, {2, 1, false}, {3, 1, true}}));
}

TEST_F(TodayTest, AJournalWithoutItsDayFileStillShowsItsRows) {
    // With the journal asked for, a missing day file is not an error: the rows start at run 1 as
    // if the file were empty.
    journal(1, {rowRecord(row(4))});
    EXPECT_EQ(today().rows, (std::vector<Seen>{{4, 1, true}}));
}

}  // namespace
}  // namespace zeadc::test
