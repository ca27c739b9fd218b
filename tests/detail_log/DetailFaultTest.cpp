#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>

#include "detail_log/DetailLogFixture.h"
#include "platform/Errors.h"
#include "support/ChildProcess.h"

namespace zeadc {
namespace {

using test::at;
using V = std::vector<std::string>;

// A child's errors have nowhere to go; it is judged by the file it leaves.
void ignoreReports(const std::string&) {}

class DetailFaultTest : public test::DetailLogFixture {
  protected:
    DetailFaultTest() : DetailLogFixture(false) {}

    // Runs body in a child process and expects it to exit with 0; the child's own
    // expectation failures come back as other exit codes.
    static void inChild(const std::function<int()>& body) {
        EXPECT_EQ(test::runInChild(body), (test::ChildEnd{0, 0}));
    }
};

TEST_F(DetailFaultTest, AWriteThatFailsPartWayKeepsEveryRowAndTheOldFile) {
    // The child makes its own log: the fixture's writer thread is not carried across fork.
    inChild([&]() -> int {
        ::signal(SIGXFSZ, SIG_IGN);
        std::vector<std::string> shown;
        DetailLog child{
            state,
            clock,
            {[] { return true; }, [] { return true; }},
            [&](const std::string& m) { shown.push_back(m); },
            DetailWriter::Options{.restFactor = 0.0, .retryRest = std::chrono::hours(1)}};
        for (int s = 0; s < 3; ++s) {
            clock.set(at(2008, 3, 15, 12, 0, s));
            child.Log();
        }
        if (!child.flush()) return 10;
        const std::string good = readWholeFile(today());

        // A file-size limit below the file with one more row: the next write stops part-way.
        rlimit limit{good.size() + 60, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int s = 3; s < 10; ++s) {
            clock.set(at(2008, 3, 15, 12, 0, s));
            child.Log();
        }
        if (child.flush()) return 11;  // reported success
        if (readWholeFile(today()) != good) return 12;
        // Each failed try says so in the same words, which the error box counts.
        if (shown.empty() || shown[0].find(absolutePath(today())) == std::string::npos) return 13;
        for (const std::string& m : shown)
            if (m != shown[0]) return 19;
        const std::size_t failures = shown.size();
        if (child.writer().pending() != 7) return 14;
        // No temporary file is left beside the file and the journal that holds the rows.
        int entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(".")) {
            const std::string name = e.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) return 15;
            if (name.find(".journal.") != std::string::npos) ++entries;
        }
        if (entries != 1) return 20;

        // Failing again: the rows still wait, the error is shown again (the box counts it).
        clock.set(at(2008, 3, 15, 12, 0, 10));
        child.Log();
        if (child.flush() || shown.size() != failures + 1) return 16;

        limit.rlim_cur = RLIM_INFINITY;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (!child.flush()) return 17;
        if (child.writer().pending() != 0) return 18;
        return 0;
    });
    V expected = header(clock.now());
    for (int s = 10; s >= 0; --s) expected.push_back(rowAt(at(2008, 3, 15, 12, 0, s)));
    expected.push_back(separatorLine());
    EXPECT_EQ(lines(), expected);
}

// The number a row of the kill test carries in its first two channels.
int rowNumber(const std::string& row) {
    const auto first = row.find(" | ");
    const auto second = row.find(" | ", first + 3);
    const auto third = row.find(" | ", second + 3);
    const auto whole = [](std::string v) { return std::stoi(v.substr(0, v.find(','))); };
    return whole(row.substr(first + 3, second - first - 3)) * 1000 +
           whole(row.substr(second + 3, third - second - 3));
}

// What a process holds and leaves in the working folder: open descriptors and journals.
struct Held {
    int descriptors = 0;
    int journals = 0;
    bool operator==(const Held&) const = default;
};
Held heldNow() {
    Held h;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++h.descriptors;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().find(".journal.") != std::string::npos) ++h.journals;
    return h;
}

TEST_F(DetailFaultTest, AReadOnlyDayFileCostsOneJournalHoweverLongItLasts) {
    // The real writer and disk in a child, recording at "MAX" onto a read-only day file. It is
    // judged by its tries rather than by the clock: each try used to leave one more journal
    // and descriptor, so what it holds after 5 tries and after 60 must be the same. The tries
    // come every few milliseconds here, where the program rests up to 16 s between them.
    state.FullScaleEdit.setText("100");
    const DetailWriter::Options quick{.minLag = std::chrono::milliseconds(0),
                                      .restFactor = 0.0,
                                      .retryRest = std::chrono::milliseconds(1),
                                      .maxRetryRest = std::chrono::milliseconds(4)};
    int rows = 0;
    auto logRow = [&](DetailLog& log) {
        state.ChannelEdit[0].setText(std::to_string(rows / 1000));
        state.ChannelEdit[1].setText(std::to_string(rows % 1000));
        log.Log();
        ++rows;
    };
    inChild([&]() -> int {
        std::vector<std::string> shown;
        DetailLog child{state,
                        clock,
                        {[] { return true; }, [] { return true; }},
                        [&](const std::string& m) { shown.push_back(m); },
                        quick};
        logRow(child);
        if (!child.flush()) return 10;
        ::chmod(today().c_str(), 0444);
        auto recordUntilTries = [&](std::size_t tries) {
            for (int wait = 0; wait < 60000 && shown.size() < tries; ++wait) {
                logRow(child);
                ::usleep(1000);
            }
            return shown.size() >= tries;
        };
        if (!recordUntilTries(5)) return 11;
        const Held early = heldNow();
        if (!recordUntilTries(60)) return 12;
        const Held late = heldNow();
        if (early.journals != 1) return 13;
        if (!(late == early)) return 14;
        // One box, counted: the same words every time.
        for (const std::string& m : shown)
            if (m != shown[0]) return 15;
        if (shown[0].find(absolutePath(today())) == std::string::npos) return 16;
        // Left with the file still read-only: the one journal holds what the file lacks.
        return 0;
    });
    EXPECT_EQ(heldNow().journals, 1);
    ::chmod(today().c_str(), 0644);
    {
        // The next start merges it once the file can be written.
        DetailLog restart{state, clock, {[] { return true; }, [] { return true; }}, ignoreReports};
        ASSERT_TRUE(restart.flush());
    }
    EXPECT_EQ(heldNow().journals, 0);
    const V all = lines();
    ASSERT_GE(all.size(), 8u);
    EXPECT_EQ(V(all.begin(), all.begin() + 6), header(clock.now()));
    EXPECT_EQ(all.back(), separatorLine());
    int expected = -1;
    for (auto line = all.rbegin() + 1; line != all.rend() - 6; ++line)
        ASSERT_EQ(rowNumber(*line), ++expected) << "a row missing or twice";
    EXPECT_GE(expected, 60) << "rows of the minute";
}

TEST_F(DetailFaultTest, AProcessKilledWhileRecordingLosesNoRowASecondOld) {
    // Recording at "MAX", killed at random moments: after each restart the file is whole
    // and holds, once each and in order, every row posted a second or more before the kill.
    // The last restart is on the next day: the rows still go into their own day's file.
    auto* shared = static_cast<std::atomic<int>*>(::mmap(nullptr, sizeof(std::atomic<int>),
                                                         PROT_READ | PROT_WRITE,
                                                         MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    state.FullScaleEdit.setText("100");
    const std::string day = today();
    std::mt19937 random(12);
    int next = 0;  // the number of the next row
    const int kills = 8;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        shared->store(-1);
        test::ChildProcess child([&]() -> int {
            DetailLog log{state, clock, {[] { return true; }, [] { return true; }}, ignoreReports};
            for (int i = next;; ++i) {
                state.ChannelEdit[0].setText(std::to_string(i / 1000));
                state.ChannelEdit[1].setText(std::to_string(i % 1000));
                log.Log();
                shared->store(i);
                ::usleep(1000);
            }
        });
        ASSERT_TRUE(child.started());
        for (int wait = 0; wait < 20000 && shared->load() < next; ++wait) ::usleep(1000);
        ASSERT_GE(shared->load(), next) << "the child posted no row";
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 300000)(random));
        const int secondOld = shared->load();
        ::usleep(1000000);
        child.kill();

        if (kill == kills - 1) clock.set(at(2008, 3, 16));
        {
            // The next start: its block close comes after what the journal held.
            DetailLog restart{
                state, clock, {[] { return true; }, [] { return true; }}, ignoreReports};
            restart.CloseDetailBlock();
            ASSERT_TRUE(restart.flush());
        }
        const V all = lines(day);
        ASSERT_GE(all.size(), 7u);
        ASSERT_EQ(V(all.begin(), all.begin() + 6), header(at(2008, 3, 15)));
        EXPECT_EQ(all.back(), separatorLine());
        int expected = -1;
        for (auto line = all.rbegin() + 1; line != all.rend() - 6; ++line) {
            if (*line == separatorLine()) continue;
            ASSERT_EQ(line->size(), 122u);
            ASSERT_EQ(rowNumber(*line), ++expected) << "a row missing or twice";
        }
        ASSERT_GE(expected, secondOld) << "a row a second old was lost";
        next = expected + 1;
    }
    EXPECT_FALSE(fileExists(today())) << "the next day's file made for the day before's rows";
    ::munmap(shared, sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace zeadc
