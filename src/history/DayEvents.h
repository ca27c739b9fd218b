#pragma once

// The events of the journal for the day the history window shows, as marks in a strip under
// the chart's time axis: one colour per group of kinds, a filled triangle where something
// began (a band left, an output on, the link lost, a start) and an outlined one where it
// ended. The strip is a picture of its own, so the chart's pixels stay as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/ChartRaster.h"
#include "journal/JournalEvent.h"
#include "platform/Picture.h"

namespace zeadc {

enum class MarkGroup { Alarm, Outputs, Link, StartStop, Other };

struct EventMark {
    double t = 0;  // seconds of the day
    EventKind kind = EventKind::Unknown;
    std::string text;  // "03:12:05  Канал 2: выше MAX 987,0"
};

MarkGroup markGroupOf(EventKind kind);
// True where something begins: drawn filled.
bool beginsSomething(EventKind kind);
std::uint32_t markColour(MarkGroup group);
EventMark markOf(const JournalEvent& event);
std::vector<EventMark> marksOf(const std::vector<JournalEvent>& events);

// The journal file of the day beside the detail file at detailPath, as marks; none when the
// day has no journal. Throws FileError when the file is there and cannot be read.
std::vector<EventMark> readDayMarks(const std::string& detailPath, const DateTime& day);

// The mark nearest to moment t, when one lies within `within` seconds of it.
std::optional<std::size_t> markNear(const std::vector<EventMark>& marks, double t, double within);

// The strip under the time axis, made afresh: view.width wide, kMarkStripHeight high,
// transparent but for the marks, each a triangle with its apex at the top of its column.
constexpr int kMarkStripHeight = 9;
void drawEventMarks(const std::vector<EventMark>& marks, const ChartView& view, Picture& strip);

}  // namespace zeadc
