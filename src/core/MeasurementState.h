#pragma once

// The one body of state through which the windows exchange measurements and
// settings. Channel k (1..5) is at index k - 1, output k (1..6) likewise.

#include <array>
#include <cstdint>
#include <string>

#include "platform/Color.h"
#include "platform/Controls.h"

namespace zeadc {

inline constexpr int kChannels = 5;
inline constexpr int kOutputs = 6;

struct MeasurementState {
    MeasurementState();

    std::array<std::int32_t, kChannels> RawCount{};
    std::int32_t LastCount = 0;
    std::int32_t PollIndex = 0;
    std::array<std::int32_t, kChannels> OffsetStep{};
    std::array<Color, kChannels> ChannelColor{};
    Color GridColor = 0;
    Color BackColor = 0;
    std::array<std::int32_t, kChannels> LineWidth{};
    std::array<std::int32_t, kChannels> AlarmTone{};
    std::array<std::int32_t, kOutputs> OutputOn{};
    std::array<double, kChannels> ReadingValue{};
    std::array<std::string, kChannels> FormulaValue{"0", "0", "0", "0", "0"};
    std::int32_t FormulasChecked = 0;
    std::int32_t PollInterval = 0;
    std::int32_t PlotStep = 0;
    std::int32_t PlotX = 0;

    // The main window's fields that hold data. They belong to the main window's
    // layout; every reader parses their texts afresh.
    std::array<Edit, kChannels> ChannelEdit;  // Edit1..Edit5: ChannelVolts
    Edit PlotStepEdit{"Edit6", "1"};          // "Шаг по Х, пикс."
    Edit PollIntervalEdit{"Edit7", "10"};     // "Скорость, мкс."
    Edit GridLinesEdit{"Edit8", "10"};        // "Кол-во линий"
    Edit FullScaleEdit{"Edit9", "10"};        // "Напряжение, max"

    // The colours the main window starts with before the settings file is read.
    void setDefaultColors();

    // Readers take channel k's value (1..5) from the text its field shows, by one of two
    // rules: strict (a text that is not a number is a conversion error) ...
    long double channelVolts(int channel) const;
    // ... or 0 when the text is not a number.
    long double channelVoltsOrZero(int channel) const;
    // Formula k's result (1..5) from its published text, strict.
    long double formulaResult(int formula) const;
};

// Counts to volts in extended precision, in this order: the full scale divided by
// 1024, the offset step times 5.12 plus the count, the two multiplied.
long double countsToVolts(std::int32_t fullScaleVolts, std::int32_t offsetStep,
                          std::int32_t rawCount);

// The count sum the chart and the value fields share: offset step × 5.12 + count.
long double countSum(std::int32_t offsetStep, std::int32_t rawCount);

}  // namespace zeadc
