#pragma once

// The measurement tick: counts to volts into the main window's value fields, the
// chart step and, while emulating, the sine-wave emulator. Steps that belong to other
// windows are hooks that the start-up wiring fills in.

#include <functional>

#include "core/MeasurementState.h"
#include "platform/Timer.h"

namespace zeadc {

class StripChart;

struct TickHooks {
    // Input k (1..5) switched on in the inputs window.
    std::function<bool(int channel)> inputOn;
    // Step 4 and 5: the formula editor evaluates F1..F5 and the results are shown.
    std::function<void()> formulas;
    // Step 6: the chart step with the chart panel's current size.
    std::function<void()> chart;
    // Step 8 and 9: readings and indicators.
    std::function<void()> readings;
    std::function<void()> indicators;
};

class MeasurementTick {
  public:
    MeasurementTick(MeasurementState& state, Timer& measureTimer, Timer& emulateTimer)
        : state_(state), measureTimer_(measureTimer), emulateTimer_(emulateTimer) {}

    TickHooks hooks;

    // One tick (Button2Click).
    void run();
    // Step 7, run when the emulation timer is on.
    void emulate();

    double EmuPhase = 0;

  private:
    bool inputOn(int channel) const { return !hooks.inputOn || hooks.inputOn(channel); }
    void writeChannel(int k, std::int32_t fullScale);

    MeasurementState& state_;
    Timer& measureTimer_;
    Timer& emulateTimer_;
};

// "Скорость, мкс." as a timer period: 1000 when not an integer, 1 for 0.
std::int32_t pollIntervalFrom(const Edit& edit);
// Reads the period into PollInterval and sets it on both measurement timers.
void applyPollInterval(MeasurementState& state, Timer& measureTimer, Timer& emulateTimer);

// Emulated count of channel k (1..5) at a phase in degrees.
std::int32_t emulatedCount(double phaseDegrees, int channel);

}  // namespace zeadc
