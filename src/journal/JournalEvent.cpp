/*
 * Turns journal events into the text lines of a daily file and back. Writing flattens the text to
 * one line, converts it to Windows-1251 and adds CR LF; reading cuts at CR LF, converts to UTF-8
 * and looks up the kind by its opening words. Kind and channel are not stored separately, so a
 * phrase changed in a builder, here or in EventRules.cpp, needs the same change in kWords, or its
 * lines come back as Unknown. Milliseconds are not written, so an event read back has 0 there.
 */
#include "journal/JournalEvent.h"

#include <charconv>
#include <cstdio>

#include "platform/Errors.h"
#include "platform/Text.h"

namespace zeadc {

namespace {

// Shared by journalFileName and dateOfJournalFile, so that names made by one are recognised by the
// other.
constexpr std::string_view kFilePrefix = "Журнал_";
constexpr std::string_view kFileSuffix = ".txt";

// The fixed words each kind begins with; "#" stands for a number (a channel, an output or
// a port name up to the next space).
struct KindWords {
    EventKind kind;
    std::string_view words;
};
// parseJournalLine takes the first entry that matches. A kind without an entry can be written but
// is not recognised on reading.
constexpr KindWords kWords[] = {
    {EventKind::BandBelow, "Канал #: ниже MIN"},
    {EventKind::BandAbove, "Канал #: выше MAX"},
    {EventKind::BandBack, "Канал #: снова в норме"},
    {EventKind::OutputOn, "Выход # включён"},
    {EventKind::OutputOff, "Выход # выключен"},
    {EventKind::LinkLost, "Нет связи с АЦП"},
    {EventKind::LinkBack, "Связь с АЦП восстановлена"},
    {EventKind::LinkWaitEnded, "Ожидание ответа АЦП прекращено"},
    {EventKind::Start, "Старт"},
    {EventKind::Stop, "Стоп"},
    {EventKind::EmulationOn, "Эмуляция включена"},
    {EventKind::EmulationOff, "Эмуляция выключена"},
    {EventKind::RecordingOn, "Запись детализации включена"},
    {EventKind::RecordingOff, "Запись детализации выключена"},
    {EventKind::PortOpened, "Порт # открыт"},
    {EventKind::PortClosed, "Порт # закрыт"},
    {EventKind::ProgramStarted, "Программа запущена"},
    {EventKind::ProgramEnded, "Программа завершена"},
    {EventKind::EndedWithoutClosing, "Прошлый запуск не был завершён"},
    {EventKind::DetailWriteFailed, "Ошибка записи детализации"},
    {EventKind::SettingsWriteFailed, "Ошибка записи настроек"},
};

// Whether text begins with words, "#" matching one word; the number it matched, if any.
bool beginsWith(std::string_view text, std::string_view words, std::string& matched) {
    // With a "#", the text is checked in three steps: the part before it, the word in its place,
    // then the remainder by a recursive call that has no "#" left and also checks the boundary
    // after the words.
    const std::size_t hash = words.find('#');
    if (hash == std::string_view::npos) {
        // The boundary check keeps a phrase from matching the beginning of a longer word.
        if (text.substr(0, words.size()) != words) return false;
        // The words end at the end of the text or before punctuation or a space.
        return text.size() == words.size() || text[words.size()] == ':' ||
               text[words.size()] == ',' || text[words.size()] == ' ';
    }
    if (text.substr(0, hash) != words.substr(0, hash)) return false;
    text.remove_prefix(hash);
    // Two bytes of the remainder are enough to find the end of the word. For "Канал 3: ниже MIN 5"
    // they are ": ", which gives "3". For an output they are a space and the first byte of a
    // Cyrillic letter, which "включён" and "выключен" share, so the recursive call has to tell
    // them apart.
    const std::string_view rest = words.substr(hash + 1);
    // The matched word runs up to where the rest of the words follows.
    const std::size_t at = text.find(rest.substr(0, 2));
    // At 0 the word would be empty, and an empty number or port name is no match.
    if (at == 0 || at == std::string_view::npos) return false;
    matched = std::string(text.substr(0, at));
    std::string unused;
    return beginsWith(text.substr(at), rest, unused);
}

// Finds the channel in an output line, where the number after "Выход" is the output's and not the
// channel's. "источник канал 4" gives 4; "источник F2" and "источник 0" give 0. The range '1' to
// '5' goes with kJournalChannels.
int channelOfSource(std::string_view text) {
    const std::size_t at = text.find("источник канал ");
    if (at == std::string_view::npos) return 0;
    const std::size_t digit = at + std::string_view("источник канал ").size();
    if (digit >= text.size() || text[digit] < '1' || text[digit] > '5') return 0;
    return text[digit] - '0';
}

std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n % 100);
    return b;
}

// Years are counted from March, so the leap day falls at the end of the year and needs no special
// case. The final constant moves day 0 to 1 January 2000: that date becomes year 1999, era 4, year
// of era 399 and day of year 306, so 584388 + 146037 - 730425 = 0.
std::int64_t daysFromCivil(int y, int m, int d) {
    // Howard Hinnant's days-from-civil, from 1 January 2000.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 730425;
}

// Channel stays 0 unless given, as for the program's own events below.
JournalEvent made(const DateTime& t, EventKind kind, std::string text, int channel = 0) {
    return JournalEvent{t, kind, channel, std::move(text)};
}

// A message of several lines is one line in the journal.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

}  // namespace

EventGroup groupOf(EventKind kind) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new kind here. Unknown leaves the switch and becomes Other.
    switch (kind) {
        case EventKind::BandBelow:
        case EventKind::BandAbove:
        case EventKind::BandBack:
            return EventGroup::Alarms;
        case EventKind::OutputOn:
        case EventKind::OutputOff:
            return EventGroup::Outputs;
        case EventKind::LinkLost:
        case EventKind::LinkBack:
        case EventKind::LinkWaitEnded:
        case EventKind::PortOpened:
        case EventKind::PortClosed:
            return EventGroup::Link;
        case EventKind::Start:
        case EventKind::Stop:
        case EventKind::EmulationOn:
        case EventKind::EmulationOff:
        case EventKind::RecordingOn:
        case EventKind::RecordingOff:
        case EventKind::ProgramStarted:
        case EventKind::ProgramEnded:
        case EventKind::EndedWithoutClosing:
            return EventGroup::Commands;
        case EventKind::DetailWriteFailed:
        case EventKind::SettingsWriteFailed:
            return EventGroup::Errors;
        case EventKind::Unknown:
            break;
    }
    return EventGroup::Other;
}

std::string journalFileName(const DateTime& day) {
    return std::string(kFilePrefix) + formatDateTime("mm.dd.yy", day) + std::string(kFileSuffix);
}

std::optional<DateTime> dateOfJournalFile(std::string_view name) {
    return dayOfDailyFileName(name, kFilePrefix, kFileSuffix);
}

std::string cp1251Visible(std::string_view utf8) {
    // The usual case converts in one go; the slow path below runs only when the whole text is
    // refused.
    try {
        return utf8ToCp1251(utf8);
    } catch (const AppError&) {
    }
    // Character by character: those without a code are named by their number.
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the UTF-8 sequence. At a cut-off end, substr returns
        // fewer bytes than n, and the loops below keep to what is there.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view one = utf8.substr(i, n);
        try {
            out += utf8ToCp1251(one);
        } catch (const AppError&) {
            // The mask keeps the lead byte's payload bits, and each further byte adds six. For "→"
            // (E2 86 92), n is 3 and the mask 0x0F, giving 2, then 0x86, then 0x2192, written as
            // "U+2192".
            std::uint32_t code = n == 1 ? lead : lead & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < one.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(one[k]) & 0x3F);
            char b[16];
            std::snprintf(b, sizeof b, "U+%04X", code);
            out += b;
        }
        i += n;
    }
    return out;
}

std::string journalLineBytes(const JournalEvent& event) {
    // The line end is added after oneLine has run, otherwise it would be turned into spaces too.
    return cp1251Visible(formatDateTime("hh:nn:ss", event.time) + " " + oneLine(event.text)) +
           "\r\n";
}

std::optional<JournalEvent> parseJournalLine(std::string_view line, const DateTime& day) {
    // Nine bytes are the time and its space, so a line with an empty text still passes. The size
    // is tested first because the indexing relies on it.
    if (line.size() < 9 || line[2] != ':' || line[5] != ':' || line[8] != ' ') return std::nullopt;
    int hms[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The fields begin at 0, 3 and 6, and both characters of each must be consumed: "1x" stops
        // after one and rejects the line.
        const char* from = line.data() + i * 3;
        if (std::from_chars(from, from + 2, hms[i]).ptr != from + 2) return std::nullopt;
    }
    JournalEvent e;
    e.time = day;
    e.time.hour = hms[0], e.time.minute = hms[1], e.time.second = hms[2];
    e.time.millisecond = 0;
    e.text = std::string(line.substr(9));
    // If no entry matches, the event is still returned with its text, and its kind stays Unknown.
    for (const KindWords& w : kWords) {
        std::string number;
        if (!beginsWith(e.text, w.words, number)) continue;
        e.kind = w.kind;
        // For alarms the matched word is the channel itself. A word longer than one character
        // leaves channel 0.
        if (groupOf(w.kind) == EventGroup::Alarms && number.size() == 1)
            e.channel = number[0] - '0';
        else if (groupOf(w.kind) == EventGroup::Outputs)
            e.channel = channelOfSource(e.text);
        break;
    }
    return e;
}

std::vector<JournalEvent> parseJournalFile(std::string_view bytes, const DateTime& day) {
    std::vector<JournalEvent> events;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string_view::npos) break;  // torn: no end of its own
        // Lines without a valid time prefix are skipped and reading goes on with the next.
        if (auto e = parseJournalLine(cp1251ToUtf8(bytes.substr(pos, end - pos)), day))
            events.push_back(std::move(*e));
        pos = end + 2;
    }
    return events;
}

std::int64_t msOf(const DateTime& t) {
    // The day count is 64-bit, which carries the multiplication below past the range of int: a
    // single year is already about 31.5 billion ms.
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.millisecond;
}

std::string durationText(std::int64_t ms) {
    // A clock set back between two readings gives a negative difference, shown as zero.
    if (ms < 0) ms = 0;
    // Rounding to tenths comes before the split, so that it carries into seconds and minutes:
    // 3661950 ms becomes 36620 tenths, 3662 s, and "1:01:02,0". Hours are neither padded nor
    // wrapped at 24.
    const std::int64_t tenths = (ms + 50) / 100;
    const std::int64_t seconds = tenths / 10;
    return std::to_string(seconds / 3600) + ":" + two(static_cast<int>(seconds / 60 % 60)) + ":" +
           two(static_cast<int>(seconds % 60)) + "," + std::to_string(tenths % 10);
}

namespace events {

// The builders from here on must begin with the words of their kind in kWords, followed by
// nothing, a space, a comma or a colon, because beginsWith accepts no other boundary.
JournalEvent start(const DateTime& t, const std::string& port) {
    return made(t, EventKind::Start, "Старт: измерение, порт " + port);
}
JournalEvent stop(const DateTime& t) {
    return made(t, EventKind::Stop, "Стоп");
}
JournalEvent emulation(const DateTime& t, bool on) {
    return on ? made(t, EventKind::EmulationOn, "Эмуляция включена")
              : made(t, EventKind::EmulationOff, "Эмуляция выключена");
}
JournalEvent recording(const DateTime& t, bool on) {
    return on ? made(t, EventKind::RecordingOn, "Запись детализации включена")
              : made(t, EventKind::RecordingOff, "Запись детализации выключена");
}
JournalEvent portOpened(const DateTime& t, const std::string& port, int baud) {
    return made(t, EventKind::PortOpened,
                "Порт " + port + " открыт, скорость " + std::to_string(baud));
}
// With no reason the text ends at "закрыт"; otherwise a colon follows. Both endings are recognised
// on reading.
JournalEvent portClosed(const DateTime& t, const std::string& port, const std::string& reason) {
    return made(t, EventKind::PortClosed,
                "Порт " + port + " закрыт" + (reason.empty() ? "" : ": " + reason));
}
JournalEvent programStarted(const DateTime& t) {
    return made(t, EventKind::ProgramStarted, "Программа запущена");
}
JournalEvent programEnded(const DateTime& t) {
    return made(t, EventKind::ProgramEnded, "Программа завершена");
}
// Here t is the event's own time, while last only appears in the text, with its date because it
// may be from another day.
JournalEvent endedWithoutClosing(const DateTime& t, const DateTime& last) {
    return made(t, EventKind::EndedWithoutClosing,
                "Прошлый запуск не был завершён: программа закончилась без закрытия, последнее "
                "событие " +
                    formatDateTime("dd.mm.yy hh:nn:ss", last));
}
// The message may have several lines; they are joined when the line is written, while the event in
// memory keeps them.
JournalEvent detailWriteFailed(const DateTime& t, const std::string& message) {
    return made(t, EventKind::DetailWriteFailed, "Ошибка записи детализации: " + message);
}
JournalEvent settingsWriteFailed(const DateTime& t, const std::string& message) {
    return made(t, EventKind::SettingsWriteFailed, "Ошибка записи настроек: " + message);
}

}  // namespace events

}  // namespace zeadc
