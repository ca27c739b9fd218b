#pragma once

// Timers with the semantics the windows rely on: an interval in milliseconds and an
// enabled flag; setting the interval it already has leaves a running timer alone, a
// different one restarts it. An engine arms them: Qt's precise timers in the program,
// a virtual scheduler in tests.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Observers.h"

namespace zeadc {

class Timer;
class EventDispatcher;

class TimerEngine {
  public:
    virtual ~TimerEngine() = default;
    // (Re)starts the period of the timer from now.
    virtual void arm(Timer& timer, int periodMs) = 0;
    virtual void disarm(Timer& timer) = 0;
};

class Timer {
  public:
    Timer(TimerEngine& engine, std::string name, int intervalMs = 1000, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& name() const { return name_; }
    int interval() const { return interval_; }
    void setInterval(int ms);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Told after the timer is switched on or off.
    [[nodiscard]] Subscription subscribeEnabled(ObserverList::Observer observer) {
        return enabledChanged_.add(std::move(observer));
    }

    std::function<void()> onTimer;
    // Called by the engine at each expiry.
    void expire();

    // The period actually armed, or none. A period of 0 or less never fires: the window
    // system takes 0 as "no timer" and a negative period wraps to weeks.
    static bool firesWith(int intervalMs) { return intervalMs > 0; }

  private:
    void rearm();

    TimerEngine& engine_;
    std::string name_;
    int interval_;
    bool enabled_;
    ObserverList enabledChanged_;
};

// Virtual time for tests: advance() fires due timers in time order (ties in the
// order they were armed), each through the dispatcher when one is given.
class VirtualScheduler final : public TimerEngine {
  public:
    explicit VirtualScheduler(EventDispatcher* dispatcher = nullptr) : dispatcher_(dispatcher) {}
    void arm(Timer& timer, int periodMs) override;
    void disarm(Timer& timer) override;
    void advance(std::int64_t ms);
    std::int64_t now() const { return now_; }
    bool armed(const Timer& timer) const;

  private:
    struct Entry {
        std::int64_t due;
        int period;
        std::uint64_t sequence;
    };
    EventDispatcher* dispatcher_;
    std::int64_t now_ = 0;
    std::uint64_t sequence_ = 0;
    std::map<Timer*, Entry> entries_;
};

}  // namespace zeadc
