#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "detail_log/DetailJournal.h"
#include "detail_log/DetailStore.h"
#include "platform/Text.h"
#include "support/FakeDetailDisk.h"

namespace zeadc {
namespace {

using std::chrono::milliseconds;
using V = std::vector<std::string>;

const std::string kDay = "Детализация_03.15.08.txt";
const std::string kNextDay = "Детализация_03.16.08.txt";

// Rewrites that run at once, or, while held, wait for the test to let them run: a rewrite
// that takes as long as the test likes on a slow disk, while virtual time goes on.
struct HeldRewrites final : DetailStore::Rewrites {
    bool hold = false;
    std::function<void()> job;

    void start(std::function<void()> j) override {
        if (hold)
            job = std::move(j);
        else
            j();
    }
    void wait() override {
        if (job) std::exchange(job, {})();
    }
};

// The detail writer's loop on virtual time over files in memory.
class DetailStoreTest : public ::testing::Test {
  protected:
    using Time = DetailStore::Time;

    DetailStoreTest() { start(); }

    // A start of the program: the store takes in what the journals hold.
    void start() {
        store.emplace(
            disk, rewrites, [this] { return now; }, options);
        store->recover();
    }
    // Power lost, then the next start, which merges what was recovered at its first turn.
    // A rewrite held up is cut off where it stood.
    void crashAndRestart() {
        rewrites.job = {};
        rewrites.hold = false;
        disk.crash();
        disk.failRemoves = disk.failWrites = false;
        start();
        store->work(false);
    }
    // The writer runs whenever something is due, up to `until`.
    void runUntil(Time until) {
        for (int turns = 0;; ++turns) {
            const Time due = store->nextDue();
            if (due > until) break;
            ASSERT_LT(turns, 10000) << "due again and again, and nothing done";
            now = std::max(now, due);
            store->work(false);
        }
        now = until;
    }
    void advance(milliseconds d) { runUntil(now + d); }
    DetailChange change(DetailChange::Kind kind, const std::string& path = kDay) {
        DetailChange c;
        c.kind = kind;
        c.path = path;
        c.header = header(path);
        return c;
    }
    DetailChange row(int n, const std::string& path = kDay) {
        DetailChange c = change(DetailChange::Kind::Row, path);
        c.line = rowText(n);
        return c;
    }
    static std::string rowText(int n) { return "row " + std::to_string(n); }
    static std::shared_ptr<const DetailHeaderLines> header(const std::string& path) {
        return std::make_shared<const DetailHeaderLines>(*headerOfDetailFile(path));
    }
    // Posted and taken at once, as the writer thread does.
    void post(DetailChange c) {
        store->take({std::move(c)});
        store->work(false);
    }
    void flush() { store->work(true); }

    V lines(const std::string& path = kDay) const {
        const auto f = disk.files.find(path);
        return f == disk.files.end() ? V{} : splitLines(f->second.bytes);
    }
    V expand(const std::string& path, const V& tokens) const {
        V out;
        for (const std::string& t : tokens) {
            if (t == "H") {
                const auto h = header(path);
                out.insert(out.end(), h->begin(), h->end());
            } else if (t == "S") {
                out.push_back(separatorLine());
            } else {
                out.push_back(rowText(std::stoi(t.substr(1))));
            }
        }
        return out;
    }

    test::FakeDetailDisk disk;
    HeldRewrites rewrites;
    DetailStore::Options options;
    Time now = Time{} + std::chrono::hours(1);
    std::optional<DetailStore> store;
};

// A case: the steps, then the day files. Steps: r a row (then 100 ms pass), w a second
// passes, F everything written now, s "Стоп" (a block closed, written now), c the start-up
// block close, ! power lost and the program started again, T the newest journal's last
// record torn, K the next rewrite cut before its rename, L the journals outlive the next
// rewrites (as when the power goes right after a rename) and l no more, m two rows arrive
// while the next rewrite copies, y the rows from here on are the next day's.
struct JournalCase {
    const char* name;
    std::string steps;
    V day;
    V nextDay;
};

class JournalRulesTest : public DetailStoreTest, public ::testing::WithParamInterface<JournalCase> {
  protected:
    void step(char s) {
        switch (s) {
            case 'r':
                post(row(++rows, path));
                advance(milliseconds(100));
                break;
            case 'w':
                advance(milliseconds(1000));
                break;
            case 'F':
                flush();
                break;
            case 's':
            case 'c':
                post(change(DetailChange::Kind::CloseBlock, path));
                flush();
                break;
            case '!':
                crashAndRestart();
                break;
            case 'T': {
                auto& f = disk.files.at(disk.journals().back());
                f.bytes.resize(f.bytes.size() - 4);
                f.synced = f.bytes;
                break;
            }
            case 'K':
                disk.failRename = true;
                break;
            case 'L':
                disk.failRemoves = true;
                break;
            case 'l':
                disk.failRemoves = false;
                break;
            case 'm':
                rewrites.hold = true;
                while (!rewrites.job) advance(milliseconds(100));
                step('r');
                step('r');
                rewrites.hold = false;
                rewrites.wait();
                store->work(false);
                break;
            case 'y':
                path = kNextDay;
                break;
            default:
                FAIL() << "unknown step " << s;
        }
    }
    int rows = 0;
    std::string path = kDay;
};

TEST_P(JournalRulesTest, DayFilesAfterTheSteps) {
    const JournalCase& c = GetParam();
    std::vector<std::string> errors;
    for (char s : c.steps) {
        step(s);
        for (std::string& e : store->takeErrors()) errors.push_back(std::move(e));
    }
    EXPECT_EQ(lines(kDay), expand(kDay, c.day));
    EXPECT_EQ(lines(kNextDay), expand(kNextDay, c.nextDay));
    // Only a rewrite cut on purpose fails; a torn record is not an error.
    EXPECT_EQ(errors.size(), c.steps.find('K') == std::string::npos ? 0u : 1u);
    // Whatever is merged leaves no journal behind.
    if (store->unmerged() == 0 && !disk.failRemoves) {
        EXPECT_EQ(disk.journals(), V{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalRulesTest,
    ::testing::Values(
        JournalCase{"RowsOlderThanASecondSurvive", "rrrw!", V{"H", "R3", "R2", "R1", "S"}, V{}},
        JournalCase{"ARowNotYetSyncedMayGo", "rr!", V{"H", "R1", "S"}, V{}},
        JournalCase{"EveryRowOnceInOrder", "rrrrr!rrw!",
                    V{"H", "R7", "R6", "R5", "R4", "R3", "R2", "R1", "S"}, V{}},
        JournalCase{"NotTwiceWhenTheJournalOutlivesTheRewrite", "rrrLF!",
                    V{"H", "R3", "R2", "R1", "S"}, V{}},
        // A journal that outlived its merge is not merged again into a file written since.
        JournalCase{"NotTwiceWhenTheJournalOutlivesALaterRewrite", "rrLFlrF!",
                    V{"H", "R3", "R2", "R1", "S"}, V{}},
        JournalCase{"ARewriteCutBeforeItsRenameIsDoneOnce", "rrrKF!", V{"H", "R3", "R2", "R1", "S"},
                    V{}},
        JournalCase{"RowsArrivingDuringARewriteKeepTheirPlace", "rrmLFw!",
                    V{"H", "R4", "R3", "R2", "R1", "S"}, V{}},
        JournalCase{"ATornLastRecordLosesOnlyItself", "rrrrrT!",
                    V{"H", "R4", "R3", "R2", "R1", "S"}, V{}},
        JournalCase{"BlocksAcrossACrash", "rrsrrrrr!c",
                    V{"H", "S", "R7", "R6", "R5", "R4", "R3", "S", "R2", "R1", "S"}, V{}},
        JournalCase{"EachDaysJournalGoesIntoItsOwnFile", "rrryrrr!", V{"H", "R3", "R2", "R1", "S"},
                    V{"H", "R4", "S"}}),
    [](const auto& c) { return std::string(c.param.name); });

// Power lost at any moment of a run: the day file holds every row taken half a second or
// more before, once each and in order, and nothing but rows that were taken.
TEST_F(DetailStoreTest, APowerCutAnywhereKeepsEveryRowOlderThanASecond) {
    const Time begin = now;
    for (int cutAt = 0; cutAt < 3000; cutAt += 70) {
        SCOPED_TRACE(cutAt);
        disk.files.clear();
        now = begin;
        start();
        int taken = 0;
        while (now < begin + milliseconds(cutAt)) {
            post(row(++taken));
            advance(milliseconds(100));
        }
        crashAndRestart();
        const V after = lines();
        const int kept = after.empty() ? 0 : static_cast<int>(after.size()) - 7;
        ASSERT_GE(kept, taken - 5) << "rows older than half a second lost";
        V expected = expand(kDay, {"H"});
        for (int n = kept; n >= 1; --n) expected.push_back(rowText(n));
        expected.push_back(separatorLine());
        if (kept > 0) {
            EXPECT_EQ(after, expected);
        }
    }
}

// A rewrite held up for seconds (a slow disk's copy, final sync and rename) holds up no
// journal sync: a crash at any moment meanwhile keeps every row taken a second before, once
// each and in order; and when the rewrite ends the day file has them all.
TEST_F(DetailStoreTest, ARewriteHeldUpForSecondsLeavesEveryRowASecondOldSafe) {
    rewrites.hold = true;
    const Time begin = now;
    Time heldSince = Time::max();
    int taken = 0;
    while (now < begin + std::chrono::seconds(8)) {
        post(row(++taken));
        advance(milliseconds(100));
        if (rewrites.job && heldSince == Time::max()) heldSince = now;
        // The power lost now, and the next start, on a copy of the disk.
        test::FakeDetailDisk after = disk;
        after.crash();
        HeldRewrites inPlace;
        DetailStore restarted(
            after, inPlace, [this] { return now; }, options);
        restarted.recover();
        restarted.work(true);
        const auto file = after.files.find(kDay);
        const V l = file == after.files.end() ? V{} : splitLines(file->second.bytes);
        const int kept = l.empty() ? 0 : static_cast<int>(l.size()) - 7;
        ASSERT_GE(kept, taken - 9) << "a row a second old lost at " << taken;
        V expected = expand(kDay, {"H"});
        for (int n = kept; n >= 1; --n) expected.push_back(rowText(n));
        expected.push_back(separatorLine());
        if (kept > 0) {
            ASSERT_EQ(l, expected) << taken;
        }
    }
    ASSERT_TRUE(rewrites.job) << "the first rewrite is still under way";
    EXPECT_LE(heldSince, begin + std::chrono::seconds(2));
    EXPECT_LE(store->stats().longestToDisk, options.syncEvery);

    rewrites.hold = false;
    rewrites.wait();
    flush();
    V all = expand(kDay, {"H"});
    for (int n = taken; n >= 1; --n) all.push_back(rowText(n));
    all.push_back(separatorLine());
    EXPECT_EQ(lines(), all);
    EXPECT_EQ(disk.journals(), V{});
}

TEST_F(DetailStoreTest, AnEditSavedDuringARewriteIsKeptAndTheRowsGoOnTopOfIt) {
    post(row(1));
    flush();
    V edited = lines();
    edited.insert(edited.begin() + 6, "by hand");
    std::string bytes;
    for (const auto& l : edited) bytes += l + "\r\n";
    post(row(2));
    disk.editDuringRewrite = bytes;
    flush();
    V expected = expand(kDay, {"H", "R2"});
    expected.push_back("by hand");
    const V rest = expand(kDay, {"R1", "S"});
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(store->takeErrors().empty());
}

// A disk that refuses every write: the rows wait in memory, each failed rewrite says so
// in the same words (one box that counts them), and the first write that works has them all.
TEST_F(DetailStoreTest, AFailingDiskKeepsEveryRowAndTriesAgain) {
    post(row(1));
    flush();
    const V before = lines();
    disk.failWrites = true;
    for (int n = 2; n <= 6; ++n) {
        post(row(n));
        advance(milliseconds(1500));
    }
    const std::vector<std::string> errors = store->takeErrors();
    ASSERT_GE(errors.size(), 2u);
    for (const std::string& e : errors) EXPECT_EQ(e, errors[0]);
    EXPECT_NE(errors[0].find(kDay), std::string::npos);
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(store->unmerged(), 5u);
    // The tries back off, to a rest of maxRetryRest at most.
    disk.failWrites = false;
    advance(options.maxRetryRest);
    EXPECT_EQ(lines(), expand(kDay, {"H", "R6", "R5", "R4", "R3", "R2", "R1", "S"}));
    EXPECT_EQ(store->unmerged(), 0u);
}

// A day file that cannot be replaced for an hour (read-only, or a folder in its place) while
// its folder can be written: the rows go on into the one journal it had, no journal or held
// descriptor is added per try, the tries back off and say so in the same words each time;
// then, writable again, the file holds every row once and in order and the journal is gone.
struct UnwritableCase {
    const char* name;
    milliseconds every;  // between the writer's turns
    int rowsPerTurn;
    std::chrono::minutes unwritable;
    // Each try takes a second before it fails, longer than a sync may wait.
    bool slowTries;
    std::size_t mostJournals;
};

class UnwritableDayFileTest : public DetailStoreTest,
                              public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableDayFileTest, ItKeepsOneJournalAndEveryRow) {
    const UnwritableCase& c = GetParam();
    // One header for all: an hour at "MAX" is 3.6 million rows in memory.
    const auto shared = header(kDay);
    auto rowOf = [&](int n) {
        DetailChange r;
        r.kind = DetailChange::Kind::Row;
        r.path = kDay;
        r.header = shared;
        r.line = rowText(n);
        return r;
    };
    int n = 0;
    post(rowOf(n));
    flush();
    disk.failDayFiles = true;
    rewrites.hold = c.slowTries;
    std::size_t mostJournals = 0, mostOpen = 0;
    Time heldSince = Time::max();
    const Time end = now + c.unwritable;
    while (now < end) {
        std::vector<DetailChange> batch;
        for (int k = 0; k < c.rowsPerTurn; ++k) batch.push_back(rowOf(++n));
        store->take(std::move(batch));
        advance(c.every);
        if (rewrites.job && heldSince == Time::max()) heldSince = now;
        if (rewrites.job && now - heldSince >= std::chrono::seconds(1)) {
            rewrites.wait();
            heldSince = Time::max();
        }
        mostJournals = std::max(mostJournals, disk.journals().size());
        mostOpen = std::max(mostOpen, disk.openJournals.size());
    }
    EXPECT_EQ(mostJournals, c.mostJournals);
    EXPECT_EQ(mostOpen, c.mostJournals) << "a descriptor held for each try";
    EXPECT_EQ(store->unmerged(), static_cast<std::size_t>(n));
    const std::vector<std::string> errors = store->takeErrors();
    ASSERT_FALSE(errors.empty());
    for (const std::string& e : errors) ASSERT_EQ(e, errors[0]);
    EXPECT_LE(errors.size(), static_cast<std::size_t>(c.unwritable / std::chrono::seconds(16) + 10))
        << "tried again at the first rest all along";

    disk.failDayFiles = false;
    rewrites.hold = false;
    rewrites.wait();
    advance(options.maxRetryRest);
    flush();
    EXPECT_EQ(store->unmerged(), 0u);
    EXPECT_EQ(disk.journals(), V{});
    EXPECT_EQ(disk.openJournals.size(), 0u);
    // Every row once, newest first, between the header and the separator.
    const std::string& bytes = disk.files.at(kDay).bytes;
    std::size_t pos = 0;
    auto nextLine = [&] {
        const std::size_t eol = bytes.find("\r\n", pos);
        std::string line = bytes.substr(pos, eol - pos);
        pos = eol == std::string::npos ? bytes.size() : eol + 2;
        return line;
    };
    for (const std::string& h : *shared) ASSERT_EQ(nextLine(), h);
    for (int k = n; k >= 0; --k) ASSERT_EQ(nextLine(), rowText(k)) << "row " << k;
    EXPECT_EQ(nextLine(), separatorLine());
    EXPECT_EQ(pos, bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableDayFileTest,
    ::testing::Values(UnwritableCase{"AnHourAtOneRowASecond", milliseconds(1000), 1,
                                     std::chrono::minutes(60), false, 1},
                      UnwritableCase{"AnHourAtMax", milliseconds(20), 20, std::chrono::minutes(60),
                                     false, 1},
                      // A second journal is begun while the first try runs; none after.
                      UnwritableCase{"TenMinutesAtMaxWithSlowTries", milliseconds(20), 20,
                                     std::chrono::minutes(10), true, 2}),
    [](const auto& c) { return std::string(c.param.name); });

// Neither the day file nor a journal can be written (the folder refuses): the rows wait in
// memory up to a bound the box names, rows beyond it are not kept and a second box says so
// once; written again, the file has every row kept, in order.
TEST_F(DetailStoreTest, AFolderThatRefusesHoldsRowsInMemoryWithinTheBoundItSays) {
    options.memoryRows = 10;
    start();
    post(row(0));
    flush();
    disk.failWrites = true;
    for (int n = 1; n <= 15; ++n) {
        post(row(n));
        advance(milliseconds(1000));
    }
    const std::vector<std::string> errors = store->takeErrors();
    ASSERT_GE(errors.size(), 3u);
    std::size_t fulls = 0;
    for (const std::string& e : errors) {
        if (e.find("следующие строки не сохраняются") != std::string::npos) {
            ++fulls;
            EXPECT_NE(e.find("уже 10"), std::string::npos) << e;
        } else {
            EXPECT_NE(e.find("в памяти (не более 10)"), std::string::npos) << e;
        }
    }
    EXPECT_EQ(fulls, 1u);
    EXPECT_EQ(store->unmerged(), 10u);
    EXPECT_EQ(disk.journals(), V{});
    disk.failWrites = false;
    advance(options.maxRetryRest);
    EXPECT_EQ(lines(), expand(kDay, {"H", "R10", "R9", "R8", "R7", "R6", "R5", "R4", "R3", "R2",
                                     "R1", "R0", "S"}));
}

// At rest a closed block is closed again without reading the file, and a separator taken
// away by hand is put back the next time.
TEST_F(DetailStoreTest, AClosedBlockIsNotReadAgainUntilTheFileChanges) {
    post(row(1));
    post(change(DetailChange::Kind::CloseBlock));
    flush();
    const V closed = lines();
    const std::uint64_t reads = store->stats().filesRead;
    const std::uint64_t writes = store->stats().writes;
    for (int i = 0; i < 100; ++i) post(change(DetailChange::Kind::CloseBlock));
    advance(milliseconds(5000));
    EXPECT_EQ(store->unmerged(), 0u);
    EXPECT_EQ(store->stats().filesRead, reads);
    EXPECT_EQ(store->stats().writes, writes);
    EXPECT_EQ(disk.journals(), V{}) << "nothing journaled at rest";

    V edited = closed;
    edited.erase(edited.begin() + 6);
    std::string bytes;
    for (const auto& l : edited) bytes += l + "\r\n";
    disk.save(kDay, bytes);
    post(change(DetailChange::Kind::CloseBlock));
    flush();
    EXPECT_EQ(lines(), closed);
}

// Long rows once a second for twenty minutes: the day file is never further behind than its
// limit, which grows with the file, and what is written each second stays within the rate
// that limit allows instead of growing with the file.
TEST_F(DetailStoreTest, TheDayFileLagsWithinItsLimitAndItsCostStaysFlat) {
    const int rowsRun = 1200;
    const std::string wide(1000, '0');
    milliseconds longest{0};
    for (int n = 1; n <= rowsRun; ++n) {
        DetailChange c = row(n);
        c.line += " " + wide;
        post(std::move(c));
        advance(milliseconds(1000));
        const auto file = disk.files.find(kDay);
        const std::string top = file == disk.files.end() ? "" : file->second.bytes.substr(0, 4000);
        const V l = splitLines(top);
        const int newest = l.size() > 6 ? std::stoi(l[6].substr(4)) : 0;
        const auto lag = milliseconds(1000) * (n - newest);
        longest = std::max(longest, lag);
        const std::uint64_t size = top.empty() ? 0 : file->second.bytes.size();
        ASSERT_LE(lag, options.lagFor(size) + milliseconds(1000)) << n;
    }
    const auto stats = store->stats();
    const double file = static_cast<double>(disk.files.at(kDay).bytes.size());
    EXPECT_GE(longest, options.lagFor(static_cast<std::uint64_t>(file)) - milliseconds(1000));
    EXPECT_LT(stats.writes, static_cast<std::uint64_t>(rowsRun / 2));
    EXPECT_LT(static_cast<double>(stats.bytesWritten),
              options.lagBytesPerSecond * rowsRun + file * 2);
    EXPECT_NEAR(static_cast<double>(stats.journalBytes), file, file * 0.1);
}

// On a disk where a rewrite takes time by its size, each rewrite starts as much before the
// lag's end as the last one took (scaled to the file it writes), so that it lands in time.
TEST_F(DetailStoreTest, ASlowRewriteStartsSoonEnoughToLandWithinTheLag) {
    options.minLag = options.maxLag = milliseconds(5000);
    options.shareOfFile = 1e9;  // only the age of the oldest row starts a rewrite
    start();
    std::vector<Time> taken{Time{}};  // taken[n]: when row n came
    int written = 0;
    milliseconds worst{0};
    disk.whileWriting = [&](std::size_t bytes) {
        now += std::chrono::microseconds(200) * bytes;
        const V l = lines();
        const int kept = l.size() > 6 ? std::stoi(l[6].substr(4)) : 0;
        // The first rewrite has no earlier one to go by.
        if (++written > 1)
            worst =
                std::max(worst, std::chrono::duration_cast<milliseconds>(now - taken[kept + 1]));
    };
    for (int n = 1; n <= 600; ++n) {
        taken.push_back(now);
        post(row(n));
        const Time next = now + milliseconds(100);
        for (Time due = store->nextDue(); due <= next; due = store->nextDue()) {
            now = std::max(now, due);
            store->work(false);
        }
        now = std::max(now, next);
    }
    EXPECT_GE(written, 8);
    EXPECT_LE(worst, options.maxLag);
    EXPECT_GE(worst, options.maxLag - milliseconds(300)) << "rewritten sooner than it needs";
}

}  // namespace
}  // namespace zeadc
