/*
 * Tests the event journal and its writer against real files in a temporary folder. Events noted go
 * into the list for today and, as lines, to the writer, which holds them until they are on disk;
 * flush() and end() report whether that succeeded. The first tests cover the file's bytes, the
 * change of day and what a start finds from the run before. The later ones make writing fail
 * through a missing folder, a file size limit, a folder in the file's place and a killed process.
 * They check that lines stay whole, in order and, up to the memory bound, unlost.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <chrono>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>

#include "journal/EventJournal.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/ChildProcess.h"
#include "support/Dates.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

using test::at;

// The file of the day the fixture's clock starts on, named month.day.year.
const char* const kDay = "Журнал_03.15.08.txt";

// The wording matches no known event, so these lines parse back as Unknown and can be told from
// the journal's own. With one-digit numbers they all have the same length, which the tests that
// reckon in lines rely on.
JournalEvent numbered(int i) {
    return JournalEvent{at(2008, 3, 15, 12, 0, 0), EventKind::Unknown, 0,
                        "заметка " + std::to_string(i)};
}

// Time stands still unless a test sets the clock, so the expected lines can be written out in
// full.
class JournalFileTest : public ::testing::Test {
  protected:
    JournalFileTest() { setDecimalSeparator(','); }
    test::TempWorkDir dir;
    FixedClock clock{at(2008, 3, 15, 3, 12, 5)};
};

TEST_F(JournalFileTest, LinesAreAppendedOldestFirstInWindows1251WithCrLf) {
    {
        // The scope destroys this journal before another one opens the same file.
        EventJournal journal(clock);
        journal.start();
        clock.set(at(2008, 3, 15, 3, 12, 40));
        journal.note(events::stop(clock.now()));
        // A character Windows-1251 lacks is named, never replaced silently.
        journal.note(events::portClosed(clock.now(), "/dev/ttyUSB0", "сбой №1 ✓\nвторая строка"));
        // Ending notes the program's end as a last line and tells whether everything was written.
        ASSERT_TRUE(journal.end());
    }
    const std::string expected = utf8ToCp1251(
                                     "03:12:05 Программа запущена\r\n"
                                     "03:12:40 Стоп\r\n"
                                     "03:12:40 Порт /dev/ttyUSB0 закрыт: сбой №1 ") +
                                 "U+2713" +
                                 utf8ToCp1251(" вторая строка\r\n03:12:40 Программа завершена\r\n");
    EXPECT_EQ(readWholeFile(kDay), expected);

    // The next start appends; the day's events are read back for the window.
    clock.set(at(2008, 3, 15, 4, 0, 0));
    EventJournal again(clock);
    again.start();
    // Four lines from the first run and the new start. No note of an unfinished run is among them,
    // because the first one ended properly.
    ASSERT_EQ(again.today().size(), 5u);
    EXPECT_EQ(again.today()[1].kind, EventKind::Stop);
    EXPECT_EQ(again.today()[4].text, "Программа запущена");
    ASSERT_TRUE(again.end());
    EXPECT_EQ(readWholeFile(kDay), expected + utf8ToCp1251("04:00:00 Программа запущена\r\n"
                                                           "04:00:00 Программа завершена\r\n"));
}

TEST_F(JournalFileTest, EventsAfterMidnightGoToTheNewDaysFile) {
    EventJournal journal(clock);
    journal.start();
    clock.set(at(2008, 3, 16, 0, 0, 1));
    journal.note(events::stop(clock.now()));
    // The end line goes by the clock too, so it lands in the new day's file and the old day keeps
    // just its start.
    ASSERT_TRUE(journal.end());
    EXPECT_EQ(readWholeFile(kDay), utf8ToCp1251("03:12:05 Программа запущена\r\n"));
    EXPECT_EQ(readWholeFile("Журнал_03.16.08.txt"),
              utf8ToCp1251("00:00:01 Стоп\r\n00:00:01 Программа завершена\r\n"));
    // The list has been started afresh for the 16th: the start noted on the 15th is gone from it.
    ASSERT_EQ(journal.today().size(), 2u);
}

TEST_F(JournalFileTest, AJournalEndingMidRunIsFoundAtTheNextStart) {
    const struct {
        const char* name;
        // The last line decides: anything but the program's proper end means the run was cut off.
        const char* before;  // the newest journal as the last run left it, or none
        const char* file;
        bool noted;
    } cases[] = {
        {"ended mid-run today", "01:02:03 Старт: измерение, порт COM2\r\n", kDay, true},
        {"ended mid-run on an earlier day, with a torn line", "23:59:58 Стоп\r\n23:59:5",
         "Журнал_03.14.08.txt", true},
        {"closed properly", "01:02:03 Программа запущена\r\n01:02:04 Программа завершена\r\n", kDay,
         false},
        {"no journal before", nullptr, nullptr, false},
        // A clock that once went wrong left a journal "from the future"; it is not the last run.
        {"a journal dated after today", "01:02:03 Старт: измерение, порт COM2\r\n",
         "Журнал_01.01.70.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, or the journal of one would be the last run of the next.
        test::TempWorkDir fresh;
        if (c.before) writeFileAtomic(c.file, utf8ToCp1251(c.before));
        EventJournal journal(clock);
        journal.start();
        // Only events of this start fall in hour 3; those read back from the prepared file are at
        // 01 o'clock.
        std::vector<std::string> texts;
        for (const auto& e : journal.today())
            if (e.time.hour == 3) texts.push_back(e.text);
        if (c.noted) {
            ASSERT_EQ(texts.size(), 2u);
            // The note about the last run comes just before the line for this start.
            EXPECT_EQ(journal.today()[journal.today().size() - 2].kind,
                      EventKind::EndedWithoutClosing);
            // The time quoted is that of the last whole line: the torn 23:59:5 is passed over and
            // 23:59:58 is given.
            EXPECT_NE(texts[0].find(std::string(c.file) == kDay ? "15.03.08 01:02:03"
                                                                : "14.03.08 23:59:58"),
                      std::string::npos)
                << texts[0];
        } else {
            EXPECT_EQ(texts, std::vector<std::string>{"Программа запущена"});
        }
        ASSERT_TRUE(journal.end());
    }
}

TEST_F(JournalFileTest, ATornLastLineIsCutAtTheNextStart) {
    // The second line lacks its CR LF, the sign that its writing was cut short, even though its
    // time can be read. It must vanish, and the last event named is then the one at 01:00:00.
    writeFileAtomic(kDay, utf8ToCp1251("01:00:00 Стоп\r\n01:00:01 Эмуляция вкл"));
    {
        EventJournal journal(clock);
        journal.start();
        ASSERT_TRUE(journal.end());
    }
    EXPECT_EQ(readWholeFile(kDay),
              utf8ToCp1251("01:00:00 Стоп\r\n03:12:05 Прошлый запуск не был завершён: программа "
                           "закончилась без закрытия, последнее событие 15.03.08 01:00:00\r\n"
                           "03:12:05 Программа запущена\r\n03:12:05 Программа завершена\r\n"));
}

TEST_F(JournalFileTest, TheWriterSyncsAtMostOnceASecondAndCountsWhatItWrote) {
    JournalWriter writer;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) writer.post(kDay, journalLineBytes(numbered(i)));
    // Flushing waits for all that was posted and syncs, so the counts below are final.
    ASSERT_TRUE(writer.flush());
    const auto took = std::chrono::steady_clock::now() - start;
    const auto stats = writer.stats();
    EXPECT_EQ(stats.linesWritten, 200u);
    // The file did not exist before, so its size is exactly what this writer wrote.
    EXPECT_EQ(stats.bytesWritten, std::filesystem::file_size(kDay));
    // One sync a second begun, and the flush's: a slow machine may take more than a second.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(took).count();
    // Under a second this allows 2 syncs; a run of 2.4 seconds allows 4. Without the limit, 200
    // lines could mean up to 200.
    EXPECT_LE(stats.syncs, 2u + static_cast<unsigned>(seconds));
    EXPECT_EQ(writer.held(), 0u);
}

TEST_F(JournalFileTest, AWorkingFolderThatIsGoneStopsNoEventFromBeingNoted) {
    EventJournal journal(clock);
    // The journal was not started, so the folder is still empty and a plain remove suffices.
    std::filesystem::remove(dir.path());
    EXPECT_NO_THROW(journal.note(events::stop(clock.now())));
    ASSERT_EQ(journal.today().size(), 1u);
    EXPECT_FALSE(journal.writer().flush());
    // The event is in the list and its line is still held by the writer: the failure costs
    // neither.
    EXPECT_EQ(journal.writer().held(), 1u);
    EXPECT_FALSE(journal.takeErrors().empty());
}

// Runs a test's body in a child process, so that limits and signal settings made there do not
// reach the other tests. The body returns 0 for success or a number of its own for the step that
// failed, since checks failing in a child would not be counted here.
class JournalFault : public JournalFileTest {
  protected:
    static void inChild(const std::function<int()>& body) {
        EXPECT_EQ(test::runInChild(body), (test::ChildEnd{0, 0}));
    }
};

TEST_F(JournalFault, AFullDiskKeepsTheEventsInMemoryAndWritesThemWhenItCan) {
    inChild([&]() -> int {
        ::signal(SIGXFSZ, SIG_IGN);
        // With an hour between retries the writer does not try again by itself during the test, so
        // each attempt comes from a post or a flush.
        JournalWriter writer(JournalWriter::Options{.syncEvery = std::chrono::milliseconds(1000),
                                                    .retryEvery = std::chrono::hours(1)});
        for (int i = 0; i < 3; ++i) writer.post(kDay, journalLineBytes(numbered(i)));
        if (!writer.flush()) return 10;
        const std::string good = readWholeFile(kDay);
        // Room for a line and a half more: the second line would be torn.
        const std::size_t line = journalLineBytes(numbered(3)).size();
        // The file holds three lines, so the limit lies at four and a half. Only the soft limit is
        // lowered, which allows raising it again later. With the signal ignored, a write beyond it
        // fails instead of ending the process.
        rlimit limit{good.size() + line + line / 2, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        writer.post(kDay, journalLineBytes(numbered(3)));
        writer.post(kDay, journalLineBytes(numbered(4)));
        if (writer.flush()) return 11;  // success reported
        // The file holds whole lines only; nothing of the failed write stayed.
        const std::string during = readWholeFile(kDay);
        if (during != good && during != good + journalLineBytes(numbered(3))) return 12;
        const std::size_t heldNow = writer.held();
        if (heldNow == 0) return 13;
        // Taking the errors empties the list, so the later checks count only new messages.
        const auto errors = writer.takeErrors();
        if (errors.size() != 1 || errors[0].find("не удаётся дописать") == std::string::npos)
            return 14;
        // Trying again with nothing new adds no second message: the box stays one.
        if (writer.flush() || !writer.takeErrors().empty()) return 15;
        // A new line that cannot be written is fresh news and brings one more message.
        writer.post(kDay, journalLineBytes(numbered(5)));
        if (writer.flush() || writer.takeErrors().size() != 1) return 16;

        limit.rlim_cur = RLIM_INFINITY;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Succeeds although the hour between retries has not passed: flush() tries at once.
        if (!writer.flush()) return 17;
        if (writer.held() != 0) return 18;
        // All six lines, each once and in the order posted, whether they were written before,
        // during or after the failure.
        std::string all;
        for (int i = 0; i < 6; ++i) all += journalLineBytes(numbered(i));
        return readWholeFile(kDay) == all ? 0 : 19;
    });
}

TEST_F(JournalFault, LinesHeldBackTakeNoMoreMemoryThanTheirBound) {
    // Serves as the measure for the bound, as all ten lines posted first are equally long.
    const std::size_t line = journalLineBytes(numbered(0)).size();
    JournalWriter writer(JournalWriter::Options{.syncEvery = std::chrono::milliseconds(1000),
                                                .retryEvery = std::chrono::hours(1),
                                                .heldLimitBytes = 3 * line});
    std::filesystem::create_directory(kDay);  // a folder in its place: no line can be written
    for (int i = 0; i < 10; ++i) writer.post(kDay, journalLineBytes(numbered(i)));
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(writer.held(), 3u);
    EXPECT_EQ(writer.stats().dropped, 7u);
    const auto errors = writer.takeErrors();
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) {
                                return e.find("всю отведённую им память") != std::string::npos;
                            }),
              1)
        << "the bound is said once";
    EXPECT_GE(errors.size(), 2u) << "and the failure";

    std::filesystem::remove(kDay);
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(writer.held(), 0u);
    // Room again once the held lines are written.
    writer.post(kDay, journalLineBytes(numbered(10)));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(readWholeFile(kDay), journalLineBytes(numbered(0)) + journalLineBytes(numbered(1)) +
                                       journalLineBytes(numbered(2)) +
                                       journalLineBytes(numbered(10)));
}

TEST_F(JournalFault, AProcessKilledAtAnyMomentLosesNothingWrittenAndNoLineIsTorn) {
    // What the child noted last, and how many of its lines its writer has written.
    struct Progress {
        std::atomic<int> noted;
        std::atomic<std::uint64_t> written;
    };
    // Shared and anonymous, so parent and child see the same two counters, and the parent can
    // still read them after the kill.
    auto* shared = static_cast<Progress*>(::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    // A fixed seed repeats the same delays in each run, though the machine's own timing still
    // varies.
    std::mt19937 random(33);
    // The number of the first line the next child will note; the file grows through all six
    // rounds.
    int next = 0;
    for (int kill = 0; kill < 6; ++kill) {
        SCOPED_TRACE(kill);
        // Set before the child starts, or the parent could take the last round's numbers for this
        // one's.
        shared->noted.store(-1);
        shared->written.store(0);
        test::ChildProcess child([&]() -> int {
            EventJournal journal(clock);
            // Has no end of its own: the kill is the only way out.
            for (int i = next;; ++i) {
                journal.note(numbered(i));
                shared->noted.store(i);
                // Lags behind the number noted, since writing happens apart from noting; the gap
                // is the lines in flight.
                shared->written.store(journal.writer().stats().linesWritten);
                ::usleep(500);
            }
        });
        ASSERT_TRUE(child.started());
        // Waits up to a minute, in steps of a millisecond, for the child's first line.
        for (int wait = 0; wait < 60000 && shared->noted.load() < next; ++wait) ::usleep(1000);
        ASSERT_GE(shared->noted.load(), next) << "the child noted nothing";
        // A random moment, then until the writer has handed that moment's line to the system:
        // however slow the machine, the kill comes with lines written and lines in flight.
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 200000)(random));
        const int handedOver = shared->noted.load();
        const auto needed = static_cast<std::uint64_t>(handedOver - next + 1);
        for (int wait = 0; wait < 60000 && shared->written.load() < needed; ++wait) ::usleep(1000);
        ASSERT_GE(shared->written.load(), needed) << "the writer wrote nothing";
        child.kill();

        EventJournal restart(clock);
        restart.start();  // mends a torn end, if any
        ASSERT_TRUE(restart.end());
        const std::string bytes = readWholeFile(kDay);
        ASSERT_TRUE(bytes.ends_with("\r\n"));
        int expected = -1;
        for (const JournalEvent& e : parseJournalFile(bytes, clock.now())) {
            // Passes over what the restarts themselves noted, such as starts, ends and unfinished
            // runs.
            if (e.kind != EventKind::Unknown) continue;
            // The numbers must run on from 0 without a gap or a repeat over all rounds so far.
            ASSERT_EQ(e.text, "заметка " + std::to_string(++expected)) << "a line missing or twice";
        }
        // More lines than that may have arrived before the kill, but not fewer.
        ASSERT_GE(expected, handedOver) << "a line the writer had written was lost";
        // Lines still in flight at the kill are lost and their numbers used again, which keeps the
        // sequence unbroken.
        next = expected + 1;
    }
    ::munmap(shared, sizeof(Progress));
}

}  // namespace
}  // namespace zeadc
