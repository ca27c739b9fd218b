/*
 * Sets up the input fields that hold the measurement settings and channel readings, and converts
 * between their text, raw counts and volts. Channel and formula values are kept as text and parsed
 * on request. Channels and formulas are numbered from 1 by callers and stored from 0.
 */
#include "core/MeasurementState.h"

#include "platform/Conversions.h"

namespace zeadc {

namespace {
std::array<Edit, kChannels> makeChannelEdits() {
    return {Edit{"Edit1", "000"}, Edit{"Edit2", "000"}, Edit{"Edit3", "000"}, Edit{"Edit4", "000"},
            Edit{"Edit5", "000"}};
}
}  // namespace

MeasurementState::MeasurementState() : ChannelEdit(makeChannelEdits()) {
    static const char* const hints[kChannels] = {"1-й канал", "2-й канал", "3-й канал", "4-й канал",
                                                 "5-й канал"};
    for (int k = 0; k < kChannels; ++k) ChannelEdit[k].setHint(hints[k]);
    PlotStepEdit.setHint("Шаг отрисовки по горизонтали");
    PollIntervalEdit.setHint("Скорость опроса АЦП");
    GridLinesEdit.setHint("Количество горизонтальных линий");
    FullScaleEdit.setHint("Максимальное напряжение на входе АЦП");
}

void MeasurementState::setDefaultColors() {
    // Entry 0 is channel 1. This changes the stored colours alone; controls have to be recoloured
    // separately.
    ChannelColor = {clAqua, clBlue, clRed, clLime, clYellow};
    GridColor = clHotLight;
    BackColor = clSilver;
}

// One offset step adds 5.12 counts, which is 0.5% of the 1024 counts in full scale. Step 10 with
// raw count 512 gives 563.2.
long double countSum(std::int32_t offsetStep, std::int32_t rawCount) {
    return static_cast<long double>(offsetStep) * 5.12L + static_cast<long double>(rawCount);
}

long double MeasurementState::channelVolts(int channel) const {
    // Channel 0 or one past the last makes at() throw std::out_of_range.
    return strToFloat(ChannelEdit.at(static_cast<std::size_t>(channel - 1)).text());
}

long double MeasurementState::channelVoltsOrZero(int channel) const {
    // Text that is not a number reads as 0, but a bad channel number still throws.
    return strToFloatDef(ChannelEdit.at(static_cast<std::size_t>(channel - 1)).text(), 0.0L);
}

long double MeasurementState::formulaResult(int formula) const {
    return strToFloat(FormulaValue.at(static_cast<std::size_t>(formula - 1)));
}

// Scales the offset-corrected count without rounding or clamping: full scale 10, step 10 and raw
// count 512 give 10 / 1024 * 563.2 = 5.5 volts.
long double countsToVolts(std::int32_t fullScaleVolts, std::int32_t offsetStep,
                          std::int32_t rawCount) {
    const long double perCount = static_cast<long double>(fullScaleVolts) / 1024.0L;
    return perCount * countSum(offsetStep, rawCount);
}

}  // namespace zeadc
