/*
 * Callers of beep() add tones under the mutex, and one thread takes them out and plays them on the
 * device. Both sides keep the total length of the waiting tones, which excludes the one playing.
 * On destruction a stop flag ends the thread's loop.
 */
#include "platform/ToneQueue.h"

#include <algorithm>

namespace zeadc {

ToneQueue::ToneQueue(Speaker& device) : device_(device), player_([this] { play(); }) {}

ToneQueue::~ToneQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
        pendingMs_ = 0;
    }
    wake_.notify_all();
    player_.join();
}

void ToneQueue::beep(int hz, int ms) {
    {
        const std::lock_guard lock(mutex_);
        const int length = std::max(ms, 0);
        // With 1900 ms waiting, a 100 ms tone is queued and a 200 ms one dropped.
        if (pendingMs_ + length > kMaxBacklogMs) return;
        pending_.push_back({hz, ms});
        pendingMs_ += length;
    }
    wake_.notify_one();
}

void ToneQueue::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (pending_.empty() && !playing_) || stopping_; });
}

void ToneQueue::play() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !pending_.empty() || stopping_; });
        if (stopping_) break;
        const Tone tone = pending_.front();
        pending_.pop_front();
        pendingMs_ -= std::max(tone.ms, 0);
        playing_ = true;
        // Unlocked so that beep() can queue during a tone.
        lock.unlock();
        device_.beep(tone.hz, tone.ms);
        lock.lock();
        playing_ = false;
        if (pending_.empty()) idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace zeadc
