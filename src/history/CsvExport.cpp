/*
 * Turns one day's detail file into CSV text, delivered in pieces through a callback or written to
 * a file. exportCsv finds the day's date, then has readDay pass each row to CsvWriter. The writer
 * holds the rows of a second back until another second begins, because a row's milliseconds follow
 * from how many rows share its second. Finished lines gather in a buffer that is handed out once
 * large enough, and finish must come last to send the remainder.
 */
#include "history/CsvExport.h"

#include <ctime>
#include <vector>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The order must match what CsvWriter::row appends: time, run, five numbers, the outputs, then the
// remaining numbers.
constexpr const char* kColumns[] = {"Время", "Запуск", "Кан1", "Кан2", "Кан3", "Кан4",
                                    "Кан5",  "В1",     "В2",   "В3",   "В4",   "В5",
                                    "В6",    "Фун1",   "Фун2", "Фун3", "Фун4", "Фун5"};
// Rows of one second are held until the second is over; a file with more rows to a second
// than this (made by hand) spreads them over it in parts.
constexpr std::size_t kLongestSecond = 100000;
// A threshold, not a limit: the buffer is tested after a whole second is added, so a piece can be
// larger but ends on a complete line.
constexpr std::size_t kPieceBytes = 1 << 20;

struct Style {
    char separator;
    char point;
    const char* lineEnd;
};

Style styleOf(CsvPreset preset) {
    // The decimal comma rules out a comma between fields, hence the semicolon.
    if (preset == CsvPreset::Excel) return {';', ',', "\r\n"};
    return {',', '.', "\n"};
}

// The offset from UTC of a moment of the day: looked up once an hour of it.
class Offsets {
  public:
    explicit Offsets(const DateTime& day) : day_(day) {}
    long at(int second) {
        const int hour = second / 3600;
        if (hour != hour_) {
            hour_ = hour;
            const long first = lookUp(hour * 3600), last = lookUp(hour * 3600 + 3599);
            // Equal offsets at both ends let one value serve the whole hour; if they differ, the
            // clock changes within it and each second is looked up by itself.
            steady_ = first == last;
            offset_ = first;
        }
        return steady_ ? offset_ : lookUp(second);
    }

  private:
    long lookUp(int second) const {
        std::tm tm{};
        tm.tm_year = day_.year - 1900;
        tm.tm_mon = day_.month - 1;
        tm.tm_mday = day_.day;
        tm.tm_hour = second / 3600;
        tm.tm_min = second / 60 % 60;
        tm.tm_sec = second % 60;
        // A negative value lets mktime decide whether summer time applies; it then fills in
        // tm_gmtoff for the local zone.
        tm.tm_isdst = -1;
        std::mktime(&tm);
        return tm.tm_gmtoff;
    }
    DateTime day_;
    int hour_ = -1;
    bool steady_ = true;
    long offset_ = 0;
};

// A moment of the day, `second` seconds and `ms` milliseconds after its midnight.
DateTime momentOf(const DateTime& day, int second, int ms) {
    DateTime t = day;
    t.hour = second / 3600, t.minute = second / 60 % 60, t.second = second % 60;
    t.millisecond = ms;
    return t;
}

// A number field as a spreadsheet reads it: no padding zeros, the preset's point; nothing
// for NAN and INF.
void appendNumber(std::string& out, std::string_view text, char point) {
    if (text.find_first_of("NI") != std::string_view::npos) return;
    // The sign goes out first so that zeros behind it can be stripped: "-007,50" with a point
    // becomes "-7.50".
    if (!text.empty() && text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    std::size_t zeros = 0;
    // Stops before the last character or the decimal mark, so "000" gives "0" and "00,5" keeps its
    // leading zero.
    while (zeros + 1 < text.size() && text[zeros] == '0' && text[zeros + 1] != ',' &&
           text[zeros + 1] != '.')
        ++zeros;
    text.remove_prefix(zeros);
    for (char c : text) out += (c == ',' || c == '.') ? point : c;
}

// Keeps references to the options and the callback, so both must outlive it.
class CsvWriter {
  public:
    CsvWriter(const DateTime& day, const CsvOptions& options,
              const std::function<void(std::string_view)>& out)
        : day_(day), options_(options), style_(styleOf(options.preset)), out_(out), offsets_(day) {
        if (options.preset == CsvPreset::Excel) buffer_ += kBom;
        for (std::size_t i = 0; i < std::size(kColumns); ++i) {
            if (i > 0) buffer_ += style_.separator;
            buffer_ += kColumns[i];
        }
        // The heading waits in the buffer, so a day without rows still yields it from finish.
        buffer_ += style_.lineEnd;
    }

    void row(const DayRow& r) {
        const RowFields& f = *r.fields;
        // Must run before second_ changes, since flushSecond stamps the held rows with it.
        if (f.second != second_ || tails_.size() >= kLongestSecond) flushSecond();
        second_ = f.second;
        // An offset rather than a pointer, as tailBytes_ may move while it grows.
        const std::size_t start = tailBytes_.size();
        std::string& t = tailBytes_;
        t += style_.separator;
        t += std::to_string(r.run);
        for (int k = 0; k < 5; ++k) {
            t += style_.separator;
            appendNumber(t, f.numbers[static_cast<std::size_t>(k)], style_.point);
        }
        for (int k = 0; k < kHistoryOutputs; ++k) {
            t += style_.separator;
            t += (f.outputs >> k) & 1 ? '1' : '0';
        }
        for (int k = 5; k < kHistoryValues; ++k) {
            t += style_.separator;
            appendNumber(t, f.numbers[static_cast<std::size_t>(k)], style_.point);
        }
        t += style_.lineEnd;
        tails_.push_back(start);
    }

    std::uint64_t finish() {
        flushSecond();
        if (!buffer_.empty()) out_(buffer_);
        buffer_.clear();
        return written_;
    }

  private:
    void flushSecond() {
        const std::size_t k = tails_.size();
        for (std::size_t i = 0; i < k; ++i) {
            // Spreads the rows evenly: four in a second get 0, 250, 500 and 750 ms.
            const int ms = static_cast<int>(i * 1000 / k);
            const double t = second_ + static_cast<double>(i) / static_cast<double>(k);
            // The range is half-open. Rows outside it still count in k, so narrowing the range
            // doesn't shift the times of those left.
            if (t < options_.range.from || t >= options_.range.to) continue;
            appendIsoTime(buffer_, momentOf(day_, second_, ms), offsets_.at(second_));
            const std::size_t end = i + 1 < k ? tails_[i + 1] : tailBytes_.size();
            buffer_.append(tailBytes_, tails_[i], end - tails_[i]);
            ++written_;
        }
        tails_.clear();
        tailBytes_.clear();
        if (buffer_.size() >= kPieceBytes) {
            out_(buffer_);
            buffer_.clear();
        }
    }

    DateTime day_;
    const CsvOptions& options_;
    Style style_;
    const std::function<void(std::string_view)>& out_;
    Offsets offsets_;
    std::string buffer_;
    int second_ = -1;
    std::vector<std::size_t> tails_;  // where each row's part after the time starts
    std::string tailBytes_;
    std::uint64_t written_ = 0;
};

}  // namespace

std::string isoTime(const DateTime& day, int second, int millisecond) {
    std::string out;
    appendIsoTime(out, momentOf(day, second, millisecond), Offsets(day).at(second));
    return out;
}

CsvReport exportCsv(const std::string& dayPath, const CsvOptions& options,
                    const std::function<void(std::string_view)>& out) {
    readFilePrefix(dayPath, 1);  // a file that cannot be read says so first
    const std::optional<DateTime> day = dayOfDetailFile(dayPath);
    if (!day)
        throw AppError("Не удаётся определить день файла \"" + absolutePath(dayPath) +
                       "\": ни в имени, ни в заголовке нет даты.");
    CsvReport report;
    CsvWriter writer(*day, options, out);
    DayReadOptions read;
    read.withJournal = options.withJournal;
    read.progress = options.progress;
    report.read = readDay(dayPath, read, [&](const DayRow& r) { writer.row(r); });
    // After a cancelled read the held rows and unsent buffer are dropped, though earlier pieces
    // may already have gone out.
    if (!report.read.cancelled) report.written = writer.finish();
    return report;
}

CsvReport exportCsvToFile(const std::string& dayPath, const CsvOptions& options,
                          const std::string& outPath) {
    CsvReport report;
    writeFileAtomic(outPath, [&](AtomicFileSink& sink) {
        report = exportCsv(dayPath, options, [&](std::string_view bytes) { sink.write(bytes); });
        // exportCsv reports cancelling by a flag; here it becomes an exception, so the sink's
        // callback doesn't end normally with a partial file.
        if (report.read.cancelled) throw AppError("Выгрузка отменена.");
    });
    return report;
}

}  // namespace zeadc
