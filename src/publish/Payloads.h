#pragma once

// What goes to the broker, topic by topic under zeadc/<bench>/:
//   status  retained "online" / "offline" (also the last will);
//   meta    retained JSON: the program's version, the channels' names, units, calibration
//           and alarm bands, the outputs' sources and levels, the formula texts;
//   row     JSON: time, sequence number, volts, readings, outputs, formula results;
//   ch1..ch5 the readings as plain numbers;
//   alarm   JSON events: a band left or entered, the link lost or back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace zeadc {

inline constexpr const char* kStatusOnline = "online";
inline constexpr const char* kStatusOffline = "offline";

std::string topicOf(const std::string& bench, const std::string& leaf);

// A moment of the wall clock with the local offset from UTC at that moment.
struct Stamp {
    DateTime local;
    int offsetMinutes = 0;
};
Stamp stampNow();
// ISO 8601 with milliseconds and offset: "2027-01-03T08:30:00.123+03:00".
std::string isoTime(const Stamp& when);

// A number as JSON and as a plain payload: the shortest text that reads back the same;
// "null" for what is not a finite number.
std::string jsonNumber(double value);
// A string as a JSON string, quotes included.
std::string jsonString(const std::string& text);

struct RowValues {
    std::array<double, 5> volts{};
    std::array<double, 5> readings{};
    std::array<int, 6> outputs{};
    // Empty for a formula whose result is not a number.
    std::array<std::optional<double>, 5> formulas{};
};

// {"time":..,"seq":..,"volts":[5],"readings":[5],"outputs":[6],"formulas":[5]}
std::string rowJson(const std::string& time, std::uint64_t seq, const RowValues& row);

struct ChannelMeta {
    std::string name, unit;
    // Calibration: upper and lower volts and the values they read as; alarm band.
    std::optional<double> upperVolts, lowerVolts, upperValue, lowerValue, alarmMin, alarmMax;
};
struct OutputMeta {
    std::string source;
    std::optional<double> onLevel, offLevel;
};
struct MetaInfo {
    std::string version;
    std::array<ChannelMeta, 5> channels;
    std::array<OutputMeta, 6> outputs;
    std::array<std::string, 5> formulas;
    bool operator==(const MetaInfo&) const;
};
std::string metaJson(const MetaInfo& meta);

enum class AlarmEvent { Normal, Below, Above, LinkLost, LinkBack };
// {"time":..,"event":"below","channel":2,"value":..,"min":..,"max":..}; the link's events
// carry only time and event.
std::string alarmJson(const std::string& time, AlarmEvent event, int channel = 0, double value = 0,
                      std::optional<double> min = {}, std::optional<double> max = {});

}  // namespace zeadc
