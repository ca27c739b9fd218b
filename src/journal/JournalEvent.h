#pragma once

// One event of the event journal: when, what kind, which channel, and its line's text.
// A line of the daily file is "hh:mm:ss " and the text; every kind begins with fixed words,
// by which a line read back from a file is told apart again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace zeadc {

enum class EventKind {
    BandBelow,            // "Канал N: ниже MIN"
    BandAbove,            // "Канал N: выше MAX"
    BandBack,             // "Канал N: снова в норме"
    OutputOn,             // "Выход K включён"
    OutputOff,            // "Выход K выключен"
    LinkLost,             // "Нет связи с АЦП"
    LinkBack,             // "Связь с АЦП восстановлена"
    LinkWaitEnded,        // "Ожидание ответа АЦП прекращено"
    Start,                // "Старт"
    Stop,                 // "Стоп"
    EmulationOn,          // "Эмуляция включена"
    EmulationOff,         // "Эмуляция выключена"
    RecordingOn,          // "Запись детализации включена"
    RecordingOff,         // "Запись детализации выключена"
    PortOpened,           // "Порт ... открыт"
    PortClosed,           // "Порт ... закрыт"
    ProgramStarted,       // "Программа запущена"
    ProgramEnded,         // "Программа завершена"
    EndedWithoutClosing,  // "Прошлый запуск не был завершён"
    DetailWriteFailed,    // "Ошибка записи детализации"
    SettingsWriteFailed,  // "Ошибка записи настроек"
    Unknown,              // a line of a file that none of these begins
};

// The groups the journal window filters by.
enum class EventGroup { Alarms, Outputs, Link, Commands, Errors, Other };
EventGroup groupOf(EventKind kind);

struct JournalEvent {
    DateTime time;
    EventKind kind = EventKind::Unknown;
    int channel = 0;  // 1..5 when the event concerns a channel, else 0
    std::string text;
    bool operator==(const JournalEvent&) const = default;
};

// "Журнал_mm.dd.yy.txt": month first, as the detail log's name.
std::string journalFileName(const DateTime& day);
// The date a journal file's name gives, when it is one.
std::optional<DateTime> dateOfJournalFile(std::string_view name);

// The line in the file: "hh:mm:ss text" and CR LF, Windows-1251.
std::string journalLineBytes(const JournalEvent& event);
// The events of a file's bytes, oldest first; a line without its CR LF (torn) is left out.
std::vector<JournalEvent> parseJournalFile(std::string_view bytes, const DateTime& day);
// One line of text (UTF-8, without its end).
std::optional<JournalEvent> parseJournalLine(std::string_view line, const DateTime& day);

// Windows-1251 for the file; a character it has no code for is written as "U+XXXX", never
// as a silent substitute.
std::string cp1251Visible(std::string_view utf8);

// Milliseconds since 1 January 2000, for durations between two clock readings.
std::int64_t msOf(const DateTime& t);
// A duration as "h:mm:ss,t" (tenths of a second).
std::string durationText(std::int64_t ms);

// The events the program notes itself, each with its fixed words.
namespace events {
JournalEvent start(const DateTime& t, const std::string& port);
JournalEvent stop(const DateTime& t);
JournalEvent emulation(const DateTime& t, bool on);
JournalEvent recording(const DateTime& t, bool on);
JournalEvent portOpened(const DateTime& t, const std::string& port, int baud);
// reason: empty when the operator closed it.
JournalEvent portClosed(const DateTime& t, const std::string& port, const std::string& reason);
JournalEvent programStarted(const DateTime& t);
JournalEvent programEnded(const DateTime& t);
// last: the time of the last line of the journal that ended mid-run.
JournalEvent endedWithoutClosing(const DateTime& t, const DateTime& last);
JournalEvent detailWriteFailed(const DateTime& t, const std::string& message);
JournalEvent settingsWriteFailed(const DateTime& t, const std::string& message);
}  // namespace events

}  // namespace zeadc
