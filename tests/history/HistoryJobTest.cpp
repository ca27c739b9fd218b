#include "history/HistoryJob.h"

#include <gtest/gtest.h>

#include <system_error>

namespace zeadc::test {
namespace {

TEST(HistoryJob, AJobThatEndedBeforeTheNextStartedIsNotTakenForIt) {
    HistoryJob job;
    job.start([](HistoryJob::Progress&) {});
    job.wait();  // ended, not yet taken
    // Asked from within the next job, which thus is surely under way: taking it for ended
    // would wait for it (here: join itself).
    std::atomic<bool> started{false};
    bool taken = false, threw = false;
    job.start([&](HistoryJob::Progress&) {
        started.wait(false);
        try {
            taken = job.takeFinished();
        } catch (const std::system_error&) {
            threw = true;
        }
    });
    started = true;
    started.notify_all();
    job.wait();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(threw);
    EXPECT_TRUE(job.takeFinished());
    EXPECT_FALSE(job.takeFinished());
}

}  // namespace
}  // namespace zeadc::test
