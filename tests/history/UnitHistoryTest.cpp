/*
 * Plays the front end to a history form over a temporary working folder. A test writes day files,
 * and journals where it needs them, under plain relative names, opens a day by name, waits for the
 * background job and then polls, since the form takes in the job's result only in poll(). What
 * came of it is read from the rows, the span shown in seconds since midnight, the status line, the
 * event marks and the harness's recorded reports and dialogs. The harness clock decides which file
 * counts as today's, so tests about past days move it before opening.
 */
#include "history/UnitHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "detail_log/DetailJournal.h"
#include "history/HistoryFiles.h"
#include "journal/EventJournal.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {
namespace {

// The form is built from h.ctx, so the harness has to be declared before it, and the folder before
// both, so that it is removed last.
class UnitHistoryTest : public ::testing::Test {
  protected:
    // The expected texts are written with a decimal comma, and noon on 15 March 2008 makes
    // kDayName today's file until a test moves the clock.
    UnitHistoryTest() {
        setDecimalSeparator(',');
        h.clock.set(at(2008, 3, 15, 12));
    }
    // Binary mode keeps the CR LF ends and Windows-1251 bytes as given. The stream is a temporary,
    // so the file is closed before the next statement opens it.
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // Reads and takes in what was read, as the front end's polls do.
    void settle() {
        // The wait must come first: a poll made while the job still ran would find nothing to take
        // in.
        form.waitForJob();
        form.poll();
    }
    // A day of one row shown, then a day of 20000 rows chosen and being read.
    void showADayThenChooseALargerOne() {
        // One run with a row for each second from 0 to 19999, large enough that its reading is
        // likely still going when the test acts.
        std::vector<std::vector<std::string>> runs(1);
        for (int s = 0; s < 20000; ++s) runs[0].push_back(writerRow({s}));
        put("Детализация_03.14.08.txt", dayFile(runs));
        put(kDayName, dayFile({{writerRow({10})}}));
        form.openFile(kDayName);
        settle();
        // Returns without settling on purpose: the callers need the second reading still pending.
        form.openFile("Детализация_03.14.08.txt");
    }
    // Wraps a row as the record a day file's own journal holds before the row reaches the file.
    static std::string rowRecord(const std::string& line) {
        DetailChange c;
        c.kind = DetailChange::Kind::Row;
        c.line = line;
        return journalRecord(c);
    }
    TempWorkDir dir;
    WindowHarness h;
    TFormHistory form{h.ctx};
};

// Names are month.day.year, so 01.02.09 is 2 January 2009 and comes first. Of the five files put,
// the text file and the row journal must not be listed.
TEST_F(UnitHistoryTest, ListsTheDayFilesNewestDayFirstWithTheirSizes) {
    // 1536 bytes are 1.5 KB and round up to 2; the third file's 3345728 bytes are 3.19 MB, shown
    // as 3,2.
    put("Детализация_03.15.08.txt", std::string(1536, 'x'));
    put("Детализация_12.31.07.txt", std::string(10, 'x'));
    put("Детализация_01.02.09.txt", std::string(3 * 1024 * 1024 + 200000, 'x'));
    put("notes.txt", "");
    put(".Детализация_03.15.08.txt.journal.1", "");
    h.declareAll();
    const CommandDeclaration& c = h.declared.commands().at(0);
    EXPECT_EQ(c.menu, "Измерения");
    EXPECT_EQ(c.menuItem, "История");
    EXPECT_EQ(c.glyph, "History");
    EXPECT_FALSE(c.toolHint.empty());
    // Goes through the handler declared for the menu, so the declaration, the showing of the form
    // and the filling of the list are checked together.
    h.declared.handler("HistoryClick")();
    EXPECT_TRUE(form.visible());
    ASSERT_EQ(form.files().size(), 3u);
    EXPECT_EQ(form.files()[0].label, "02.01.2009   3,2 МБ");
    EXPECT_EQ(form.files()[1].label, "15.03.2008   2 КБ");
    EXPECT_EQ(form.files()[2].label, "31.12.2007   10 байт");
    // The gigabyte step is asked of the function itself, which spares writing a file of 5 GB.
    EXPECT_EQ(sizeText(5ull << 30), "5,0 ГБ");
}

TEST_F(UnitHistoryTest, ShowsTheDayReadWithZoomPanAndCursor) {
    // Two runs of three rows and one, then a line that is no row: it must be counted as unread
    // without spoiling the rest.
    put(kDayName, dayFile({{writerRow({3600, "1"}), writerRow({3600, "2"}), writerRow({3700, "3"})},
                           {writerRow({7200, "-1,5", "5", 0b1})}}) +
                      "правка\r\n");
    form.openFile(kDayName);
    settle();
    ASSERT_EQ(form.rows().size(), 4u);
    EXPECT_EQ(form.status(), "4 строки, запусков: 2; 1 строка не прочитана.");
    // The whole day: the rows with a little room either side.
    EXPECT_LT(form.from(), 3600);
    EXPECT_GT(form.to(), 7200);
    // The rows span 3600 seconds, so the room added on both sides together stays under 400.
    EXPECT_LT(form.to() - form.from(), 4000);

    // Rows sharing a second are spread evenly over it: the two at 3600 stand at 3600.0 and 3600.5.
    // The nearest to 3600.4 is therefore the second one, with value 2.
    const auto r = form.readoutAt(3600.4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->time, "01:00:00,500");
    EXPECT_EQ(r->run, 1);
    EXPECT_EQ(r->values[0], "2,0000");
    // Beyond the last row the readout stays with that row, the one at 7200, whose only output
    // switched on is bit 0.
    EXPECT_EQ(form.readoutAt(8000)->values[4], "-1,5000");
    EXPECT_TRUE(form.readoutAt(8000)->outputs[0]);

    form.setSpan(3000, 4000);
    // Halves the 1000 seconds shown around 3500, which was the middle and stays it: 3250 to 3750.
    form.zoom(0.5, 3500);
    EXPECT_DOUBLE_EQ(form.from(), 3250);
    EXPECT_DOUBLE_EQ(form.to(), 3750);
    // Panning past midnight stops at 0 and keeps the width of 500 seconds instead of cutting it.
    form.pan(-10000);
    EXPECT_DOUBLE_EQ(form.from(), 0);
    EXPECT_DOUBLE_EQ(form.to(), 500);
    // Both extremes are held: the span gets no narrower than kNarrowest and no wider than the
    // whole day.
    form.zoom(1e-9, 100);
    EXPECT_NEAR(form.to() - form.from(), TFormHistory::kNarrowest, 1e-9);
    form.zoom(1e9, 100);
    EXPECT_DOUBLE_EQ(form.from(), 0);
    EXPECT_DOUBLE_EQ(form.to(), TFormHistory::kDay);
}

TEST_F(UnitHistoryTest, TheChartShowsWhatIsSwitchedOnInTheChannelsColours) {
    h.state.ChannelColor[2] = rgb(10, 20, 30);
    form.showChannel(0, false);
    form.showOutputs(true);
    const ChartView v = form.chartView(500, 300, 12);
    EXPECT_FALSE(v.shown[0]);
    EXPECT_TRUE(v.shown[2]);
    // The colour is opaque alpha, then red, green and blue: 10, 20, 30 are 0A, 14, 1E.
    EXPECT_EQ(v.colours[2], 0xFF0A141Eu);
    // The five channels take indices 0 to 4, so 5 is the first formula; the outputs' switch comes
    // after all the values, at kHistoryValues.
    EXPECT_FALSE(v.shown[5]);  // formulas off
    EXPECT_TRUE(v.shown[kHistoryValues]);
    EXPECT_EQ(v.laneHeight, 12);
}

TEST_F(UnitHistoryTest, AFileThatCannotBeReadIsSaidAndTheDayShownStays) {
    put(kDayName, dayFile({{writerRow({10})}}));
    form.openFile(kDayName);
    settle();
    // No such file was written, so the reading fails; the failure must go to the reports once and
    // leave rows and path as they were.
    form.openFile("Детализация_01.01.08.txt");
    settle();
    ASSERT_EQ(h.reports.size(), 1u);
    EXPECT_NE(h.reports[0].find("Не удаётся открыть файл"), std::string::npos);
    EXPECT_EQ(form.rows().size(), 1u);
    EXPECT_EQ(form.openPath(), kDayName);  // the rows shown are named by their own file
}

TEST_F(UnitHistoryTest, TodayFollowsItsNewRowsTheJournalsIncluded) {
    // The last run is left without its closing separator, as in a file still being written, so
    // rows that arrive later can belong to it.
    put(kDayName, dayFile({{writerRow({3600}), writerRow({3601})}}, true));
    form.HistoryClick();  // followed while shown
    form.openFile(kDayName);
    settle();
    ASSERT_EQ(form.rows().size(), 2u);
    // The newest row, 3601, lies inside this span; that is what lets the view move along with new
    // rows.
    form.setSpan(3000, 3700);  // the newest part
    // These two rows exist only in the journal, not in the day file, and the status line must
    // count them apart.
    put(journalName(kDayName, 1), rowRecord(writerRow({3700})) + rowRecord(writerRow({3800})));
    // The form looks for changes only once in kFollowEvery polls, so fewer might start no reading.
    for (int i = 0; i < TFormHistory::kFollowEvery; ++i) form.poll();
    settle();
    ASSERT_EQ(form.rows().size(), 4u);
    EXPECT_EQ(form.rows().run(3), 1);
    EXPECT_TRUE(form.following());
    // The newest row went from 3601 to 3800, which is 199 seconds, and the span's end moves by the
    // same amount.
    EXPECT_DOUBLE_EQ(form.to(), 3700 + 199);  // moved on by what came
    EXPECT_NE(form.status().find("из них ещё не в файле: 2"), std::string::npos);

    // Nothing new: nothing read again.
    for (int i = 0; i < TFormHistory::kFollowEvery; ++i) form.poll();
    EXPECT_FALSE(form.busy());
}

TEST_F(UnitHistoryTest, ExportsTheDayOrTheSpanShown) {
    put(kDayName, dayFile({{writerRow({3600}), writerRow({3700}), writerRow({3800})}}));
    form.openFile(kDayName);
    settle();
    // Answers for the two exports below, used in this order.
    h.pictures.dialogs.saveAnswers = {std::string("all.csv"), std::string("span.csv")};
    form.exportCsv(CsvPreset::Analysis, false);
    // An export runs as a job too, so its file and status are there only after settling.
    settle();
    EXPECT_EQ(h.pictures.dialogs.saveDefaults.back(), "Детализация_03.15.08.csv");
    EXPECT_EQ(h.pictures.dialogs.saveFilters.back(), "CSV (*.csv)|*.csv");
    EXPECT_EQ(h.pictures.dialogs.saveTitles.back(), "Выгрузка в CSV");
    // A rfind from position 0 that gives 0 means the status begins with this text; what follows it
    // is left open.
    EXPECT_EQ(form.status().rfind("Выгружено строк: 3", 0), 0u);
    // Only the row at 3700 lies within, and 3700 seconds are 01:01:40, the time looked for in the
    // file.
    form.setSpan(3650, 3750);
    form.exportCsv(CsvPreset::Excel, true);
    settle();
    EXPECT_EQ(form.status().rfind("Выгружено строк: 1", 0), 0u);
    const std::string csv = readWholeFile("span.csv");
    EXPECT_NE(csv.find("2008-03-15T01:01:40.000"), std::string::npos);
    // An existing file is replaced only when the operator says so.
    h.pictures.dialogs.saveAnswers = {std::string("span.csv")};
    // The question about replacing gets no answer set here, and the test counts on that being a
    // refusal: no job starts and the bytes stay the same.
    form.exportCsv(CsvPreset::Excel, false);
    EXPECT_FALSE(form.busy());
    EXPECT_EQ(readWholeFile("span.csv"), csv);
    EXPECT_EQ(h.pictures.dialogs.replaceTitles.back(), "Выгрузка в CSV");
}

TEST_F(UnitHistoryTest, ReadingIsCancelledAndTheDayShownStays) {
    showADayThenChooseALargerOne();
    form.cancel();
    settle();
    // Cancelled before its end, or read whole before the cancel came: never half a day.
    EXPECT_TRUE(form.rows().size() == 1u || form.rows().size() == 20000u) << form.rows().size();
    // Which of the two outcomes comes depends on timing, so the message and path are checked only
    // when the cancel won.
    if (form.rows().size() == 1u) {
        EXPECT_EQ(form.status(), "Чтение отменено.");
        EXPECT_EQ(form.openPath(), kDayName);
    }
}

TEST_F(UnitHistoryTest, AnExportStartedWhileADayIsReadHasTheLastWord) {
    showADayThenChooseALargerOne();
    // Asked for while the larger day is still being read. The count of 20000 shows that the export
    // waited for that day and did not take the single row on screen.
    form.exportCsvTo("out.csv", CsvPreset::Analysis, false);
    settle();
    EXPECT_EQ(form.status().rfind("Выгружено строк: 20000", 0), 0u) << form.status();
}

TEST_F(UnitHistoryTest, ADayLargerThanMemoryIsDrawnWholeAndItsRowsReadForTheSpanShown) {
    // Held at most 1000 rows: this day of 4 rows a second for half an hour has 7200.
    TFormHistory small(h.ctx, 1000);
    // 1800 seconds of four rows make 7200, split into two runs at 4500 so that a later span can
    // cross the boundary.
    std::vector<std::vector<std::string>> runs(2);
    for (int s = 3600; s < 5400; ++s)
        for (int i = 0; i < 4; ++i)
            runs[s < 4500 ? 0 : 1].push_back(writerRow({s, std::to_string(i)}));
    put(kDayName, dayFile(runs));
    small.openFile(kDayName);
    small.waitForJob();
    small.poll();
    EXPECT_FALSE(small.day().complete());
    EXPECT_EQ(small.rows().size(), 0u);
    EXPECT_NE(small.status().find("7200 строк, запусков: 2; день больше"), std::string::npos)
        << small.status();
    // With no rows held, the span must come from what day() keeps for each second.
    EXPECT_EQ(small.from(), 3600 - 90);  // the whole day, from the seconds
    EXPECT_FALSE(small.readoutAt(4000));
    // The whole day drawn from its seconds.
    for (int k = 0; k < 5; ++k)
        h.state.ChannelColor[static_cast<std::size_t>(k)] = rgb(255, 0, 50 * k);
    const ChartView view = small.chartView(300, 200, 0);
    Picture drawn;
    // rows() is empty here, so the day's curve can only be drawn from day().
    drawDay(small.rows(), small.day(), view, drawn);
    EXPECT_TRUE(std::any_of(drawn.pixels.begin(), drawn.pixels.end(),
                            [&](std::uint32_t p) { return p != view.background; }));

    // A span of 100 seconds across the runs' boundary: its rows are read.
    small.setSpan(4450, 4550);
    small.poll();
    EXPECT_TRUE(small.busy());
    small.waitForJob();
    small.poll();
    // Widened by a second each way, 4450 to 4550 becomes 4449 up to but not including 4551: 102
    // seconds of four rows.
    EXPECT_EQ(small.rows().size(), 102u * 4);  // with a second either side
    EXPECT_EQ(small.rows().run(0), 1);
    EXPECT_EQ(small.rows().run(small.rows().size() - 1), 2);
    // Four rows a second stand 0.25 apart, so the nearest to 4500.3 is the one at 4500.25, written
    // with value 1 in the second run.
    const auto r = small.readoutAt(4500.3);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->time, "01:15:00,250");
    EXPECT_EQ(r->run, 2);
    EXPECT_EQ(r->values[0], "1,0000");
    // Panned within it: nothing read again; panned out of it: read again.
    small.poll();
    EXPECT_FALSE(small.busy());
    // Moves the span to 7450 to 7550, past the last row at 5399; a readout is expected even there.
    small.pan(3000);
    small.poll();
    small.waitForJob();
    small.poll();
    EXPECT_TRUE(small.readoutAt(small.from() + 50));
}

TEST_F(UnitHistoryTest, APartOfADayThatCannotBeReadIsSaidOnce) {
    TFormHistory small(h.ctx, 1000);
    std::vector<std::vector<std::string>> runs(1);
    for (int s = 3600; s < 5400; ++s)
        for (int i = 0; i < 4; ++i) runs[0].push_back(writerRow({s}));
    put(kDayName, dayFile(runs));
    small.openFile(kDayName);
    small.waitForJob();
    small.poll();
    ASSERT_FALSE(small.day().complete());
    std::filesystem::remove(kDayName);  // cleared away while shown
    small.setSpan(4450, 4550);
    // Ten rounds give the form every chance to try again and complain again; one report in all is
    // allowed.
    for (int i = 0; i < 10; ++i) {
        small.poll();
        small.waitForJob();
    }
    small.poll();
    EXPECT_EQ(h.reports.size(), 1u);
    EXPECT_FALSE(small.busy());
}

TEST_F(UnitHistoryTest, SavesAndPrintsTheChartsPicture) {
    const Picture picture(40, 20, 0xFF123456);
    h.pictures.dialogs.saveAnswers = {std::string("chart.bmp")};
    form.savePicture(picture);
    EXPECT_TRUE(std::filesystem::exists("chart.bmp"));
    form.printPicture(picture);
    EXPECT_EQ(h.pictures.printer.dialogs, 1);
    // The printer must get the very pixels handed in, after one print dialog.
    EXPECT_EQ(h.pictures.printer.drawn, picture);
}

TEST_F(UnitHistoryTest, AnotherDaysJournalIsMarkedAndTheNearestEventReadOut) {
    // A day later kDayName is no longer today's, so its events have to come from that day's
    // journal file.
    h.clock.set(at(2008, 3, 16, 12));
    put(kDayName, dayFile({{writerRow({3600}), writerRow({3700})}}));
    const JournalEvent above{at(2008, 3, 15, 1, 0, 30), EventKind::BandAbove, 2,
                             "Канал 2: выше MAX 4,5"};
    put("Журнал_03.15.08.txt", journalLineBytes(events::start(at(2008, 3, 15, 0, 59, 50), "COM1")) +
                                   journalLineBytes(above));
    EXPECT_TRUE(form.eventsShown());  // on unless switched off
    form.openFile(kDayName);
    settle();
    ASSERT_EQ(form.marks().size(), 2u);
    // 00:59:50 is 3590 seconds since midnight, and 01:00:30 is 3630.
    EXPECT_DOUBLE_EQ(form.marks()[0].t, 3590);
    EXPECT_DOUBLE_EQ(form.marks()[1].t, 3630);
    EXPECT_EQ(form.marks()[1].kind, EventKind::BandAbove);
    EXPECT_EQ(form.status(), "2 строки, запусков: 1.");  // the journal adds nothing to it
    struct Case {
        double t, within;
        std::optional<std::string> said;
    };
    // 3631 and 3589 are each one second from a mark and within the limit of 2; 3610 is 20 seconds
    // from both, so nothing is said.
    for (const Case& c :
         {Case{3631, 2, "01:00:30  Канал 2: выше MAX 4,5"},
          Case{3589, 2, "00:59:50  Старт: измерение, порт COM1"}, Case{3610, 2, {}}})
        EXPECT_EQ(form.eventAt(c.t, c.within), c.said) << c.t;
    form.showEvents(false);
    EXPECT_FALSE(form.eventAt(3630, 2));
    EXPECT_EQ(form.marks().size(), 2u);  // kept for when it is switched on again

    // A day without a journal: no marks, and nothing said of it.
    h.clock.set(at(2008, 3, 17, 12));
    const std::string other = "Детализация_03.14.08.txt";
    put(other, dayFile({{writerRow({10})}}));
    form.openFile(other);
    settle();
    EXPECT_TRUE(form.marks().empty());
    EXPECT_EQ(form.status(), "1 строка, запусков: 1.");
}

TEST_F(UnitHistoryTest, AJournalThatCannotBeReadIsSaidUnderTheChart) {
    h.clock.set(at(2008, 3, 16, 12));
    put(kDayName, dayFile({{writerRow({10})}}));
    // A folder under the journal's name exists but cannot be read as a file. That is told in the
    // status line and must raise no report.
    std::filesystem::create_directory("Журнал_03.15.08.txt");
    form.openFile(kDayName);
    settle();
    EXPECT_TRUE(form.marks().empty());
    EXPECT_EQ(form.status(), "1 строка, запусков: 1; журнал событий дня не прочитан.");
    EXPECT_TRUE(h.reports.empty());
}

TEST_F(UnitHistoryTest, TodaysEventsAreMarkedAsTheJournalNotesThem) {
    form.wire();
    h.journal.note(events::start(at(2008, 3, 15, 1, 0, 0), "COM1"));
    put(kDayName, dayFile({{writerRow({3600}), writerRow({3601})}}, true));
    form.HistoryClick();
    form.openFile(kDayName);
    settle();
    ASSERT_EQ(form.marks().size(), 1u);
    // poll() returns true only when there is something to draw again; nothing has changed since
    // settling.
    EXPECT_FALSE(form.poll());
    h.journal.note(events::stop(at(2008, 3, 15, 1, 0, 2)));
    EXPECT_TRUE(form.poll());  // the chart is drawn again
    ASSERT_EQ(form.marks().size(), 2u);
    EXPECT_EQ(form.marks()[1].kind, EventKind::Stop);
    EXPECT_DOUBLE_EQ(form.marks()[1].t, 3602);

    // Past midnight the journal's list is the new day's; yesterday's marks stay.
    h.clock.set(at(2008, 3, 16, 0, 0, 1));
    // The day shown is still the 15th, so an event of the 16th must neither join its marks nor
    // replace them.
    h.journal.note(events::stop(at(2008, 3, 16, 0, 0, 1)));
    EXPECT_EQ(form.marks().size(), 2u);
}

}  // namespace
}  // namespace zeadc::test
