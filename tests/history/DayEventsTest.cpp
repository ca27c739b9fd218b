/*
 * Checks how the events of a day's journal become marks on the strip of a chart. Events are
 * written as journal lines, read back by readDayMarks and drawn by drawEventMarks into a picture,
 * where single pixels show a mark's place, colour and filling. The lookup of the mark nearest to a
 * moment is checked on marks made by hand. Times are seconds from midnight throughout, so an
 * event, its mark and its column can be compared directly.
 */
#include "history/DayEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/Dates.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {
namespace {

// Splits seconds of the day into a clock time: 3900 gives 3900 / 3600 = 1 h, 65 % 60 = 5 min and 0
// s, so 01:05:00.
JournalEvent eventAt(int second, EventKind kind, const std::string& text) {
    return {at(2008, 3, 15, second / 3600, second / 60 % 60, second % 60), kind, 0, text};
}

// An event with what is expected of its mark. Events that begin something are filled, their
// counterparts are outlined in the same colour, so the pair differs in the inside alone.
struct Placed {
    JournalEvent event;
    double t;
    MarkGroup group;
    bool filled;
};

// Each kind read back from the day's file, at its time, in its group's colour under its column.
TEST(DayEvents, TheDaysEventsAreReadAndMarkedAtTheirTimesInTheirKindsColours) {
    // In order of time, since the marks are compared with this table by index.
    const std::vector<Placed> table = {
        {eventAt(3600, EventKind::Start, "Старт, порт COM1"), 3600, MarkGroup::StartStop, true},
        {eventAt(3900, EventKind::BandAbove, "Канал 2: выше MAX 4,5"), 3900, MarkGroup::Alarm,
         true},
        {eventAt(4200, EventKind::BandBack, "Канал 2: снова в норме"), 4200, MarkGroup::Alarm,
         false},
        {eventAt(4500, EventKind::OutputOn, "Выход 1 включён"), 4500, MarkGroup::Outputs, true},
        {eventAt(4800, EventKind::OutputOff, "Выход 1 выключен"), 4800, MarkGroup::Outputs, false},
        {eventAt(5100, EventKind::LinkLost, "Нет связи с АЦП"), 5100, MarkGroup::Link, true},
        {eventAt(5400, EventKind::LinkBack, "Связь с АЦП восстановлена"), 5400, MarkGroup::Link,
         false},
        {eventAt(5700, EventKind::RecordingOn, "Запись детализации включена"), 5700,
         MarkGroup::Other, true},
        {eventAt(6000, EventKind::Stop, "Стоп"), 6000, MarkGroup::StartStop, false},
        {eventAt(6300, EventKind::PortClosed, "Порт COM1 закрыт"), 6300, MarkGroup::Other, false},
    };
    TempWorkDir dir;
    std::string file;
    for (const Placed& p : table) file += journalLineBytes(p.event);
    // This line has no line end, and the size check below fails if it is taken as a mark.
    file += "07:00:00 Стоп";  // torn: left out
    std::ofstream("Журнал_03.15.08.txt", std::ios::binary) << file;

    // The detail file itself isn't created here: its name and the day are enough to find the
    // journal beside it.
    const std::vector<EventMark> marks = readDayMarks("Детализация_03.15.08.txt", at(2008, 3, 15));
    ASSERT_EQ(marks.size(), table.size());
    ChartView view;
    view.from = 3000;
    view.to = 6600;
    // 6600 - 3000 = 3600 seconds over 720 pixels. Events 300 seconds apart stand 60 pixels apart,
    // so neighbouring marks can't touch the pixels checked.
    view.width = 720;  // five seconds a pixel
    Picture strip;
    drawEventMarks(marks, view, strip);
    ASSERT_EQ(strip.width, 720);
    ASSERT_EQ(strip.height, kMarkStripHeight);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Placed& p = table[i];
        SCOPED_TRACE(p.event.text);
        EXPECT_DOUBLE_EQ(marks[i].t, p.t);
        EXPECT_EQ(marks[i].kind, p.event.kind);
        // The label is the clock time, two spaces and the event's text, such as "01:15:00  Выход 1
        // включён" for 4500.
        EXPECT_EQ(marks[i].text, formatDateTime("hh:nn:ss", p.event.time) + "  " + p.event.text);
        EXPECT_EQ(markGroupOf(marks[i].kind), p.group);
        // For the event at 3900 this is (3900 - 3000) / 5 = 180.
        const int x = static_cast<int>(view.column(p.t));
        EXPECT_EQ(x, static_cast<int>((p.t - 3000) / 5));
        const std::uint32_t colour = markColour(p.group);
        EXPECT_EQ(strip.pixel(x, 0), colour);                         // the apex
        EXPECT_EQ(strip.pixel(x - 4, kMarkStripHeight - 1), colour);  // the base
        // Two rows above the base, in the middle column, lies the inside of the triangle: coloured
        // when filled, left at 0 when outlined.
        EXPECT_EQ(strip.pixel(x, kMarkStripHeight - 3), p.filled ? colour : 0u);
        EXPECT_EQ(strip.pixel(x + 6, 0), 0u);  // nothing beside it
    }
}

TEST(DayEvents, ATodaysEventIsMarkedToItsMillisecond) {
    JournalEvent e = eventAt(3900, EventKind::BandBelow, "Канал 1: ниже MIN 0,1");
    e.time.millisecond = 250;
    // 3900 seconds and 250 ms; the fraction has to survive, so t isn't rounded to whole seconds.
    EXPECT_DOUBLE_EQ(markOf(e).t, 3900.25);
}

TEST(DayEvents, ADayWithoutAJournalHasNoMarksAndAnUnreadableOneIsSaid) {
    TempWorkDir dir;
    EXPECT_TRUE(readDayMarks("Детализация_03.15.08.txt", at(2008, 3, 15)).empty());
    // A folder under the journal's name exists but can't be read as a file. That must raise an
    // error and not pass for a day without events.
    std::filesystem::create_directory("Журнал_03.15.08.txt");
    EXPECT_ANY_THROW(readDayMarks("Детализация_03.15.08.txt", at(2008, 3, 15)));
}

TEST(DayEvents, TheMarkNearestTheCursorWithinReachIsFound) {
    // Only the times matter to the search; the other fields stay at their defaults.
    std::vector<EventMark> marks(3);
    marks[0].t = 100;
    marks[1].t = 110;
    marks[2].t = 110;  // two at one moment: the later, drawn on top
    struct Case {
        double t, within;
        std::optional<std::size_t> found;
    };
    // The reach is inclusive: from 90 the mark at 100 is found within 10 but not within 9.9. At
    // 106 the mark at 110 wins, 4 away against 6, and of the two there the later index is
    // returned.
    for (const Case& c : {Case{100, 0, 0}, Case{103, 5, 0}, Case{106, 5, 2}, Case{120, 5, {}},
                          Case{90, 9.9, {}}, Case{90, 10, 0}})
        EXPECT_EQ(markNear(marks, c.t, c.within), c.found) << c.t << " " << c.within;
    EXPECT_FALSE(markNear({}, 100, 1e9));
}

TEST(DayEvents, MarksOutsideTheSpanAreNotDrawnAndAnAlarmStaysOnTop) {
    ChartView view;
    // One second a pixel, so a mark's time is also its column.
    view.from = 0;
    view.to = 100;
    view.width = 100;
    std::vector<EventMark> marks(6);
    // The alarm comes first in the list, so drawing in list order alone would let the mark after
    // it cover the alarm.
    marks[0] = {50, EventKind::BandBelow, ""};
    marks[1] = {50, EventKind::ProgramStarted, ""};  // drawn first, under the alarm
    marks[2] = {-50, EventKind::Start, ""};
    marks[3] = {101, EventKind::Start, ""};       // just past the right edge: its left half shows
    marks[4] = {20.2, EventKind::OutputOff, ""};  // outlined, then filled in its column
    marks[5] = {20.7, EventKind::OutputOn, ""};
    Picture strip;
    drawEventMarks(marks, view, strip);
    EXPECT_EQ(strip.pixel(50, 0), markColour(MarkGroup::Alarm));
    EXPECT_EQ(strip.pixel(50, kMarkStripHeight - 3), markColour(MarkGroup::Alarm));
    // 20.2 and 20.7 both fall into column 20; the filled mark must show there though an outlined
    // one shares the place.
    EXPECT_EQ(strip.pixel(20, kMarkStripHeight - 3), markColour(MarkGroup::Outputs));
    EXPECT_EQ(strip.pixel(0, kMarkStripHeight - 1), 0u);
    // The mark at 101 has its apex outside the picture, but its base reaches back over column 99.
    // The bottom row is therefore coloured there while the top row stays empty.
    EXPECT_EQ(strip.pixel(99, kMarkStripHeight - 1), markColour(MarkGroup::StartStop));
    EXPECT_EQ(strip.pixel(99, 0), 0u);
}

}  // namespace
}  // namespace zeadc::test
