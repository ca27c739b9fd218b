#include "qt/QtTimerEngine.h"

namespace zeadc {

void QtTimerEngine::arm(Timer& timer, int periodMs) {
    auto& q = timers_[&timer];
    if (!q) {
        q = std::make_unique<QTimer>();
        q->setTimerType(Qt::PreciseTimer);
        Timer* t = &timer;
        QObject::connect(q.get(), &QTimer::timeout,
                         [this, t] { dispatcher_.runTimer([t] { t->expire(); }); });
    }
    q->start(periodMs);
}

void QtTimerEngine::disarm(Timer& timer) {
    if (auto it = timers_.find(&timer); it != timers_.end()) it->second->stop();
}

}  // namespace zeadc
