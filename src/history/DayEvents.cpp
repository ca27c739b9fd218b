#include "history/DayEvents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "platform/Files.h"

namespace zeadc {

MarkGroup markGroupOf(EventKind kind) {
    // The journal window's groups, but start and stop stand out of the commands, and the
    // port's opening and closing, which come with every start, stay grey beside the link's.
    if (kind == EventKind::Start || kind == EventKind::Stop) return MarkGroup::StartStop;
    if (kind == EventKind::PortOpened || kind == EventKind::PortClosed) return MarkGroup::Other;
    switch (groupOf(kind)) {
        case EventGroup::Alarms:
            return MarkGroup::Alarm;
        case EventGroup::Outputs:
            return MarkGroup::Outputs;
        case EventGroup::Link:
            return MarkGroup::Link;
        default:
            return MarkGroup::Other;
    }
}

bool beginsSomething(EventKind kind) {
    switch (kind) {
        case EventKind::BandBack:
        case EventKind::OutputOff:
        case EventKind::LinkBack:
        case EventKind::LinkWaitEnded:
        case EventKind::Stop:
        case EventKind::EmulationOff:
        case EventKind::RecordingOff:
        case EventKind::PortClosed:
        case EventKind::ProgramEnded:
            return false;
        default:
            return true;
    }
}

std::uint32_t markColour(MarkGroup group) {
    switch (group) {
        case MarkGroup::Alarm:
            return 0xFFE01010;  // red
        case MarkGroup::Outputs:
            return 0xFF5020A0;  // the outputs' lanes' violet
        case MarkGroup::Link:
            return 0xFFF08000;  // orange
        case MarkGroup::StartStop:
            return 0xFF109030;  // green
        case MarkGroup::Other:
            break;
    }
    return 0xFF707070;  // grey
}

EventMark markOf(const JournalEvent& event) {
    const DateTime& t = event.time;
    EventMark m;
    m.t = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
    m.kind = event.kind;
    m.text = formatDateTime("hh:nn:ss", t) + "  " + event.text;
    return m;
}

std::vector<EventMark> marksOf(const std::vector<JournalEvent>& events) {
    std::vector<EventMark> marks;
    marks.reserve(events.size());
    for (const JournalEvent& e : events) marks.push_back(markOf(e));
    return marks;
}

std::vector<EventMark> readDayMarks(const std::string& detailPath, const DateTime& day) {
    const std::string path =
        (std::filesystem::path(detailPath).parent_path() / journalFileName(day)).string();
    // Anything else by that name (a folder, a file without leave to read) is said.
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return {};
    return marksOf(parseJournalFile(readWholeFile(path), day));
}

std::optional<std::size_t> markNear(const std::vector<EventMark>& marks, double t, double within) {
    std::optional<std::size_t> best;
    double bestDistance = within;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const double d = std::abs(marks[i].t - t);
        // Of marks equally near, the later one: it is drawn on top.
        if (d <= bestDistance) best = i, bestDistance = d;
    }
    return best;
}

namespace {

// The groups from the least to the most pressing: the alarms are drawn last, on top.
constexpr std::array<MarkGroup, 5> kDrawingOrder = {
    MarkGroup::Other, MarkGroup::StartStop, MarkGroup::Outputs, MarkGroup::Link, MarkGroup::Alarm};

void drawTriangle(Picture& strip, std::int64_t column, std::uint32_t colour, bool filled) {
    for (int y = 0; y < strip.height; ++y) {
        const int half = y / 2;
        for (int dx = -half; dx <= half; ++dx) {
            const bool edge = dx == -half || dx == half || y == strip.height - 1;
            if (!filled && !edge) continue;
            const std::int64_t x = column + dx;
            if (x >= 0 && x < strip.width) strip.pixel(static_cast<int>(x), y) = colour;
        }
    }
}

}  // namespace

void drawEventMarks(const std::vector<EventMark>& marks, const ChartView& view, Picture& strip) {
    strip = Picture(std::max(view.width, 1), kMarkStripHeight, 0);
    // Half a triangle's width either side: marks just outside still show their edge.
    constexpr int kReach = kMarkStripHeight / 2;
    // What a group has drawn in each column: a mark drawn again there changes no pixel, so a
    // day of thousands of events costs no more than its columns.
    constexpr std::uint8_t kFilled = 1, kOutlined = 2;
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(strip.width + 2 * kReach));
    for (const MarkGroup group : kDrawingOrder) {
        const std::uint32_t colour = markColour(group);
        std::fill(drawn.begin(), drawn.end(), std::uint8_t{0});
        for (const EventMark& m : marks) {
            if (markGroupOf(m.kind) != group) continue;
            const std::int64_t x = view.column(m.t);
            if (x < -kReach || x >= view.width + kReach) continue;
            const bool filled = beginsSomething(m.kind);
            std::uint8_t& done = drawn[static_cast<std::size_t>(x + kReach)];
            // A filled triangle holds every pixel of the outlined one.
            if ((done & kFilled) || (!filled && (done & kOutlined))) continue;
            done |= filled ? kFilled : kOutlined;
            drawTriangle(strip, x, colour, filled);
        }
    }
}

}  // namespace zeadc
