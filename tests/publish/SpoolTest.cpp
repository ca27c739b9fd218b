/*
 * Checks the queue that holds outgoing rows while the broker is away: a bounded part in memory,
 * with further rows spilled to segment files in a folder. Most tests push numbered rows, then
 * drain the spool and compare the sequence numbers, which shows loss, repetition and wrong order
 * at once. A restart is played by closing one spool in an inner block and opening another on the
 * same folder. The last tests do the same kind of check through Publisher, with a session that
 * sends nothing.
 */
#include "publish/Spool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "publish/Publisher.h"
#include "support/TempWorkDir.h"

namespace zeadc {
namespace {

using test::TempWorkDir;

// The payload repeats the sequence number, so a row read back can be matched with the one written.
Outgoing row(std::uint64_t seq) {
    Outgoing e;
    e.leaf = "row";
    e.seq = seq;
    e.payload = "{\"seq\":" + std::to_string(seq) + "}";
    e.plain = {"1", "2", "3", "4.5", "-6"};
    return e;
}

// Taking removes the rows, so sizes and files of a filled spool have to be checked before this
// call.
std::vector<std::uint64_t> drain(Spool& spool) {
    std::vector<std::uint64_t> seqs;
    while (auto e = spool.take()) seqs.push_back(e->seq);
    return seqs;
}

// Both ends are included, and the result is empty when from is greater than to.
std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint64_t> r;
    for (auto i = from; i <= to; ++i) r.push_back(i);
    return r;
}

// Counts by the start of the name, so a leftover temporary file of a segment would be counted too.
std::size_t segmentFiles(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        n += f.path().filename().string().starts_with(".ZE_adcMqtt.spool.");
    return n;
}

TEST(Spool, LineReadsBackAsWritten) {
    Outgoing back;
    // The written line ends with a line break, which the parser does not expect, so the last
    // character is cut off.
    ASSERT_TRUE(parseSpoolLine(spoolLine(row(7)).substr(0, spoolLine(row(7)).size() - 1), back));
    EXPECT_EQ(back.seq, 7u);
    EXPECT_EQ(back.payload, "{\"seq\":7}");
    EXPECT_EQ(back.plain[3], "4.5");
    // The x stands where the sequence number belongs.
    EXPECT_FALSE(parseSpoolLine("row\tx\t{}", back));
}

TEST(Spool, SpillsToDiskAndGivesEverythingBackInOrder) {
    TempWorkDir dir;
    Spool spool({dir.path().string(), 10, 4, 100});
    for (std::uint64_t i = 1; i <= 50; ++i) spool.push(row(i));
    EXPECT_EQ(spool.size(), 50u);
    EXPECT_GT(segmentFiles(dir.path()), 0u);
    // Two taken and not delivered go back to the front.
    auto first = spool.take();
    auto second = spool.take();
    // The rows are listed oldest first, so row 1 is again the next one taken.
    spool.pushFront({*first, *second});
    EXPECT_EQ(drain(spool), range(1, 50));
    EXPECT_EQ(spool.dropped(), 0u);
    // A segment file is gone once its rows have been taken; otherwise the next run would send them
    // again.
    EXPECT_EQ(segmentFiles(dir.path()), 0u);
}

TEST(Spool, OverflowDropsTheOldestAndCountsThem) {
    TempWorkDir dir;
    {
        Spool memoryOnly({dir.path().string(), 10, 4, 0});
        for (std::uint64_t i = 1; i <= 25; ++i) memoryOnly.push(row(i));
        // With no room on disk only the 10 newest of 25 rows stay: 1 to 15 are dropped and 16 to
        // 25 remain.
        EXPECT_EQ(memoryOnly.dropped(), 15u);
        EXPECT_EQ(drain(memoryOnly), range(16, 25));
    }
    Spool spool({dir.path().string(), 10, 5, 20});
    for (std::uint64_t i = 1; i <= 100; ++i) spool.push(row(i));
    EXPECT_LE(spool.size(), spool.bound());
    const auto kept = drain(spool);
    EXPECT_EQ(spool.dropped() + kept.size(), 100u);
    // How many rows are kept is left open, but they must be the newest without a gap: if 28 are
    // kept, they are 73 to 100 and 72 count as dropped.
    EXPECT_EQ(kept, range(101 - kept.size(), 100));
}

TEST(Spool, SegmentsLeftByARunThatEndedAreSentFirst) {
    TempWorkDir dir;
    {
        Spool before({dir.path().string(), 4, 4, 100});
        for (std::uint64_t i = 1; i <= 9; ++i) before.push(row(i));
    }
    // The first spool is closed by now, and the rows it still held in memory must be on disk with
    // the others for 1 to 9 to come back.
    Spool after({dir.path().string(), 4, 4, 100});
    after.push(row(100));
    auto expected = range(1, 9);
    expected.push_back(100);
    EXPECT_EQ(drain(after), expected);
}

TEST(Spool, RowsInMemoryAndGivenBackStayInOrderForTheNextRun) {
    TempWorkDir dir;
    {
        Spool before({dir.path().string(), 4, 4, 100});
        for (std::uint64_t i = 1; i <= 9; ++i) before.push(row(i));
        // Row 1 is taken and not given back, which counts as delivered, so the next run starts at
        // 2.
        before.take();  // delivered
        auto second = before.take();
        auto third = before.take();
        before.pushFront({*second, *third});  // taken and not delivered
    }
    Spool after({dir.path().string(), 4, 4, 100});
    EXPECT_EQ(drain(after), range(2, 9));
    EXPECT_EQ(after.dropped(), 0u);
}

TEST(Spool, AWriteCutShortIsNotTakenForASegment) {
    TempWorkDir dir;
    {
        Spool before({dir.path().string(), 2, 2, 100});
        for (std::uint64_t i = 1; i <= 3; ++i) before.push(row(i));
    }
    // The name begins like a segment's but has a temporary ending. Reading it would add row 5 and
    // make the size 4.
    std::ofstream(dir.path() / ".ZE_adcMqtt.spool.2.tmp-4242-AbCdEf") << "row\t5\t{}\n";
    Spool after({dir.path().string(), 2, 2, 100});
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(drain(after), range(1, 3));
    EXPECT_EQ(after.diskError(), "");
    EXPECT_EQ(after.dropped(), 0u);
}

// A broker that is never reached: everything stays in the spool.
struct AwaySession : BrokerSession {
    void wake() override {}
    SessionStatus status() const override { return {}; }
};

TEST(Spool, RowsOfARunAfterOneThatLeftRowsAreNumberedAfterThem) {
    TempWorkDir dir;
    const SessionFactory away = [](const MqttSettings&, std::shared_ptr<Outbox>) {
        return std::make_unique<AwaySession>();
    };
    MqttSettings on;
    on.enabled = true;
    const Spool::Options spool{dir.path().string(), 2, 2, 100};
    {
        Publisher before(spool, away);
        before.apply(on);
        for (int i = 0; i < 5; ++i) before.publishRow({}, {});
        // The first run must really have numbered its rows up to 5, or the 6 expected below would
        // prove nothing.
        ASSERT_EQ(before.lastSeq(), 5u);
    }
    Publisher after(spool, away);
    after.apply(on);
    after.publishRow({}, {});
    EXPECT_EQ(after.lastSeq(), 6u);
}

// A session's thread left in a name lookup keeps its outbox when publishing goes off:
// switched on again, publishing goes on with that outbox, not with a second spool beside it.
TEST(Spool, PublishingOffAndOnAgainKeepsOneOutbox) {
    TempWorkDir dir;
    // Holding the pointers keeps the first outbox alive, as a lingering session would, so a second
    // one could not turn up at the same address and pass for it.
    std::vector<std::shared_ptr<Outbox>> given;
    const SessionFactory away = [&given](const MqttSettings&, std::shared_ptr<Outbox> outbox) {
        given.push_back(std::move(outbox));
        return std::make_unique<AwaySession>();
    };
    MqttSettings on;
    on.enabled = true;
    MqttSettings off = on;
    off.enabled = false;
    Publisher publisher({dir.path().string(), 2, 2, 100}, away);
    publisher.apply(on);
    for (int i = 0; i < 5; ++i) publisher.publishRow({}, {});
    publisher.apply(off);
    publisher.apply(on);
    // The factory runs once for each switching on and not for the switching off.
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0], given[1]);
    EXPECT_EQ(publisher.status().waiting, 5u);
}

}  // namespace
}  // namespace zeadc
