#include "journal/EventJournal.h"

#include <cstdio>
#include <filesystem>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

bool sameDay(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

EventJournal::EventJournal(const Clock& clock, JournalWriter::Options options)
    : clock_(clock), writer_(options) {}

EventJournal::~EventJournal() {
    if (running_) end();
    for (const std::string& message : writer_.takeErrors())
        std::fprintf(stderr, "%s\n", message.c_str());
}

void EventJournal::start() {
    const DateTime now = clock_.now();
    day_ = now;
    const std::string path = journalFileName(now);
    // A journal that cannot be read still takes the events of this run: they wait in
    // memory until the file can be appended to.
    std::optional<std::string> unreadable;
    std::optional<DateTime> unclosed;
    try {
        repairJournalEnd(path);
        if (fileExists(path)) today_ = parseJournalFile(readWholeFile(path), now);
        unclosed = unclosedRun(now);
    } catch (const FileError& e) {
        unreadable = e.what();
    }
    running_ = true;
    if (unclosed) note(events::endedWithoutClosing(now, *unclosed));
    note(events::programStarted(now));
    if (unreadable) throw FileError(*unreadable);
}

bool EventJournal::end() {
    if (running_) note(events::programEnded(clock_.now()));
    running_ = false;
    return writer_.flush();
}

std::optional<DateTime> EventJournal::unclosedRun(const DateTime& today) const {
    // The newest journal in the folder by the date in its name; one dated after today was
    // left by a clock that was wrong then, and is not the last run.
    std::optional<DateTime> newest;
    std::string newestName;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        const auto date = dateOfJournalFile(name);
        if (!date || msOf(*date) > msOf(today) || (newest && msOf(*date) <= msOf(*newest)))
            continue;
        newest = date, newestName = name;
    }
    if (!newest) return std::nullopt;
    // Today's is read already.
    std::vector<JournalEvent> earlier;
    if (!sameDay(*newest, today)) earlier = parseJournalFile(readWholeFile(newestName), *newest);
    const std::vector<JournalEvent>& events = sameDay(*newest, today) ? today_ : earlier;
    if (events.empty() || events.back().kind == EventKind::ProgramEnded) return std::nullopt;
    return events.back().time;
}

void EventJournal::keepToday(const DateTime& t) {
    if (sameDay(t, day_)) return;
    day_ = t;
    today_.clear();
}

void EventJournal::note(JournalEvent event) {
    keepToday(event.time);
    // The folder as it is now: the writer thread opens the file later. A working folder
    // that is gone has no name any more; the writer then says the file cannot be written.
    writer_.post(absolutePath(journalFileName(event.time)), journalLineBytes(event));
    today_.push_back(std::move(event));
    added_.notify();
}

void EventJournal::noteFailure(JournalEvent event) {
    constexpr std::int64_t kRepeatAfterMs = 10 * 60 * 1000;
    for (JournalEvent& last : lastFailures_) {
        if (last.kind != event.kind) continue;
        if (last.text == event.text && msOf(event.time) - msOf(last.time) < kRepeatAfterMs) return;
        last = event;
        note(std::move(event));
        return;
    }
    lastFailures_.push_back(event);
    note(std::move(event));
}

void EventJournal::noteAll(std::vector<JournalEvent> events) {
    for (JournalEvent& e : events) note(std::move(e));
}

void EventJournal::bands(const std::array<BandSample, kJournalChannels>& seen) {
    noteAll(rules_.bands(clock_.now(), seen));
}

void EventJournal::outputs(const std::array<OutputSample, kJournalOutputs>& seen) {
    noteAll(rules_.outputs(clock_.now(), seen));
}

void EventJournal::link(const LinkSample& seen) {
    const bool was = rules_.linkAlarm();
    noteAll(rules_.link(clock_.now(), seen));
    if (rules_.linkAlarm() != was) linkAlarmChanged_.notify();
}

}  // namespace zeadc
