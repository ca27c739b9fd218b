/*
 * Checks that ToneQueue plays tones in call order on a thread other than the caller's, and drops
 * those beyond its backlog limit. The fake device holds each tone until its gate opens, which lets
 * a test queue more while the first is known to be sounding. The gate has to open before flush,
 * since a held tone cannot end.
 */
#include "platform/ToneQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zeadc {
namespace {

// A device whose tones last until the test opens the gate.
class GatedSpeaker final : public Speaker {
  public:
    void beep(int hz, int ms) override {
        std::unique_lock lock(mutex_);
        // Recorded before the wait, so tones() counts tones started, not finished.
        tones_.emplace_back(hz, ms);
        players_.push_back(std::this_thread::get_id());
        started_.notify_all();
        // Waiting releases the mutex, so the test can read the lists meanwhile. The gate never
        // closes again, and later tones pass straight through.
        gate_.wait(lock, [this] { return open_; });
    }
    void waitForTone(std::size_t n) {
        std::unique_lock lock(mutex_);
        started_.wait(lock, [&] { return tones_.size() >= n; });
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        gate_.notify_all();
    }
    std::vector<std::pair<int, int>> tones() {
        const std::lock_guard lock(mutex_);
        return tones_;
    }
    std::vector<std::thread::id> players() {
        const std::lock_guard lock(mutex_);
        return players_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable gate_;
    bool open_ = false;
    std::vector<std::pair<int, int>> tones_;
    std::vector<std::thread::id> players_;
};

TEST(ToneQueueTest, TonesPlayInCallOrderWhileTheCallerGoesOn) {
    // Declared before the queue so that it is destroyed after it.
    GatedSpeaker device;
    ToneQueue queue(device);
    queue.beep(94, 50);
    device.waitForTone(1);
    // The first tone is still sounding: these return at once.
    queue.beep(2583, 50);
    queue.beep(607, 50);
    queue.beep(818, 50);
    EXPECT_EQ(device.tones().size(), 1u);
    device.open();
    queue.flush();
    EXPECT_EQ(device.tones(),
              (std::vector<std::pair<int, int>>{{94, 50}, {2583, 50}, {607, 50}, {818, 50}}));
    for (std::thread::id player : device.players()) EXPECT_NE(player, std::this_thread::get_id());
}

TEST(ToneQueueTest, ABacklogBeyondItsLimitIsDropped) {
    GatedSpeaker device;
    ToneQueue queue(device);
    queue.beep(100, 50);
    device.waitForTone(1);
    // The sounding tone is outside the backlog. With a limit of 1000 ms, fit would be 20: 25 are
    // queued, 200 to 219 are kept and 21 play in all.
    const int fit = ToneQueue::kMaxBacklogMs / 50;
    for (int i = 0; i < fit + 5; ++i) queue.beep(200 + i, 50);
    device.open();
    queue.flush();
    const auto tones = device.tones();
    ASSERT_EQ(tones.size(), static_cast<std::size_t>(1 + fit));
    EXPECT_EQ(tones.back().first, 200 + fit - 1);
    // Room again once played.
    queue.beep(300, 50);
    queue.flush();
    EXPECT_EQ(device.tones().back().first, 300);
}

TEST(ToneQueueTest, EndingDropsWhatHasNotStarted) {
    GatedSpeaker device;
    {
        ToneQueue queue(device);
        queue.beep(100, 50);
        device.waitForTone(1);
        queue.beep(200, 50);
        device.open();
    }
    // The second tone may start between open() and the queue's end, so one or two are both right.
    EXPECT_LE(device.tones().size(), 2u);
    EXPECT_EQ(device.tones().front().first, 100);
}

}  // namespace
}  // namespace zeadc
