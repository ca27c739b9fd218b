#pragma once

// The event journal: what happened while the bench ran, in memory for the journal window
// (today's events) and in the daily file "Журнал_mm.dd.yy.txt" in the working folder, one
// line an event, oldest first, appended off the GUI thread (JournalWriter).
//
// It is told what happens (note), and the alarm tick hands it what it saw (the rules).
// It also keeps the link alarm: the converter silent for longer than the operator's limit
// while measuring, which the main window shows and the alarm monitor sounds.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/EventRules.h"
#include "journal/JournalEvent.h"
#include "journal/JournalWriter.h"
#include "platform/Clock.h"
#include "platform/Observers.h"

namespace zeadc {

class EventJournal {
  public:
    explicit EventJournal(const Clock& clock, JournalWriter::Options options = {});
    // Notes the end when start was called and end was not, and writes what it can.
    ~EventJournal();
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;

    // At start-up: mends a torn last line of today's file, takes in today's events, notes
    // "ended without closing" when the newest journal ends mid-run, then the start. Throws
    // FileError, after noting the start, when a journal cannot be read.
    void start();
    // At exit: notes the end and waits until every line is on the disk.
    bool end();

    void note(JournalEvent event);
    // A failure that is tried again and again (a full disk) is noted when it first comes,
    // and again only when its words change or ten minutes have passed.
    void noteFailure(JournalEvent event);
    // The alarm tick's observations.
    void bands(const std::array<BandSample, kJournalChannels>& seen);
    void outputs(const std::array<OutputSample, kJournalOutputs>& seen);
    void link(const LinkSample& seen);

    bool linkAlarm() const { return rules_.linkAlarm(); }
    [[nodiscard]] Subscription subscribeLinkAlarm(ObserverList::Observer observer) {
        return linkAlarmChanged_.add(std::move(observer));
    }

    // Today's events, oldest first; told to subscribers as each one is added.
    const std::vector<JournalEvent>& today() const { return today_; }
    [[nodiscard]] Subscription subscribeEvents(ObserverList::Observer observer) {
        return added_.add(std::move(observer));
    }

    DateTime now() const { return clock_.now(); }
    // The failures of the file since the last call.
    std::vector<std::string> takeErrors() { return writer_.takeErrors(); }
    JournalWriter& writer() { return writer_; }

  private:
    void noteAll(std::vector<JournalEvent> events);
    // The day's list begins afresh at midnight.
    void keepToday(const DateTime& t);
    // The time of the last event of the newest journal before today's start, when that
    // journal ends mid-run.
    std::optional<DateTime> unclosedRun(const DateTime& today) const;

    const Clock& clock_;
    EventRules rules_;
    std::vector<JournalEvent> today_;
    DateTime day_{};
    ObserverList added_;
    ObserverList linkAlarmChanged_;
    bool running_ = false;
    std::vector<JournalEvent> lastFailures_;
    JournalWriter writer_;  // last: its thread stops before the rest goes
};

}  // namespace zeadc
