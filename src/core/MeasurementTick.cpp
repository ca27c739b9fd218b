/*
 * Performs the measurement and alarm ticks, turning counts into the voltage texts that other
 * windows read. Settings are parsed from the main window's fields on each tick, so edits take
 * effect without a separate step. Other windows' work runs through the named phases, whose order
 * decides which values they see.
 */
#include "core/MeasurementTick.h"

#include <cmath>
#include <numbers>

#include "platform/Conversions.h"

namespace zeadc {

std::int32_t pollIntervalFrom(const Edit& edit) {
    const std::int32_t ms = strToIntDef(edit.text(), 1000);
    return ms == 0 ? 1 : ms;
}

void applyPollInterval(MeasurementState& state, Timer& measureTimer, Timer& emulateTimer) {
    state.PollInterval = pollIntervalFrom(state.PollIntervalEdit);
    measureTimer.setInterval(state.PollInterval);
    emulateTimer.setInterval(state.PollInterval);
}

void runAlarmTick(const TickSteps& steps, MeasurementState& state, Timer& measureTimer,
                  Timer& emulateTimer) {
    steps.run(TickPhase::Outputs);
    steps.run(TickPhase::DetailRate);
    applyPollInterval(state, measureTimer, emulateTimer);
    steps.run(TickPhase::Bands);
    steps.run(TickPhase::AlarmDone);
}

// Channels are 72 degrees apart on a sine centred at 512. At phase 0, channel 1 gives 512 and
// channel 2 gives 487 + 512 = 999; the range is 0 to 1024.
std::int32_t emulatedCount(double phaseDegrees, int channel) {
    const long double angle = (static_cast<long double>(phaseDegrees) + 72.0L * (channel - 1)) *
                              std::numbers::pi_v<long double> / 180.0L;
    return static_cast<std::int32_t>(roundHalfEven(std::sin(angle) * 512.0L)) + 512;
}

void MeasurementTick::writeChannel(int k, std::int32_t fullScale) {
    const auto i = static_cast<std::size_t>(k - 1);
    state_.ChannelEdit[i].setText(
        floatToStr(countsToVolts(fullScale, state_.OffsetStep[i], state_.RawCount[i])));
}

void MeasurementTick::run() {
    state_.PlotStep = strToIntDef(state_.PlotStepEdit.text(), 1);
    applyPollInterval(state_, measureTimer_, emulateTimer_);
    for (int k = 1; k <= kChannels; ++k) {
        // The count is cleared before conversion, so a switched-off input shows just its offset's
        // voltage.
        if (!inputOn(k)) state_.RawCount[static_cast<std::size_t>(k - 1)] = 0;
        writeChannel(k, strToIntDef(state_.FullScaleEdit.text(), 10));
    }
    steps_.run(TickPhase::Formulas);
    steps_.run(TickPhase::Chart);
    // Emulated counts come after Formulas and Chart, so those phases meet them on the next tick,
    // while Readings and Indicators follow them at once.
    if (emulateTimer_.enabled()) emulate();
    steps_.run(TickPhase::Readings);
    steps_.run(TickPhase::Indicators);
    steps_.run(TickPhase::TickDone);
}

void MeasurementTick::emulate() {
    EmuPhase += 0.5;
    for (int k = 1; k <= kChannels; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        state_.RawCount[i] = emulatedCount(EmuPhase, k);
        if (!inputOn(k)) state_.RawCount[i] = 0;
        // Strict here: a bad full-scale text is reported and ends the tick.
        writeChannel(k, strToInt(state_.FullScaleEdit.text()));
    }
    // Steps of 0.5 are exact in binary, so a phase starting at 0 equals 360 on the 720th call; an
    // inexact step could miss this test.
    if (EmuPhase == 360) EmuPhase = 0;
}

}  // namespace zeadc
