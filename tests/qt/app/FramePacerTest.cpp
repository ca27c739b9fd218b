// The one frame clock of the views: whatever asks within a frame is done once, together.

#include "qt/FramePacer.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "support/QtEventLoop.h"
#include "support/QtTestApp.h"

namespace zeadc {
namespace {

class FramePacerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::ensureQApplication(); }

    // A view's frame work that only counts its runs and the frames they came in.
    struct CountingView {
        explicit CountingView(FramePacer& pacer, int minGapMs = 0)
            : client(pacer.join(
                  [this, &pacer] {
                      ++runs;
                      times.push_back(pacer.frameTime());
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

// The measurement tick waits for one window's work at most, not for the whole frame's; the
// views of one window are brought up to date together, so it is painted once.
TEST_F(FramePacerTest, TheWindowsOfAFrameRunOneToAPassSoATimerDueMeanwhileRunsBetween) {
    QWidget window;
    QWidget* chart = new QWidget(&window);
    QWidget other;
    std::vector<std::string> order;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { order.push_back("tick"); });
    const auto view = [&](const char* name, const QWidget* widget) {
        return pacer.join(
            [&order, &tick, name] {
                order.push_back(name);
                if (!tick.isActive()) tick.start();
            },
            0, widget);
    };
    auto fields = view("fields", &window);
    auto reading = view("reading", &other);
    auto picture = view("picture", chart);
    for (auto* c : {fields.get(), reading.get(), picture.get()}) c->request();
    ASSERT_TRUE(test::waitFor([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fields", "picture", "tick", "reading", "tick"}));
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
