#pragma once

// Drives the program's timers with Qt's precise timers; each expiry enters the core
// through the dispatcher. Expiries keep to the grid of periods from the moment a timer
// was armed, as the window system's timers do: a handler that runs late does not push
// every later expiry back. Periods missed entirely are dropped, never fired in a burst.

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/Dispatcher.h"
#include "platform/Timer.h"

namespace zeadc {

class QtTimerEngine final : public TimerEngine {
  public:
    explicit QtTimerEngine(EventDispatcher& dispatcher);
    void arm(Timer& timer, int periodMs) override;
    void disarm(Timer& timer) override;

  private:
    struct Armed {
        std::unique_ptr<QTimer> qtimer;
        std::int64_t periodNs = 0;
        std::int64_t dueNs = 0;
    };
    void expire(Timer* timer);
    void scheduleNext(Armed& armed);

    EventDispatcher& dispatcher_;
    QElapsedTimer clock_;
    std::unordered_map<Timer*, Armed> timers_;
};

}  // namespace zeadc
