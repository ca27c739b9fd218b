#include "device/DeviceLink.h"

#include <gtest/gtest.h>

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
    DeviceLink link{state, port, scheduler, [this] { return measuring; },
                    [this](const std::string& s) { status = s; }};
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

TEST_F(DeviceLinkTest, SplitReplyIsJoinedBeforeItCounts) {
    start();
    port.takeWritten();
    port.arrive("\x01");
    EXPECT_EQ(port.takeWritten(), "");
    EXPECT_EQ(state.RawCount[0], 0);
    EXPECT_EQ(link.partialReply(), "\x01");
    port.arrive("\xFF");
    EXPECT_EQ(state.RawCount[0], 511);
    EXPECT_EQ(port.takeWritten(), "2");
    // A stray byte in front of a reply that comes in pieces is dropped by the last-two rule.
    port.arrive("\x55");
    port.arrive("\x02");
    port.arrive("\x10");
    EXPECT_EQ(state.RawCount[1], 0x5502);
    EXPECT_EQ(link.partialReply(), "\x10");
    EXPECT_EQ(port.takeWritten(), "3");
}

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
