#include "device/DeviceLink.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/FakeSerialPort.h"

namespace zeadc {
namespace {

using test::FakeSerialPort;

// Bytes by value: zero bytes would end a string literal.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

class DeviceLinkTest : public ::testing::Test {
  protected:
    DeviceLinkTest() {
        port.onRxChar = [this](int count) { link.SerialPort1RxChar(count); };
        port.open();
    }

    // What Start does with the port open: PollIndex 0, the first request, then Timer1 runs.
    void start() {
        state.PollIndex = 0;
        link.Button1Click();
        measuring = true;
    }
    void stop() {
        state.PollIndex = 11;
        measuring = false;
    }
    int timeout() const { return replyTimeoutMs(port.baudIndex()); }

    MeasurementState state;
    FakeSerialPort port;
    VirtualScheduler scheduler;
    bool measuring = false;
    std::string status;
    // Every reply filed: the channel it went to and its count.
    std::vector<std::pair<int, int>> filed;
    int timeouts = 0;
    DeviceLink link{state, port, scheduler, [this] { return measuring; },
                    [this](const std::string& s) {
                        status = s;
                        if (s == kStatusExchanging)
                            filed.emplace_back(state.PollIndex, state.LastCount);
                        if (s == kStatusNoLink) ++timeouts;
                    }};
};

struct ReplyCase {
    std::string bytes;
    int count;
};

class ReplyAssembly : public DeviceLinkTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyAssembly, LastTwoBytesOfTheChunkAreFiledUnderTheAwaitedChannel) {
    start();
    EXPECT_EQ(port.takeWritten(), "1");
    port.arrive(GetParam().bytes);
    EXPECT_EQ(state.RawCount[0], GetParam().count);
    EXPECT_EQ(state.LastCount, GetParam().count);
    EXPECT_EQ(link.ReplyHi() + link.ReplyLo(), GetParam().count);
    EXPECT_EQ(status, "Идёт обмен");
    EXPECT_EQ(port.takeWritten(), "2");
    EXPECT_EQ(state.PollIndex, 2);
}

INSTANTIATE_TEST_SUITE_P(Examples, ReplyAssembly,
                         ::testing::Values(ReplyCase{"\x01\xFF", 511},
                                           ReplyCase{"\x07\x02\x10", 528},
                                           ReplyCase{"\x12\x34", 4660},  // high byte unmasked
                                           ReplyCase{"\xFF\xFF", 65535},
                                           ReplyCase{bytes({0x00, 0x00}), 0}));

TEST_F(DeviceLinkTest, RequestsCycleOverTheFiveChannelsAndEachReplyIsFiledUnderItsOwn) {
    start();
    for (int round = 0; round < 2; ++round)
        for (int k = 1; k <= 5; ++k) port.arrive(bytes({0x00, 10 * k + round}));
    EXPECT_EQ(port.takeWritten(), "12345123451");
    EXPECT_EQ(state.RawCount, (std::array<std::int32_t, 5>{11, 21, 31, 41, 51}));
    EXPECT_EQ(state.PollIndex, 1);
}

TEST_F(DeviceLinkTest, ReplyInPiecesCountsOnceTheLineFallsQuiet) {
    start();
    port.takeWritten();
    port.arrive("\x01");
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_EQ(link.partialReply(), "\x01");
    port.arrive("\xFF");
    scheduler.advance(quietGapMs(port.baudIndex()) - 1);
    EXPECT_EQ(port.takeWritten(), "") << "the reply's last byte may still be on its way";
    EXPECT_EQ(state.RawCount[0], 0);
    scheduler.advance(1);
    EXPECT_EQ(state.RawCount[0], 511);
    EXPECT_EQ(port.takeWritten(), "2");
    // A stray byte in front of a reply in pieces: the last two bytes are the reply.
    port.arrive("\x55");
    port.arrive("\x02");
    scheduler.advance(2);
    port.arrive("\x10");
    // The line is now known to split replies: it waits longer for a late last byte.
    EXPECT_GT(link.QuietTimer().interval(), quietGapMs(port.baudIndex()));
    scheduler.advance(link.QuietTimer().interval());
    EXPECT_EQ(state.RawCount[1], 528);
    EXPECT_EQ(link.partialReply(), "");
    EXPECT_EQ(port.takeWritten(), "3");
    EXPECT_EQ(filed.size(), 2u);
}

TEST_F(DeviceLinkTest, QuietGapOutlastsTheGapsInsideAReplyAtEveryRate) {
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(kBaudRates[i]);
        EXPECT_GE(quietGapMs(i), 5);
        EXPECT_GE(quietGapMs(i) * kBaudRates[i], 3 * 10 * 1000) << "three byte times at least";
        EXPECT_LT(quietGapMs(i), replyTimeoutMs(i));
    }
}

TEST_F(DeviceLinkTest, BytesThatCameBeforeTheRequestAreNotPartOfItsReply) {
    start();
    port.takeWritten();
    port.arrive(bytes({0x00, 0x07}));
    stop();
    port.arrive("\xA5");  // nobody awaits this one
    start();
    EXPECT_EQ(port.discarded, "\xA5");
    EXPECT_EQ(port.takeWritten(), "21");
    port.arrive("\x01");
    scheduler.advance(2);
    port.arrive("\x02");
    scheduler.advance(quietGapMs(port.baudIndex()));
    EXPECT_EQ(state.RawCount[0], 0x0102);
}

// On a busy machine the quiet gap may pass before the last byte of a reply with a stray
// byte in front; that byte then comes in one read with the next reply's high byte.
TEST_F(DeviceLinkTest, ALateTailReadWithTheNextReplyCostsOneReading) {
    const auto gap = [&] { return link.QuietTimer().interval(); };
    start();
    port.takeWritten();
    port.arrive("\xA5");
    scheduler.advance(2);
    port.arrive("\x01");
    scheduler.advance(gap());
    EXPECT_EQ(port.takeWritten(), "2");
    EXPECT_EQ(state.RawCount[0], 0xA501) << "the reading the stray byte fell into";
    // Channel k answers 0x0k5k; the tail 0x51 of channel 1 comes with channel 2's 0x02.
    port.arrive("\x51\x02");
    scheduler.advance(2);
    port.arrive("\x52");
    scheduler.advance(gap());
    for (int k = 3; k <= 12; ++k) {
        const int channel = (k - 1) % 5 + 1;
        ASSERT_EQ(port.takeWritten(), std::string(1, static_cast<char>('0' + channel)));
        port.arrive(std::string(1, static_cast<char>(channel)));
        scheduler.advance(2);
        port.arrive(std::string(1, static_cast<char>(0x50 + channel)));
        scheduler.advance(gap());
    }
    ASSERT_EQ(filed.size(), 12u);
    for (std::size_t i = 1; i < filed.size(); ++i)
        EXPECT_EQ(filed[i].second, filed[i].first * 0x100 + 0x50 + filed[i].first) << i;
}

// The converter answers every request; one stray byte goes in front of one reply, and the
// receive events cut the bytes as a line or an adapter may.
struct StrayCase {
    const char* name;
    int strayBefore;  // the reply it falls into, 0-based
    enum class Cut { Whole, EveryByte, StrayWithHighByte } cut;
    friend void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }
};

class StrayByte : public DeviceLinkTest, public ::testing::WithParamInterface<StrayCase> {
  protected:
    static int countOf(int channel) { return 0x0100 * channel + 0x11 * channel; }

    // Plays the converter for `replies` requests: its bytes go out in order, each piece 2 ms
    // after the one before, and a request is answered once the earlier reply is out.
    void playDevice(int replies) {
        std::string pending;
        std::vector<std::size_t> cuts;  // sizes of the pieces still to send
        int answered = 0;
        for (int guard = 0; guard < 10000 && (answered < replies || !pending.empty()); ++guard) {
            if (!pending.empty()) {
                const std::size_t n = cuts.front();
                cuts.erase(cuts.begin());
                const std::string piece = pending.substr(0, n);
                pending.erase(0, n);
                port.arrive(piece);
                scheduler.advance(2);
                continue;
            }
            const std::string requests = port.takeWritten();
            if (requests.empty()) {
                scheduler.advance(1);
                continue;
            }
            for (char r : requests) {
                const int count = countOf(r - '0');
                const bool stray = answered == GetParam().strayBefore;
                std::string reply = bytes({count >> 8, count & 0xFF});
                if (stray) reply.insert(reply.begin(), '\xA5');
                pending += reply;
                switch (GetParam().cut) {
                    case StrayCase::Cut::Whole:
                        cuts.push_back(reply.size());
                        break;
                    case StrayCase::Cut::EveryByte:
                        cuts.insert(cuts.end(), reply.size(), 1);
                        break;
                    case StrayCase::Cut::StrayWithHighByte:
                        if (stray) {
                            cuts.insert(cuts.end(), {2, 1});
                        } else {
                            cuts.insert(cuts.end(), {1, 1});
                        }
                        break;
                }
                ++answered;
            }
        }
    }
};

TEST_P(StrayByte, CostsAtMostTheReadingItFallsInto) {
    start();
    playDevice(20);
    ASSERT_GE(filed.size(), 19u);
    int wrong = 0;
    for (const auto& [channel, count] : filed) {
        ASSERT_TRUE(channel >= 1 && channel <= 5);
        if (count != countOf(channel)) ++wrong;
        for (int other = 1; other <= 5; ++other) {
            if (other == channel) continue;
            EXPECT_NE(count, countOf(other)) << "misfiled";
        }
    }
    EXPECT_LE(wrong, 1);
    for (std::size_t i = filed.size() - 5; i < filed.size(); ++i)
        EXPECT_EQ(filed[i].second, countOf(filed[i].first)) << "still misframed at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, StrayByte,
    ::testing::Values(StrayCase{"FirstReplyWhole", 0, StrayCase::Cut::Whole},
                      StrayCase{"WholeReplies", 7, StrayCase::Cut::Whole},
                      StrayCase{"EveryByteApart", 7, StrayCase::Cut::EveryByte},
                      StrayCase{"FirstReplyEveryByteApart", 0, StrayCase::Cut::EveryByte},
                      StrayCase{"StrayReadWithTheHighByte", 7, StrayCase::Cut::StrayWithHighByte},
                      StrayCase{"LastOfACycle", 4, StrayCase::Cut::StrayWithHighByte}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(DeviceLinkTest, MissingReplyTimesOutDropsThePartialReplyAndAsksAgain) {
    start();
    port.takeWritten();
    port.arrive(bytes({0x01, 0x00}));  // channel 1 answered
    port.takeWritten();
    status = "Идёт обмен";
    port.arrive("\x07");  // channel 2 starts to answer, then falls silent
    scheduler.advance(timeout() - 1);
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_EQ(status, "Идёт обмен");
    scheduler.advance(1);
    EXPECT_EQ(status, "Нет связи");
    EXPECT_EQ(port.takeWritten(), "2");
    EXPECT_EQ(link.partialReply(), "");
    EXPECT_EQ(state.PollIndex, 2);
    // Still silent: asked again every time-out.
    scheduler.advance(timeout());
    EXPECT_EQ(port.takeWritten(), "2");
    // The device answers again: filed under the right channel; the next request waits one
    // reply time for a late twin of the repeated request, then the loop resumes.
    port.arrive(bytes({0x00, 0x2A}));
    EXPECT_EQ(state.RawCount[1], 42);
    EXPECT_EQ(status, "Идёт обмен");
    EXPECT_EQ(port.takeWritten(), "");
    scheduler.advance(timeout());
    EXPECT_EQ(port.takeWritten(), "3");
    EXPECT_EQ(status, "Идёт обмен");
}

// A slow device answers the first request after the time-out as well as the repeated one:
// both replies belong to the same channel and the loop keeps one request in circulation.
TEST_F(DeviceLinkTest, LateReplyAfterAResendIsNotTakenForTheNextChannel) {
    start();
    EXPECT_EQ(port.takeWritten(), "1");
    scheduler.advance(timeout());
    EXPECT_EQ(port.takeWritten(), "1");
    port.arrive(bytes({0x00, 100}));  // the late reply to the first "1"
    port.arrive(bytes({0x00, 101}));  // the reply to the repeated "1"
    EXPECT_EQ(state.RawCount[0], 101);
    EXPECT_EQ(port.takeWritten(), "2");
    port.arrive(bytes({0x00, 200}));
    EXPECT_EQ(state.RawCount[1], 200);
    EXPECT_EQ(port.takeWritten(), "3");
    port.arrive(bytes({0x00, 250}));
    EXPECT_EQ(state.RawCount[2], 250);
    EXPECT_EQ(port.takeWritten(), "4");
}

TEST_F(DeviceLinkTest, NoResendWhileAReplyInPiecesIsArriving) {
    port.setBaudIndex(0);  // 110 baud: the quiet wait is a good part of the reply time
    start();
    port.takeWritten();
    // The high byte comes late; the reply time runs again from it.
    scheduler.advance(timeout() - 10);
    port.arrive("\x01");
    scheduler.advance(timeout() - 1);
    EXPECT_EQ(port.takeWritten(), "");
    // The low byte completes the reply; the quiet wait that ends it outlasts the reply time
    // the request began with, and nothing is sent meanwhile.
    port.arrive("\xFF");
    EXPECT_FALSE(scheduler.armed(link.ReplyTimer()));
    scheduler.advance(quietGapMs(0) - 1);
    EXPECT_EQ(port.takeWritten(), "");
    scheduler.advance(1);
    EXPECT_EQ(state.RawCount[0], 511);
    EXPECT_EQ(port.takeWritten(), "2");
    EXPECT_EQ(timeouts, 0);
    // A high byte with nothing after it is still asked again a reply time later.
    port.arrive("\x02");
    scheduler.advance(timeout());
    EXPECT_EQ(port.takeWritten(), "2");
    EXPECT_EQ(timeouts, 1);
}

// The converter on a slow line, in virtual time: each byte either way takes its byte time
// on one shared line, the device answers a request once it is through, and every reply
// byte comes in a receive event of its own, a pause after the one before.
struct SlowLineCase {
    const char* name;
    int baudIndex;
    int pauseMs;     // between the bytes of a reply
    int strayEvery;  // a stray byte in front of every n-th reply; 0: none
    bool outputs;    // the six output commands every 500 ms, as the program sends them
    friend void PrintTo(const SlowLineCase& c, std::ostream* os) { *os << c.name; }
};

class SlowLine : public DeviceLinkTest, public ::testing::WithParamInterface<SlowLineCase> {
  protected:
    static int countOf(int channel) { return 0x0100 * (channel % 4) + 0x11 * channel; }

    // Plays the line for ms milliseconds; returns the requests the device received.
    std::string play(int ms) {
        const SlowLineCase& c = GetParam();
        port.setBaudIndex(c.baudIndex);
        const int byteMs = (10 * 1000 + kBaudRates[c.baudIndex] - 1) / kBaudRates[c.baudIndex];
        Timer outputs(scheduler, "Timer3", 500, c.outputs);
        outputs.onTimer = [this] { link.klu4i(); };
        std::deque<std::pair<std::int64_t, char>> toHost;  // when each byte is through
        std::int64_t lineFree = 0;
        std::string requests;
        start();
        for (int t = 0; t < ms; ++t) {
            while (!toHost.empty() && toHost.front().first <= scheduler.now()) {
                port.arrive(std::string(1, toHost.front().second));
                toHost.pop_front();
            }
            for (char b : port.takeWritten()) {
                lineFree = std::max(lineFree, scheduler.now()) + byteMs;
                if (b < '1' || b > '5') continue;
                requests += b;
                std::string reply = bytes({countOf(b - '0') >> 8, countOf(b - '0') & 0xFF});
                if (c.strayEvery > 0 && requests.size() % c.strayEvery == 0)
                    reply.insert(reply.begin(), '\xA5');
                for (std::size_t i = 0; i < reply.size(); ++i) {
                    lineFree += byteMs + (i > 0 ? c.pauseMs : 0);
                    toHost.emplace_back(lineFree, reply[i]);
                }
            }
            scheduler.advance(1);
        }
        return requests;
    }
};

TEST_P(SlowLine, EveryReplyInPiecesIsFiledAndNoRequestIsSentTwice) {
    const std::string requests = play(60'000);
    ASSERT_GE(requests.size(), 20u);
    for (std::size_t i = 0; i < requests.size(); ++i)
        ASSERT_EQ(requests[i], static_cast<char>('1' + i % 5)) << "request " << i << " resent";
    EXPECT_EQ(timeouts, 0);
    // All but the reply still on its way when the time ran out.
    EXPECT_GE(filed.size() + 1, requests.size());
    for (std::size_t i = 0; i < filed.size(); ++i)
        EXPECT_EQ(filed[i].second, countOf(filed[i].first)) << "reading " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SlowLine,
    ::testing::Values(SlowLineCase{"Baud110", 0, 0, 0, false},
                      SlowLineCase{"Baud110PausesAndStrayBytes", 0, 300, 3, false},
                      SlowLineCase{"Baud300BehindOutputCommands", 1, 0, 0, true},
                      SlowLineCase{"Baud300PausesStrayBytesAndOutputs", 1, 90, 3, true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(DeviceLinkTest, ReplyTimeOutScalesWithTheBaudRate) {
    EXPECT_GT(replyTimeoutMs(0), replyTimeoutMs(6));
    EXPECT_GE(replyTimeoutMs(0), 12 * 10 * 1000 / 110);  // slowest rate: the line time alone
    EXPECT_GE(replyTimeoutMs(6), replyTimeoutMs(14));
    EXPECT_EQ(replyTimeoutMs(-1), replyTimeoutMs(6));
    EXPECT_EQ(replyTimeoutMs(15), replyTimeoutMs(6));

    port.setBaudIndex(0);
    start();
    port.takeWritten();
    scheduler.advance(replyTimeoutMs(6));
    EXPECT_EQ(port.takeWritten(), "") << "110 baud waits longer than 9600";
    scheduler.advance(replyTimeoutMs(0) - replyTimeoutMs(6));
    EXPECT_EQ(port.takeWritten(), "1");
}

TEST_F(DeviceLinkTest, NoResendOnceMeasurementStoppedOrPortClosed) {
    start();
    stop();
    scheduler.advance(10 * timeout());
    EXPECT_EQ(port.takeWritten(), "1");
    EXPECT_FALSE(scheduler.armed(link.ReplyTimer()));

    start();
    port.close();
    scheduler.advance(10 * timeout());
    EXPECT_EQ(port.takeWritten(), "1");
    EXPECT_FALSE(scheduler.armed(link.ReplyTimer()));
}

TEST_F(DeviceLinkTest, BytesThatArriveWhileStoppedWaitAndAreDroppedWithTheFirstReply) {
    port.arrive("\x05\x06\x07");
    EXPECT_EQ(port.input, "\x05\x06\x07");
    EXPECT_EQ(state.RawCount[0], 0);
    EXPECT_EQ(port.takeWritten(), "");
    start();
    EXPECT_EQ(port.takeWritten(), "1");
    port.arrive("\x01\xFF");
    EXPECT_EQ(state.RawCount[0], 511);
    EXPECT_EQ(port.input, "");
}

// Start pressed while the loop runs puts a second request into circulation; each reply
// is filed under the channel PollIndex names when it arrives, and both chains go on.
TEST_F(DeviceLinkTest, StartPressedTwiceKeepsTwoRequestsInCirculation) {
    start();
    port.arrive(bytes({0x00, 0x01}));  // reply to "1"; "2" goes out
    start();                           // "1" again while "2" is outstanding
    EXPECT_EQ(port.takeWritten(), "121");
    port.arrive(bytes({0x00, 0x02}));  // the reply to "2", filed under channel 1
    port.arrive(bytes({0x00, 0x03}));  // the reply to "1", filed under channel 2
    EXPECT_EQ(state.RawCount[0], 2);
    EXPECT_EQ(state.RawCount[1], 3);
    EXPECT_EQ(port.takeWritten(), "23");
    // Both replies of one event count once: the chains merge into one.
    port.arrive(bytes({0x00, 0x04, 0x00, 0x05}));
    EXPECT_EQ(state.RawCount[2], 5);
    EXPECT_EQ(port.takeWritten(), "4");
}

TEST_F(DeviceLinkTest, AfterStopRequestsAreNotSentAndPollIndexCountsOn) {
    start();
    stop();
    port.takeWritten();
    link.Button1Click();
    EXPECT_EQ(state.PollIndex, 12);
    EXPECT_EQ(port.takeWritten(), "");
    port.close();
    link.Button1Click();
    EXPECT_EQ(state.PollIndex, 12) << "a closed port leaves everything as it is";
}

TEST_F(DeviceLinkTest, OutputCommandsSendCapitalLettersOnlyForExactlyOne) {
    state.OutputOn = {1, 0, 2, 1, -1, 1};
    link.klu4i();
    EXPECT_EQ(port.takeWritten(), "AbcDeF");
    port.close();
    link.klu4i();
    EXPECT_EQ(port.takeWritten(), "");
}

TEST_F(DeviceLinkTest, AllOffSendsSixSmallLettersAndKeepsOutputOn) {
    state.OutputOn = {1, 1, 1, 1, 1, 1};
    link.allOff();
    EXPECT_EQ(port.takeWritten(), "abcdef");
    EXPECT_EQ(state.OutputOn, (std::array<std::int32_t, 6>{1, 1, 1, 1, 1, 1}));
    link.klu4i();
    EXPECT_EQ(port.takeWritten(), "ABCDEF");
    port.close();
    link.allOff();
    EXPECT_EQ(port.takeWritten(), "");
}

TEST_F(DeviceLinkTest, ModemLinesWriteTheLinkStatus) {
    using Handler = void (DeviceLink::*)(bool);
    for (Handler h : {&DeviceLink::SerialPort1CTSChange, &DeviceLink::SerialPort1DSRChange,
                      &DeviceLink::SerialPort1RLSDChange}) {
        (link.*h)(true);
        EXPECT_EQ(status, "АЦП включен");
        (link.*h)(false);
        EXPECT_EQ(status, "Нет связи");
    }
}

TEST_F(DeviceLinkTest, ReadErrorStopsTheChainAndReachesTheCaller) {
    start();
    port.takeWritten();
    port.failReads = true;
    EXPECT_THROW(port.arrive("\x01\xFF"), SerialError);
    EXPECT_EQ(port.takeWritten(), "");
    scheduler.advance(10 * timeout());
    EXPECT_EQ(port.takeWritten(), "") << "no resend after a failed read";
}

TEST_F(DeviceLinkTest, WriteErrorOfTheNextRequestStopsTheChain) {
    start();
    port.failWrites = true;
    EXPECT_THROW(port.arrive("\x01\xFF"), SerialError);
    EXPECT_EQ(state.RawCount[0], 511) << "what was done before the failing write stays done";
    EXPECT_FALSE(scheduler.armed(link.ReplyTimer()));
    port.failWrites = false;
    scheduler.advance(10 * timeout());
    EXPECT_EQ(port.takeWritten(), "1");
}

}  // namespace
}  // namespace zeadc
