#pragma once

// The settings file "ZE_adc.dat": one 536-byte little-endian record with no header.
// Read and written field by field, never by copying this struct's memory.
//
// Layout: 42 doubles (bytes 0..335) in the order Scale[1..5] (upper volts, lower volts,
// upper value, lower value), AlarmBandMin[1..5], AlarmBandMax[1..5], OnLevel[1..6],
// OffLevel[1..6]; then 49 int32 (336..531) in the order UnitCode[1..5][1..3], PlotStep,
// PollInterval, GridLineCount, FullScaleVolts, ChannelColor[1..5], GridColor, BackColor,
// OffsetStep[1..5], SpeakerOn[1..5], TonePosition[1..5], SourceChoice[1..6], RecordingOn,
// DetailRateChoice; then 4 zero bytes of padding (532..535).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeadc {

inline constexpr const char* kSettingsFileName = "ZE_adc.dat";
inline constexpr std::size_t kSettingsRecordSize = 536;

struct ChannelScale {
    double UpperVolts = 0;
    double LowerVolts = 0;
    double UpperValue = 0;
    double LowerValue = 0;

    bool operator==(const ChannelScale&) const = default;
};

struct SettingsRecord {
    std::array<ChannelScale, 5> Scale{};
    std::array<double, 5> AlarmBandMin{};
    std::array<double, 5> AlarmBandMax{};
    std::array<double, 6> OnLevel{};
    std::array<double, 6> OffLevel{};
    std::array<std::array<std::int32_t, 3>, 5> UnitCode{};
    std::int32_t PlotStep = 0;
    std::int32_t PollInterval = 0;
    std::int32_t GridLineCount = 0;
    std::int32_t FullScaleVolts = 0;
    std::array<std::int32_t, 5> ChannelColor{};
    std::int32_t GridColor = 0;
    std::int32_t BackColor = 0;
    std::array<std::int32_t, 5> OffsetStep{};
    std::array<std::int32_t, 5> SpeakerOn{};
    std::array<std::int32_t, 5> TonePosition{};
    std::array<std::int32_t, 6> SourceChoice{};
    std::int32_t RecordingOn = 0;
    std::int32_t DetailRateChoice = 0;

    bool operator==(const SettingsRecord&) const = default;
};

// The record a start without a settings file writes when nothing was changed: the
// creation defaults of every window (scales 10/0 with unit "В", alarm band 0..10,
// outputs on at 10 and off at 0 with no source selected, fields 1/10/10/10, the default
// colours, detail rate 4, everything else 0).
SettingsRecord defaultSettingsRecord();

// The 536 bytes of a record; the padding is zero.
std::string encodeSettings(const SettingsRecord& record);
// Up to 536 bytes; missing bytes read as zero, bytes past 536 are ignored.
SettingsRecord decodeSettings(const std::string& bytes);

// Reads the file when it exists (true); false when there is none.
// Throws FileError when it exists but cannot be read.
bool readSettingsFile(const std::string& path, SettingsRecord& out);
// Replaces the file atomically; throws FileError on failure (the old file stays).
void writeSettingsFile(const std::string& path, const SettingsRecord& record);

// The unit text of a channel (UTF-8) from its three codes: low bytes in code page 1251,
// ending before the first code whose low byte is 0. Never throws: the one byte 1251
// leaves undefined (0x98) reads as U+0098, so every code round-trips.
std::string unitTextFromCodes(const std::array<std::int32_t, 3>& codes);
// The codes of the first three characters of a unit text; 0 past the end. Characters
// past the third are not stored and not checked. A character with no code-page-1251
// byte is never stored as a substitute: AppError, whose Russian message names the
// channel when channel is 1..5.
std::array<std::int32_t, 3> unitCodesFromText(const std::string& utf8, int channel = 0);

}  // namespace zeadc
