/*
 * Feeds the event rules a series of alarm ticks and compares the journal events they give back,
 * for the channels' bands, the outputs and the link to the ADC. The rules remember the state
 * between calls, so each case has its own EventRules and passes its ticks in time order. The last
 * test goes the other way: it parses journal lines and checks that kind and channel are recovered
 * from the wording alone. The expected texts are thus also the format that journals already
 * written are read by.
 */
#include <gtest/gtest.h>

#include "journal/EventRules.h"
#include "platform/Conversions.h"
#include "support/Dates.h"

namespace zeadc {
namespace {

using test::at;
using State = BandSample::State;

// Alarm ticks 500 ms apart from 12:00:00.
DateTime tickTime(int tick) {
    // Tick 3 is 12:00:01,500. Seconds are not carried into minutes, so a run has to stay below 120
    // ticks.
    DateTime t = at(2008, 3, 15, 12, 0, tick / 2);
    t.millisecond = tick % 2 * 500;
    return t;
}

// What one alarm tick sees of the channel: the state already decided by the indicator, and the
// value that goes into the texts.
struct Seen {
    State state;
    long double value;
};

// Channel 2 through a run of ticks; the other channels stay in band.
std::vector<std::string> bandTexts(const std::vector<Seen>& ticks) {
    // One object for the whole run, since a spell's start and extreme are carried from tick to
    // tick.
    EventRules rules;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        std::array<BandSample, kJournalChannels> seen{};
        // The limits are texts, and the events quote them as they stand. The state is set apart
        // from them, so nothing here compares a value with a limit.
        for (auto& s : seen) s.min = "1", s.max = "4";
        // Index 1 is channel 2: events count channels from 1.
        seen[1].state = ticks[i].state;
        seen[1].value = ticks[i].value;
        for (const JournalEvent& e : rules.bands(tickTime(static_cast<int>(i)), seen)) {
            EXPECT_EQ(e.channel, 2);
            // The time is cut to whole seconds, so ticks 0 and 1 both read 12:00:00. The half
            // seconds show only in a spell's duration.
            texts.push_back(formatDateTime("hh:nn:ss", e.time) + " " + e.text);
        }
    }
    return texts;
}

class EventRulesTest : public ::testing::Test {
  protected:
    // Values and durations in the expected texts have a decimal comma.
    EventRulesTest() { setDecimalSeparator(','); }
};

// A spell runs from its first tick outside the band to the tick that leaves that state. In the
// second case it goes from tick 1 to tick 4, three steps of 0.5 s, hence 0:00:01,5, with 0,5 as
// the lowest value.
TEST_F(EventRulesTest, BandEventsFollowTheIndicatorTickByTick) {
    const struct {
        const char* name;
        std::vector<Seen> ticks;
        // Every event of the run in order. Changing from below to above within one tick gives two:
        // the return for the old spell first, then the new one.
        std::vector<std::string> events;
    } cases[] = {
        {"in band throughout: nothing", {{State::Normal, 2}, {State::Normal, 3}}, {}},
        {"below for three ticks: the lowest value is the extreme",
         {{State::Normal, 2},
          {State::Below, 0.9L},
          {State::Below, 0.5L},
          {State::Below, 0.7L},
          {State::Normal, 1}},
         {"12:00:00 Канал 2: ниже MIN 1, значение 0,9",
          "12:00:02 Канал 2: снова в норме после «ниже MIN», длительность 0:00:01,5, крайнее "
          "значение 0,5"}},
        {"above: the highest value is the extreme",
         {{State::Above, 4.5L}, {State::Above, 6}, {State::Above, 5}, {State::Normal, 3}},
         {"12:00:00 Канал 2: выше MAX 4, значение 4,5",
          "12:00:01 Канал 2: снова в норме после «выше MAX», длительность 0:00:01,5, крайнее "
          "значение 6"}},
        {"flicker at the edge: every crossing is a pair, half a second long",
         {{State::Above, 4.01L}, {State::Normal, 4}, {State::Above, 4.02L}, {State::Normal, 4}},
         {"12:00:00 Канал 2: выше MAX 4, значение 4,01",
          "12:00:00 Канал 2: снова в норме после «выше MAX», длительность 0:00:00,5, крайнее "
          "значение 4,01",
          "12:00:01 Канал 2: выше MAX 4, значение 4,02",
          "12:00:01 Канал 2: снова в норме после «выше MAX», длительность 0:00:00,5, крайнее "
          "значение 4,02"}},
        {"straight from below to above: the one spell ends as the other begins",
         {{State::Below, 0}, {State::Above, 5}},
         {"12:00:00 Канал 2: ниже MIN 1, значение 0",
          "12:00:00 Канал 2: снова в норме после «ниже MIN», длительность 0:00:00,5, крайнее "
          "значение 0",
          "12:00:00 Канал 2: выше MAX 4, значение 5"}},
        {"still out at the end: no return noted",
         {{State::Normal, 2}, {State::Below, 0}, {State::Below, -1}},
         {"12:00:00 Канал 2: ниже MIN 1, значение 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so an event too many, a missing one or a wrong order fails the
        // case.
        EXPECT_EQ(bandTexts(c.ticks), c.events);
    }
}

TEST_F(EventRulesTest, ALongSpellSaysItsHoursMinutesAndSeconds) {
    EventRules rules;
    std::array<BandSample, kJournalChannels> seen{};
    for (auto& s : seen) s.min = "0", s.max = "10";
    // Index 4 is channel 5.
    seen[4].state = State::Above;
    seen[4].value = 11;
    EXPECT_EQ(rules.bands(at(2008, 3, 15, 23, 59, 0), seen).size(), 1u);
    seen[4].state = State::Normal;
    // Past midnight the spell goes on counting.
    const auto back = rules.bands(at(2008, 3, 16, 1, 2, 3), seen);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].text,
              "Канал 5: снова в норме после «выше MAX», длительность 1:03:03,0, крайнее "
              "значение 11");
}

TEST_F(EventRulesTest, OutputsAreNotedWhenTheirStateChangesWithSourceValueAndLevel) {
    // The output's state as already decided, its source and the source's value. Sources 1 to 5 are
    // channels, 6 to 10 are the formulas F1 to F5, and 0 is none.
    struct Tick {
        bool on;
        int source;
        double value;
    };
    // An event follows from a change of the state, not from the levels: in the formula case the
    // output is on at 0,5, far below the level of 5, and is noted all the same. Before the first
    // tick an output counts as off, so starting on gives an event and starting off gives none.
    const struct {
        const char* name;
        std::vector<Tick> ticks;
        std::vector<std::string> events;
        // The channel expected on the case's events: the source when that is a channel, 0 for a
        // formula or no source.
        int channel;
    } cases[] = {
        {"channel source rising through its levels",
         {{false, 2, 4}, {true, 2, 5.01}, {true, 2, 4}, {false, 2, 2.99}},
         {"Выход 3 включён: источник канал 2, значение 5,01, уровень сраб. 5",
          "Выход 3 выключен: источник канал 2, значение 2,99, уровень откл. 3"},
         2},
        {"formula source",
         {{true, 6, 0.5}, {true, 6, 1.5}, {false, 6, 2.5}},
         {"Выход 3 включён: источник F1, значение 0,5, уровень сраб. 5",
          "Выход 3 выключен: источник F1, значение 2,5, уровень откл. 3"},
         0},
        {"forced off by source 0",
         {{true, 10, 7}, {false, 0, 7}},
         {"Выход 3 включён: источник F5, значение 7, уровень сраб. 5",
          "Выход 3 выключен: источник 0"},
         0},
        {"off from the start: nothing", {{false, 0, 0}, {false, 3, 1}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventRules rules;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            std::array<OutputSample, kJournalOutputs> seen{};
            // Switching on quotes the first level and switching off the second, so the two differ
            // to show a mix-up.
            for (auto& s : seen) s.onLevel = "5", s.offLevel = "3";
            // Index 2 is output 3.
            seen[2].on = c.ticks[i].on;
            seen[2].source = c.ticks[i].source;
            seen[2].value = c.ticks[i].value;
            for (const JournalEvent& e : rules.outputs(tickTime(static_cast<int>(i)), seen)) {
                EXPECT_EQ(e.channel, c.channel);
                EXPECT_EQ(groupOf(e.kind), EventGroup::Outputs);
                texts.push_back(e.text);
            }
        }
        EXPECT_EQ(texts, c.events);
    }
}

TEST_F(EventRulesTest, TheLinkAlarmRisesAfterTheLimitAndEndsWithTheNextReply) {
    // The reply count is a running total: the link counts as silent while it stays the same from
    // tick to tick.
    struct Tick {
        bool measuring;
        std::uint64_t replies;
        bool alarm;  // after the tick
        const char* event;
    };
    // In the first case the last new reply is seen at 0.5 s. At 2.5 s the silence is exactly 2.0
    // s, which is not yet longer than the limit; at 3.0 s the alarm rises. The reply at 4.0 s ends
    // a silence of 3.5 s. In the third case the count starts with measuring, at 1.0 s, so the
    // limit of 1 s is passed at 2.5 s.
    const struct {
        const char* name;
        // Milliseconds, while the texts say seconds: 500 becomes 0,5.
        std::int64_t limitMs;
        std::vector<Tick> ticks;
    } cases[] = {
        {"silent for longer than 2 s, then replies again",
         2000,
         {{true, 10, false, ""},
          {true, 20, false, ""},
          {true, 20, false, ""},  // 0,5 s
          {true, 20, false, ""},
          {true, 20, false, ""},
          {true, 20, false, ""},  // 2,0 s: not longer yet
          {true, 20, true, "Нет связи с АЦП: порт /dev/ttyUSB0, нет ответа дольше 2 с"},
          {true, 20, true, ""},
          {true, 21, false, "Связь с АЦП восстановлена: порт /dev/ttyUSB0, без связи 0:00:03,5"},
          {true, 30, false, ""}}},
        {"not measuring: silence is no alarm",
         1000,
         {{false, 0, false, ""},
          {false, 0, false, ""},
          {false, 0, false, ""},
          {false, 0, false, ""}}},
        {"counted from the start of measuring",
         1000,
         {{false, 0, false, ""},
          {false, 0, false, ""},
          {true, 0, false, ""},
          {true, 0, false, ""},
          {true, 0, false, ""},
          {true, 0, true, "Нет связи с АЦП: порт /dev/ttyUSB0, нет ответа дольше 1 с"}}},
        {"stopped while silent: the wait ends",
         500,
         {{true, 1, false, ""},
          {true, 1, false, ""},
          {true, 1, true, "Нет связи с АЦП: порт /dev/ttyUSB0, нет ответа дольше 0,5 с"},
          {false, 1, false,
           "Ожидание ответа АЦП прекращено: измерение остановлено, без связи 0:00:01,5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventRules rules;
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            SCOPED_TRACE(i);
            const Tick& t = c.ticks[i];
            const auto events = rules.link(tickTime(static_cast<int>(i)),
                                           {t.measuring, t.replies, "/dev/ttyUSB0", c.limitMs});
            // Checked on every tick, also on those without an event: the alarm stays up through
            // the silence although it is noted only once.
            EXPECT_EQ(rules.linkAlarm(), t.alarm);
            // An empty text in the table stands for a tick that must give no event.
            if (std::string(t.event).empty()) {
                EXPECT_TRUE(events.empty());
            } else {
                // Stops here if the count is wrong, since the next lines read the first element.
                ASSERT_EQ(events.size(), 1u);
                EXPECT_EQ(events[0].text, t.event);
                EXPECT_EQ(groupOf(events[0].kind), EventGroup::Link);
            }
        }
    }
}

// A journal line holds a time and a text but no kind, so the kind has to be found from the
// wording. Whoever changes a text must change its recognition too, or this round trip fails.
TEST_F(EventRulesTest, EveryKindIsToldApartAgainFromItsLine) {
    const DateTime t = at(2008, 3, 15, 3, 12, 0);
    // Port closing appears with and without a reason, because both forms must lead to the same
    // kind.
    const struct {
        JournalEvent event;
        EventKind kind;
        int channel;
    } cases[] = {
        {events::start(t, "/dev/pts/3"), EventKind::Start, 0},
        {events::stop(t), EventKind::Stop, 0},
        {events::emulation(t, true), EventKind::EmulationOn, 0},
        {events::emulation(t, false), EventKind::EmulationOff, 0},
        {events::recording(t, true), EventKind::RecordingOn, 0},
        {events::recording(t, false), EventKind::RecordingOff, 0},
        {events::portOpened(t, "/dev/pts/3", 9600), EventKind::PortOpened, 0},
        {events::portClosed(t, "/dev/pts/3", ""), EventKind::PortClosed, 0},
        {events::portClosed(t, "/dev/pts/3", "устройство пропало"), EventKind::PortClosed, 0},
        {events::programStarted(t), EventKind::ProgramStarted, 0},
        {events::programEnded(t), EventKind::ProgramEnded, 0},
        {events::endedWithoutClosing(t, at(2008, 3, 14, 23, 1, 2)), EventKind::EndedWithoutClosing,
         0},
        {events::detailWriteFailed(t, "нет места"), EventKind::DetailWriteFailed, 0},
        {events::settingsWriteFailed(t, "нет места"), EventKind::SettingsWriteFailed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.text);
        EXPECT_EQ(c.event.kind, c.kind);
        // The line has only the time of day; the date comes from the second argument.
        const auto back = parseJournalLine("03:12:00 " + c.event.text, at(2008, 3, 15));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, c.kind);
        EXPECT_EQ(back->channel, c.channel);
        EXPECT_EQ(back->text, c.event.text);
        EXPECT_EQ(back->time.hour, 3);
        EXPECT_EQ(back->time.minute, 12);
    }
    // The rules' own events come back with their channel.
    const auto band = parseJournalLine("03:12:00 Канал 4: выше MAX 4, значение 5", t);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->kind, EventKind::BandAbove);
    EXPECT_EQ(band->channel, 4);
    // The number to bring back is the source channel, 5, and not the output's own number, 6.
    const auto output = parseJournalLine(
        "03:12:00 Выход 6 выключен: источник канал 5, значение 1, уровень откл. 2", t);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->kind, EventKind::OutputOff);
    EXPECT_EQ(output->channel, 5);
    // A line with a proper time but wording no rule knows is kept as Unknown; without a time, as
    // in the last check, it is no event at all.
    const auto edited = parseJournalLine("03:12:00 заметка от руки", t);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->kind, EventKind::Unknown);
    EXPECT_FALSE(parseJournalLine("не строка журнала", t));
}

}  // namespace
}  // namespace zeadc
