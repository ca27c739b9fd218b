/*
 * Drives the journal window with hand-made events and reads back its memo, day list and status
 * panel. The fixture sets the clock first, then wires and creates the window, so 15 March 2008 is
 * today from the start. Events go into the harness's journal and the window follows them while it
 * is shown; earlier days come from text files written before it opens.
 */
#include <gtest/gtest.h>

#include "journal/EventJournal.h"
#include "journal_window/UnitJournal.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc {
namespace {

using test::at;
using V = std::vector<std::string>;

class UnitJournalTest : public ::testing::Test {
  protected:
    UnitJournalTest() {
        setDecimalSeparator(',');
        h.clock.set(at(2008, 3, 15, 3, 0, 0));
        form.wire();
        form.create(nullptr);
    }
    // Overwrites whatever time the event carries with 03:minute:00, so callers may pass {} or a
    // stale clock reading. The clock moves first, so the journal gets the event at its own present
    // moment.
    void note(int minute, JournalEvent e) {
        e.time = at(2008, 3, 15, 3, minute, 0);
        h.clock.set(e.time);
        h.journal.note(std::move(e));
    }
    void noteDay() {
        note(1, events::start(h.clock.now(), "COM2"));
        note(2, JournalEvent{{}, EventKind::BandAbove, 2, "Канал 2: выше MAX 4, значение 5"});
        note(3, JournalEvent{{},
                             EventKind::OutputOn,
                             2,
                             "Выход 1 включён: источник канал 2, значение 5, уровень сраб. 4"});
        note(4, JournalEvent{{}, EventKind::BandBelow, 3, "Канал 3: ниже MIN 0, значение -1"});
        note(5, events::stop(h.clock.now()));
    }
    const V& shown() const { return form.Memo1.lines(); }

    // Members are built in this order and destroyed in reverse: form takes h.ctx, so h must stand
    // before it and outlive it.
    test::TempWorkDir dir;
    test::WindowHarness h;
    TFormJournal form{h.ctx};
};

TEST_F(UnitJournalTest, TodaysEventsNewestFirstThroughTheKindAndChannelFilters) {
    noteDay();
    form.showJournal();
    ASSERT_TRUE(form.visible());
    EXPECT_EQ(
        shown(),
        (V{"03:05:00  Стоп", "03:04:00  Канал 3: ниже MIN 0, значение -1",
           "03:03:00  Выход 1 включён: источник канал 2, значение 5, уровень сраб. 4",
           "03:02:00  Канал 2: выше MAX 4, значение 5", "03:01:00  Старт: измерение, порт COM2"}));
    EXPECT_EQ(form.StatusBar1.panel(0).text, "Событий: 5");

    // Index 0 filters nothing in either box. Kind 1 keeps both band events and kind 4 keeps start
    // and stop; {1, 2} shows that the two filters combine.
    const struct {
        int kind;
        int channel;
        V lines;
    } cases[] = {
        {1,
         0,
         {"03:04:00  Канал 3: ниже MIN 0, значение -1",
          "03:02:00  Канал 2: выше MAX 4, значение 5"}},
        {0,
         2,
         {"03:03:00  Выход 1 включён: источник канал 2, значение 5, уровень сраб. 4",
          "03:02:00  Канал 2: выше MAX 4, значение 5"}},
        {1, 2, {"03:02:00  Канал 2: выше MAX 4, значение 5"}},
        {4, 0, {"03:05:00  Стоп", "03:01:00  Старт: измерение, порт COM2"}},
        {5, 0, {}},
        {4, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.channel));
        form.KindBox.setItemIndex(c.kind);
        form.ChannelBox.setItemIndex(c.channel);
        EXPECT_EQ(shown(), c.lines);
        EXPECT_EQ(form.StatusBar1.panel(0).text, "Событий: " + std::to_string(c.lines.size()));
    }
}

TEST_F(UnitJournalTest, NewEventsComeOnTopWhileShownAndAreTakenInWhenShownAgain) {
    form.showJournal();
    note(1, events::start(h.clock.now(), "COM2"));
    form.KindBox.setItemIndex(1);  // alarms only
    note(2, JournalEvent{{}, EventKind::BandAbove, 2, "Канал 2: выше MAX 4, значение 5"});
    note(3, events::stop(h.clock.now()));
    EXPECT_EQ(shown(), V{"03:02:00  Канал 2: выше MAX 4, значение 5"});
    form.Button1Click();
    note(4, JournalEvent{{}, EventKind::BandBelow, 3, "Канал 3: ниже MIN 0, значение -1"});
    EXPECT_EQ(shown().size(), 1u) << "hidden: nothing redrawn";
    // The kind filter outlasts hiding, so the event noted meanwhile comes in above the old alarm,
    // still without start and stop.
    form.showJournal();
    EXPECT_EQ(shown(), (V{"03:04:00  Канал 3: ниже MIN 0, значение -1",
                          "03:02:00  Канал 2: выше MAX 4, значение 5"}));
}

TEST_F(UnitJournalTest, AtMidnightTodaysListBeginsAfreshWhileShown) {
    // One earlier event leaves the list as long as it was (1 line, then 1) and three make it
    // shrink, so a change of day cannot be told by length alone.
    for (int before : {1, 3}) {
        SCOPED_TRACE(before);
        test::WindowHarness day;
        day.clock.set(at(2008, 3, 15, 23, 0, 0));
        TFormJournal window{day.ctx};
        window.wire();
        window.create(nullptr);
        for (int i = 0; i < before; ++i) day.journal.note(events::stop(at(2008, 3, 15, 23, i, 0)));
        window.showJournal();
        ASSERT_EQ(window.Memo1.lines().size(), static_cast<std::size_t>(before));
        day.clock.set(at(2008, 3, 16, 0, 0, 1));
        day.journal.note(events::stop(day.clock.now()));
        EXPECT_EQ(window.Memo1.lines(), V{"00:00:01  Стоп"});
        // Both events carry the same second, so the order on screen follows the order of noting.
        day.journal.note(events::emulation(day.clock.now(), true));
        EXPECT_EQ(window.Memo1.lines(), (V{"00:00:01  Эмуляция включена", "00:00:01  Стоп"}));
    }
}

TEST_F(UnitJournalTest, AnEarlierDayIsOpenedFromItsFile) {
    // File names hold month, day, year: 03.14.08 becomes 14.03.08 in the day list. The last line
    // breaks off inside its time and is left out of the view.
    writeFileAtomic("Журнал_03.14.08.txt",
                    utf8ToCp1251("22:00:00 Программа запущена\r\n23:10:00 Канал 1: выше MAX 4, "
                                 "значение 7\r\n23:59:5"));
    writeFileAtomic("Журнал_02.01.08.txt", utf8ToCp1251("10:00:00 Стоп\r\n"));
    writeFileAtomic("Журнал_99.99.08.txt", "not ours");
    noteDay();
    form.showJournal();
    EXPECT_EQ(form.DayBox.items(), (V{"Сегодня", "14.03.08", "01.02.08"}));
    form.DayBox.setItemIndex(1);
    EXPECT_EQ(shown(),
              (V{"23:10:00  Канал 1: выше MAX 4, значение 7", "22:00:00  Программа запущена"}));
    // A file line holds just a time and a text, so the channel must come from the words of the
    // text.
    form.ChannelBox.setItemIndex(1);
    EXPECT_EQ(shown(), V{"23:10:00  Канал 1: выше MAX 4, значение 7"});
    // Today's events do not disturb another day's list.
    note(6, events::stop(h.clock.now()));
    EXPECT_EQ(shown(), V{"23:10:00  Канал 1: выше MAX 4, значение 7"});
    form.DayBox.setItemIndex(0);
    EXPECT_EQ(shown(), V{});  // channel 1 has nothing today
    form.ChannelBox.setItemIndex(0);
    // Five from noteDay and the one noted while the other day was open.
    EXPECT_EQ(shown().size(), 6u);
}

TEST_F(UnitJournalTest, OnlyTheNewestLinesAreShownAndTheCountSaysSo) {
    form.showJournal();
    // The events are all alike, so the checks are on counts: the memo stops at kShownLines while
    // the panel also reports the full kShownLines + 5.
    for (std::size_t i = 0; i < TFormJournal::kShownLines + 5; ++i)
        h.journal.note(JournalEvent{at(2008, 3, 15, 4, 0, 0), EventKind::Stop, 0, "Стоп"});
    EXPECT_EQ(shown().size(), TFormJournal::kShownLines);
    EXPECT_EQ(form.StatusBar1.panel(0).text,
              "Событий: " + std::to_string(TFormJournal::kShownLines + 5) +
                  ", показаны последние " + std::to_string(TFormJournal::kShownLines));
}

}  // namespace
}  // namespace zeadc
