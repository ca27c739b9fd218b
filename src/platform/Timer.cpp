/*
 * A Timer passes each real change of its interval or flag to its engine, which arms or disarms it.
 * VirtualScheduler is an engine whose clock moves only in advance(), firing due timers one by one.
 * It keys its entries by the timer's address, so the disarm in the destructor keeps it from firing
 * a dead timer.
 */
#include "platform/Timer.h"

#include <limits>

#include "platform/Dispatcher.h"

namespace zeadc {

Timer::Timer(TimerEngine& engine, std::string name, int intervalMs, bool enabled)
    : engine_(engine), name_(std::move(name)), interval_(intervalMs), enabled_(enabled) {
    rearm();
}

Timer::~Timer() {
    engine_.disarm(*this);
}

void Timer::setInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    rearm();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // The engine is updated first, so observers find the timer already armed or disarmed.
    rearm();
    enabledChanged_.notify();
}

void Timer::expire() {
    if (enabled_ && onTimer) onTimer();
}

void Timer::rearm() {
    if (enabled_ && firesWith(interval_))
        engine_.arm(*this, interval_);
    else
        engine_.disarm(*this);
}

void VirtualScheduler::arm(Timer& timer, int periodMs) {
    entries_[&timer] = Entry{now_ + periodMs, periodMs, sequence_++};
}

void VirtualScheduler::disarm(Timer& timer) {
    entries_.erase(&timer);
}

bool VirtualScheduler::armed(const Timer& timer) const {
    return entries_.count(const_cast<Timer*>(&timer)) != 0;
}

void VirtualScheduler::advance(std::int64_t ms) {
    const std::int64_t target = now_ + ms;
    // Periods 10 and 25 armed at 0, then advance(30): expiries at 10, 20, 25 and 30.
    for (;;) {
        Timer* next = nullptr;
        Entry best{std::numeric_limits<std::int64_t>::max(), 0, 0};
        for (auto& [timer, entry] : entries_) {
            if (entry.due < best.due || (entry.due == best.due && entry.sequence < best.sequence)) {
                best = entry;
                next = timer;
            }
        }
        if (!next || best.due > target) break;
        now_ = best.due;
        // The next expiry is due one period later unless the handler re-arms the timer.
        auto& entry = entries_[next];
        // Done before the handler runs, as that may destroy the timer and erase this entry.
        entry.due += entry.period;
        entry.sequence = sequence_++;
        if (dispatcher_)
            dispatcher_->runTimer([next] { next->expire(); });
        else
            next->expire();
    }
    now_ = target;
}

}  // namespace zeadc
