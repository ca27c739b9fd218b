#pragma once

// The measurement tick: counts to volts into the main window's value fields, the
// chart step and, while emulating, the sine-wave emulator. Steps that belong to other
// windows run in the tick's named phases (core/TickSteps.h).

#include <functional>

#include "core/MeasurementState.h"
#include "core/TickSteps.h"
#include "platform/Timer.h"

namespace zeadc {

class StripChart;

class MeasurementTick {
  public:
    // inputOn(k): input k (1..5) is switched on in the inputs window.
    MeasurementTick(MeasurementState& state, Timer& measureTimer, Timer& emulateTimer,
                    const TickSteps& steps, std::function<bool(int channel)> inputOn)
        : state_(state),
          measureTimer_(measureTimer),
          emulateTimer_(emulateTimer),
          steps_(steps),
          inputOn_(std::move(inputOn)) {}

    // One tick (Button2Click).
    void run();
    // Step 7, run when the emulation timer is on.
    void emulate();

    double EmuPhase = 0;

  private:
    bool inputOn(int channel) const { return inputOn_(channel); }
    void writeChannel(int k, std::int32_t fullScale);

    MeasurementState& state_;
    Timer& measureTimer_;
    Timer& emulateTimer_;
    const TickSteps& steps_;
    std::function<bool(int channel)> inputOn_;
};

// "Скорость, мкс." as a timer period: 1000 when not an integer, 1 for 0.
std::int32_t pollIntervalFrom(const Edit& edit);
// Reads the period into PollInterval and sets it on both measurement timers.
void applyPollInterval(MeasurementState& state, Timer& measureTimer, Timer& emulateTimer);

// The alarm tick: output decision, detail rate, the poll interval read afresh into both
// measurement timers, then the band check.
void runAlarmTick(const TickSteps& steps, MeasurementState& state, Timer& measureTimer,
                  Timer& emulateTimer);

// Emulated count of channel k (1..5) at a phase in degrees.
std::int32_t emulatedCount(double phaseDegrees, int channel);

}  // namespace zeadc
