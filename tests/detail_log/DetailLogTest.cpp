#include <filesystem>
#include <optional>

#include "detail_log/DetailLog.h"
#include "detail_log/DetailLogFixture.h"
#include "platform/Errors.h"

namespace zeadc {
namespace {

using test::at;

// A scenario: the file before, the operator's steps and the file after, as line tokens:
// "H" the six header lines, "S" the separator, "R<n>" the row of the n-th tick, "X" a row
// from an earlier run. Steps: t detail tick (the clock moves on a second first), s "Стоп",
// e emulation switched off, c the start-up fix-up, o/O recording off/on, m/M measurement
// on/off.
struct Scenario {
    const char* name;
    std::optional<std::vector<std::string>> before;
    std::string steps;
    std::optional<std::vector<std::string>> after;
};

class DetailScenarioTest : public test::DetailLogFixture,
                           public ::testing::WithParamInterface<Scenario> {
  protected:
    std::vector<std::string> expand(const std::vector<std::string>& tokens) const {
        std::vector<std::string> out;
        for (const std::string& t : tokens) {
            if (t == "H") {
                for (const auto& h : header(day)) out.push_back(h);
            } else if (t == "S") {
                out.push_back(separatorLine());
            } else if (t == "X") {
                out.push_back("11:00:00 | earlier row");
            } else {
                out.push_back(rowAt(at(2008, 3, 15, 12, 0, std::stoi(t.substr(1)))));
            }
        }
        return out;
    }
    void run(char step) {
        switch (step) {
            case 't':
                clock.set(at(2008, 3, 15, 12, 0, ++ticks));
                log().Log();
                break;
            case 's':
                measuring = false;
                log().CloseDetailBlock();
                log().flush();
                break;
            case 'e':
                measuring = false;
                log().CloseDetailBlockUnchecked();
                log().flush();
                break;
            case 'c':
                log().CloseDetailBlock();
                break;
            case 'o':
                recording = false;
                break;
            case 'O':
                recording = true;
                break;
            case 'm':
                measuring = true;
                break;
            case 'M':
                measuring = false;
                break;
            default:
                FAIL() << "unknown step " << step;
        }
    }

    DateTime day = at(2008, 3, 15);
    int ticks = 0;
};

TEST_P(DetailScenarioTest, FileAfterTheSteps) {
    const Scenario& s = GetParam();
    if (s.before) writeLines(today(), expand(*s.before));
    const auto before = fileIdentity(today());
    for (char step : s.steps) run(step);
    log().flush();
    if (!s.after) {
        EXPECT_FALSE(fileExists(today()));
    } else {
        EXPECT_EQ(lines(), expand(*s.after));
        if (s.before == s.after) {
            EXPECT_EQ(fileIdentity(today()), before) << "rewritten";
        }
    }
    EXPECT_TRUE(reported.empty());
}

using V = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Scenarios, DetailScenarioTest,
    ::testing::Values(
        Scenario{"FirstRowOnANewFile", std::nullopt, "t", V{"H", "R1", "S"}},
        Scenario{"RowsNewestFirst", std::nullopt, "ttt", V{"H", "R3", "R2", "R1", "S"}},
        Scenario{"StopTwiceOneSeparator", std::nullopt, "ttss", V{"H", "S", "R2", "R1", "S"}},
        Scenario{"EmulationOffTwiceTwoSeparators", std::nullopt, "ttee",
                 V{"H", "S", "S", "R2", "R1", "S"}},
        Scenario{"NextRunAboveTheSeparator", std::nullopt, "ttsmt",
                 V{"H", "R3", "S", "R2", "R1", "S"}},
        Scenario{"HeaderOnlyFileGetsTheRowAsLineSix", V{"H"}, "tt", V{"H", "R2", "R1"}},
        Scenario{"RecordingOnWhileStoppedLeavesTheFile", V{"H", "X", "S"}, "Mttt",
                 V{"H", "X", "S"}},
        Scenario{"RecordingOnWhileStoppedMakesNoFile", std::nullopt, "Mttt", std::nullopt},
        Scenario{"RecordingOffWhileRunning", std::nullopt, "ttott", V{"H", "S", "R2", "R1", "S"}},
        Scenario{"RecordingOffAndOnAgain", std::nullopt, "ttotOt",
                 V{"H", "R4", "S", "R2", "R1", "S"}},
        Scenario{"RecordingOffWithoutAFile", std::nullopt, "ott", std::nullopt},
        Scenario{"StartUpAfterARunWithoutStop", V{"H", "X", "S"}, "c", V{"H", "S", "X", "S"}},
        Scenario{"StartUpAfterStop", V{"H", "S", "X", "S"}, "cc", V{"H", "S", "X", "S"}},
        Scenario{"StopOnAHeaderOnlyFile", V{"H"}, "s", V{"H"}},
        Scenario{"EmulationOffOnAHeaderOnlyFile", V{"H"}, "e", V{"H"}}),
    [](const auto& c) { return std::string(c.param.name); });

class DetailLogTest : public test::DetailLogFixture {};

TEST_F(DetailLogTest, ARunPastMidnightGoesOnInTheNewDaysFile) {
    clock.set(at(2008, 3, 15, 23, 59, 59));
    log().Log();
    const std::string first = today();
    const auto rowBefore = row();
    clock.set(at(2008, 3, 16, 0, 0, 0));
    state.ChannelEdit[0].setText("2");
    log().Log();
    // The day before is complete on disk before the new day's file is begun.
    EXPECT_EQ(lines(first).size(), 8u);
    log().flush();
    V old = header(at(2008, 3, 15));
    old.push_back(rowBefore);
    old.push_back(separatorLine());
    EXPECT_EQ(lines(first), old);
    EXPECT_EQ(today(), "Детализация_03.16.08.txt");
    V fresh = header(at(2008, 3, 16));
    fresh.push_back(row());
    fresh.push_back(separatorLine());
    EXPECT_EQ(lines(), fresh);
    EXPECT_EQ(fresh[2].substr(0, 8), "16.03.08");
}

TEST_F(DetailLogTest, AnEditOnDiskIsHonouredByTheNextRow) {
    tick();
    const std::string firstRow = row();

    // Header line changed by hand: restored, rows kept.
    V edited = lines();
    edited[2] = "14.03.08 | changed";
    edited[4] = "";
    writeLines(today(), edited);
    clock.set(at(2008, 3, 15, 12, 0, 1));
    tick();
    V expected = header(clock.now());
    expected.push_back(row());
    expected.push_back(firstRow);
    expected.push_back(separatorLine());
    EXPECT_EQ(lines(), expected);

    // A row added by hand at line 6 and the body written with bare LF: kept, ends made CR LF.
    std::string bytes = readWholeFile(today());
    const std::size_t at6 = [&] {
        std::size_t p = 0;
        for (int i = 0; i < 6; ++i) p = bytes.find("\r\n", p) + 2;
        return p;
    }();
    std::string body = bytes.substr(at6);
    for (std::size_t p; (p = body.find("\r\n")) != std::string::npos;) body.replace(p, 2, "\n");
    body.pop_back();  // and no end after the last line
    writeFileAtomic(today(), bytes.substr(0, at6) + "hand\r" + body);
    clock.set(at(2008, 3, 15, 12, 0, 2));
    tick();
    expected.insert(expected.begin() + 6, "hand");
    expected.insert(expected.begin() + 6, row());
    EXPECT_EQ(lines(), expected);

    // Cut to three lines: replaced by a fresh header, what it held is dropped.
    writeLines(today(), {"a", "b", "c"});
    clock.set(at(2008, 3, 15, 12, 0, 3));
    tick();
    expected = header(clock.now());
    expected.push_back(row());
    expected.push_back(separatorLine());
    EXPECT_EQ(lines(), expected);

    // Deleted: a new file.
    std::filesystem::remove(today());
    clock.set(at(2008, 3, 15, 12, 0, 4));
    tick();
    expected[6] = row();
    EXPECT_EQ(lines(), expected);

    // Emptied: an empty file is shorter than six lines as well.
    writeFileAtomic(today(), "");
    clock.set(at(2008, 3, 15, 12, 0, 5));
    tick();
    expected[6] = row();
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(reported.empty());
}

TEST_F(DetailLogTest, EveryRowOfARunInOrderNewestFirst) {
    for (int s = 0; s < 50; ++s) {
        clock.set(at(2008, 3, 15, 12, 0, s));
        tick();
    }
    const V all = lines();
    ASSERT_EQ(all.size(), 6u + 50u + 1u);
    for (int s = 0; s < 50; ++s)
        EXPECT_EQ(all[6 + static_cast<std::size_t>(s)], rowAt(at(2008, 3, 15, 12, 0, 49 - s)));
    const auto stats = log().writer().stats();
    EXPECT_EQ(stats.changesPosted, 50u);
    EXPECT_LE(stats.writes, 50u);
    // Its own file is never read again; one changed by someone else is read once.
    EXPECT_EQ(stats.filesRead, 0u);
    writeLines(today(), all);
    tick();
    tick();
    EXPECT_EQ(log().writer().stats().filesRead, 1u);
}

// With recording off the tick closes the block; once closed, the file is looked at again
// only in a later second, so a separator taken away by hand comes back within one.
TEST_F(DetailLogTest, AtRestTheFileIsLookedAtOnceASecondAndAHandEditIsMended) {
    tick();
    recording = false;
    for (int i = 0; i < 1000; ++i) log().Log();
    log().flush();
    const V closed = lines();
    ASSERT_EQ(closed[6], separatorLine());
    EXPECT_EQ(log().writer().stats().changesPosted, 2u) << "the row and one close";

    V edited = closed;
    edited.erase(edited.begin() + 6);
    writeLines(today(), edited);
    for (int i = 0; i < 1000; ++i) log().Log();
    log().flush();
    EXPECT_EQ(lines(), edited) << "looked at again within the same second";
    clock.set(at(2008, 3, 15, 12, 0, 1));
    for (int i = 0; i < 1000; ++i) log().Log();
    log().flush();
    EXPECT_EQ(lines(), closed);
    EXPECT_EQ(log().writer().stats().changesPosted, 3u);
    EXPECT_TRUE(reported.empty());
}

TEST_F(DetailLogTest, AFieldThatIsNotANumberWritesNoRowButMakesTheFile) {
    state.FullScaleEdit.setText("12,5");
    EXPECT_THROW(log().Log(), ConversionError);
    log().flush();
    ASSERT_TRUE(fileExists(today()));
    EXPECT_EQ(readWholeFile(today()), "");
    state.FullScaleEdit.setText("10");
    state.ChannelEdit[3].setText("abc");
    EXPECT_THROW(log().Log(), ConversionError);
    state.ChannelEdit[3].setText("1");
    tick();
    V expected = header(clock.now());
    expected.push_back(row());
    expected.push_back(separatorLine());
    EXPECT_EQ(lines(), expected);
}

TEST_F(DetailLogTest, RowsPostedFasterThanWritesAllArrive) {
    // The writer rests between writes here; every row still reaches the file, in order.
    test::TempWorkDir other;
    DetailLog fast{
        state,
        clock,
        {[] { return true; }, [] { return true; }},
        [](const std::string&) {},
        DetailWriter::Options{.restFactor = 50.0, .retryRest = std::chrono::milliseconds(0)}};
    for (int i = 0; i < 2000; ++i) {
        clock.set(at(2008, 3, 15, 12, i / 60, i % 60));
        fast.Log();
    }
    EXPECT_TRUE(fast.flush());
    const V all = lines();
    ASSERT_EQ(all.size(), 6u + 2000u + 1u);
    EXPECT_EQ(all[6], rowAt(at(2008, 3, 15, 12, 1999 / 60, 1999 % 60)));
    EXPECT_EQ(all[2005], rowAt(at(2008, 3, 15, 12, 0, 0)));
    EXPECT_LT(fast.writer().stats().writes, 2000u);
}

}  // namespace
}  // namespace zeadc
