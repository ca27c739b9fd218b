#include "qt/QtTimerEngine.h"

#include <algorithm>

namespace zeadc {

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
}

QtTimerEngine::QtTimerEngine(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {
    clock_.start();
}

void QtTimerEngine::arm(Timer& timer, int periodMs) {
    Armed& armed = timers_[&timer];
    if (!armed.qtimer) {
        armed.qtimer = std::make_unique<QTimer>();
        armed.qtimer->setTimerType(Qt::PreciseTimer);
        armed.qtimer->setSingleShot(true);
        Timer* t = &timer;
        QObject::connect(armed.qtimer.get(), &QTimer::timeout, [this, t] { expire(t); });
    }
    armed.periodNs = static_cast<std::int64_t>(periodMs) * kNsPerMs;
    armed.dueNs = clock_.nsecsElapsed() + armed.periodNs;
    armed.qtimer->start(periodMs);
}

void QtTimerEngine::disarm(Timer& timer) {
    if (auto it = timers_.find(&timer); it != timers_.end()) it->second.qtimer->stop();
}

void QtTimerEngine::expire(Timer* timer) {
    auto it = timers_.find(timer);
    if (it == timers_.end()) return;
    // The next expiry is set before the handler runs, which may re-arm or stop the timer.
    scheduleNext(it->second);
    dispatcher_.runTimer([timer] { timer->expire(); });
}

void QtTimerEngine::scheduleNext(Armed& armed) {
    const std::int64_t now = clock_.nsecsElapsed();
    armed.dueNs += armed.periodNs;
    // More than a whole period behind: the missed expiry is dropped.
    if (armed.dueNs + armed.periodNs <= now) armed.dueNs = now + armed.periodNs;
    // Whole milliseconds, rounded down: the wake-up latency makes up the rest.
    const std::int64_t waitMs = std::max<std::int64_t>(0, (armed.dueNs - now) / kNsPerMs);
    armed.qtimer->start(static_cast<int>(std::min<std::int64_t>(waitMs, INT32_MAX)));
}

}  // namespace zeadc
