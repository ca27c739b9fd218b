/*
 * Builds the texts that go to the broker: topics, times, rows, meta and alarm events. Callers take
 * a moment with stampNow, turn it into text with isoTime and pass that text to rowJson or
 * alarmJson. Rows are put together by hand through jsonNumber, while meta and alarms are built as
 * ordered JSON objects, whose keys keep the order they are written in. Both ways write null for a
 * number that is not finite.
 */
#include "publish/Payloads.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zeadc {

namespace {

using Json = nlohmann::ordered_json;

Json numberOrNull(const std::optional<double>& v) {
    return v && std::isfinite(*v) ? Json(*v) : Json(nullptr);
}

const char* eventName(AlarmEvent e) {
    switch (e) {
        case AlarmEvent::Normal:
            return "normal";
        case AlarmEvent::Below:
            return "below";
        case AlarmEvent::Above:
            return "above";
        case AlarmEvent::LinkLost:
            return "linkLost";
        case AlarmEvent::LinkBack:
            return "linkBack";
    }
    return "";
}

// Writes its own leading comma, so the object must already hold a member. The name goes in
// unescaped and has to be plain text: {1, 2.5} under volts gives ,"volts":[1,2.5].
template <std::size_t N>
void appendNumbers(std::string& out, const char* name, const std::array<double, N>& values) {
    out += ",\"";
    out += name;
    out += "\":[";
    for (std::size_t i = 0; i < N; ++i) {
        if (i) out += ',';
        out += jsonNumber(values[i]);
    }
    out += ']';
}

}  // namespace

std::string topicOf(const std::string& bench, const std::string& leaf) {
    return "zeadc/" + bench + "/" + leaf;
}

Stamp stampNow() {
    long offset = 0;
    Stamp s;
    s.local = localTimeOf(std::chrono::system_clock::now(), &offset);
    // The offset comes in seconds and is kept in minutes: 10800 becomes 180, which isoTime
    // multiplies back to 10800.
    s.offsetMinutes = static_cast<int>(offset / 60);
    return s;
}

std::string isoTime(const Stamp& when) {
    std::string text;
    appendIsoTime(text, when.local, when.offsetMinutes * 60L);
    return text;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    // The shortest text of a double takes at most 24 characters, so 32 are enough and the error
    // code is not looked at. to_chars writes no terminating zero, hence the string is built from
    // two pointers.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string jsonString(const std::string& text) {
    // Bytes that are not valid UTF-8 become the replacement character; the library's default
    // handler would throw on them.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string rowJson(const std::string& time, std::uint64_t seq, const RowValues& row) {
    std::string out;
    out.reserve(320);
    out += "{\"time\":\"";
    out += time;
    out += "\",\"seq\":";
    out += std::to_string(seq);
    appendNumbers(out, "volts", row.volts);
    appendNumbers(out, "readings", row.readings);
    out += ",\"outputs\":[";
    for (std::size_t i = 0; i < row.outputs.size(); ++i) {
        if (i) out += ',';
        out += row.outputs[i] ? '1' : '0';
    }
    out += "],\"formulas\":[";
    for (std::size_t i = 0; i < row.formulas.size(); ++i) {
        if (i) out += ',';
        out += row.formulas[i] ? jsonNumber(*row.formulas[i]) : "null";
    }
    out += "]}";
    return out;
}

// Compares what would be published, so an empty value and a NaN count as equal: both are written
// as null.
bool MetaInfo::operator==(const MetaInfo& o) const {
    return metaJson(*this) == metaJson(o);
}

std::string metaJson(const MetaInfo& meta) {
    Json channels = Json::array();
    for (const ChannelMeta& c : meta.channels)
        channels.push_back(
            {{"name", c.name},
             {"unit", c.unit},
             {"calibration",
              {{"upperVolts", numberOrNull(c.upperVolts)},
               {"lowerVolts", numberOrNull(c.lowerVolts)},
               {"upperValue", numberOrNull(c.upperValue)},
               {"lowerValue", numberOrNull(c.lowerValue)}}},
             {"alarm", {{"min", numberOrNull(c.alarmMin)}, {"max", numberOrNull(c.alarmMax)}}}});
    Json outputs = Json::array();
    for (const OutputMeta& o : meta.outputs)
        outputs.push_back({{"source", o.source},
                           {"on", numberOrNull(o.onLevel)},
                           {"off", numberOrNull(o.offLevel)}});
    Json formulas = Json::array();
    for (const std::string& f : meta.formulas) formulas.push_back(f);
    const Json j = {{"program", "zeadc"},
                    {"version", meta.version},
                    {"channels", channels},
                    {"outputs", outputs},
                    {"formulas", formulas}};
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string alarmJson(const std::string& time, AlarmEvent event, int channel, double value,
                      std::optional<double> min, std::optional<double> max) {
    Json j = {{"time", time}, {"event", eventName(event)}};
    // A return to Normal still names its channel and band; only the link's events concern no
    // channel.
    if (event != AlarmEvent::LinkLost && event != AlarmEvent::LinkBack) {
        j["channel"] = channel;
        j["value"] = numberOrNull(value);
        j["min"] = numberOrNull(min);
        j["max"] = numberOrNull(max);
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zeadc
