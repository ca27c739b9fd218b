// The one frame clock of the views: whatever asks within a frame is done once, together.

#include "qt/FramePacer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

class FramePacerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::ensureQApplication(); }

    // A view's frame work that only counts its runs and when they came.
    struct CountingView {
        explicit CountingView(FramePacer& pacer, int minGapMs = 0)
            : client(pacer.join(
                  [this, &pacer] {
                      ++runs;
                      times.push_back(pacer.now());
                  },
                  minGapMs)) {}
        int runs = 0;
        std::vector<qint64> times;
        std::unique_ptr<FramePacer::Client> client;
    };

    FramePacer pacer;
};

TEST_F(FramePacerTest, ViewsAskingThousandsOfTimesAreBroughtUpToDateOnceInOneFrame) {
    CountingView chart(pacer);
    CountingView fields(pacer);
    CountingView idle(pacer);
    for (int i = 0; i < 1000; ++i) {
        chart.client->request();
        fields.client->request();
    }
    ASSERT_TRUE(test::waitFor([&] { return chart.runs > 0 && fields.runs > 0; }));
    test::keepRunning(100);
    EXPECT_EQ(chart.runs, 1);
    EXPECT_EQ(fields.runs, 1);
    EXPECT_EQ(idle.runs, 0);
    EXPECT_EQ(chart.times, fields.times);  // in the same frame
    // Asked again, done again.
    chart.client->request();
    ASSERT_TRUE(test::waitFor([&] { return chart.runs == 2; }));
    EXPECT_EQ(fields.runs, 1);
}

TEST_F(FramePacerTest, AViewWithAGapRunsNoSoonerThanThatAfterItsLastRun) {
    CountingView reading(pacer, 40);
    CountingView chart(pacer);
    for (int round = 0; round < 5; ++round) {
        reading.client->request();
        chart.client->request();
        ASSERT_TRUE(test::waitFor([&] { return reading.runs > round; }));
    }
    for (std::size_t i = 1; i < reading.times.size(); ++i)
        EXPECT_GE(reading.times[i] - reading.times[i - 1], 40) << i;
    EXPECT_GE(chart.runs, reading.runs);
}

TEST_F(FramePacerTest, AViewThatLeftOrWasUpdatedAlreadyIsNotCalled) {
    int runs = 0;
    std::unique_ptr<FramePacer::Client> closed;
    // A view closed by another view's frame work in the same frame.
    auto closing = pacer.join([&] { closed.reset(); });
    closed = pacer.join([&] { ++runs; });
    auto left = pacer.join([&] { ++runs; });
    auto done = pacer.join([&] { ++runs; });
    CountingView other(pacer);
    closing->request();
    closed->request();
    left->request();
    left.reset();
    done->request();
    done->cancel();
    other.client->request();
    ASSERT_TRUE(test::waitFor([&] { return other.runs > 0; }));
    test::keepRunning(100);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(closed, nullptr);
}

}  // namespace
}  // namespace zeadc
