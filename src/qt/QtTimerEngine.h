#pragma once

// Drives the program's timers with Qt's precise timers; each expiry enters the core
// through the dispatcher.

#include <QTimer>
#include <memory>
#include <unordered_map>

#include "platform/Dispatcher.h"
#include "platform/Timer.h"

namespace zeadc {

class QtTimerEngine final : public TimerEngine {
  public:
    explicit QtTimerEngine(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    void arm(Timer& timer, int periodMs) override;
    void disarm(Timer& timer) override;

  private:
    EventDispatcher& dispatcher_;
    std::unordered_map<Timer*, std::unique_ptr<QTimer>> timers_;
};

}  // namespace zeadc
