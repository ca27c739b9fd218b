/*
 * Walks a day file from its end to its start in pieces, because the newest rows stand at the top,
 * and so hands rows on oldest first. readDay() reads the journals, opens the file, takes up to six
 * header lines, then the body backwards, then the header lines from the last up, and finally the
 * changes the file does not yet hold. Every line passes through one LineSorter, which derives run
 * numbers and byte spans from that order. With options.part a byte range alone is read, without
 * header or journals. The row given to the sink points at fields that later lines overwrite.
 */
#include "history/DayReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <utility>

#include "detail_log/DetailJournal.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace zeadc {

namespace {

// A longer line is no row: it is counted and its bytes are not kept.
constexpr std::size_t kLongestLine = 64 * 1024;
// When the journals keep changing, the fifth reading is used as it is.
constexpr int kJournalTries = 5;

[[noreturn]] void failOn(const std::string& path, int error) {
    throw FileError("Ошибка чтения файла \"" + absolutePath(path) + "\". " + systemReason(error));
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The cast matters: with a signed char, bytes from 0x80 up, such as Cyrillic letters, would be
// negative and pass for control bytes.
bool binary(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t';
    });
}

// Runs and the lines' count, oldest line first.
class LineSorter {
  public:
    LineSorter(const std::function<void(const DayRow&)>& sink, DayReadReport& report)
        : sink_(sink), report_(report) {}

    // start: where the line starts in the file.
    void line(std::string_view text, bool overlong, bool header, bool journal,
              std::uint64_t start) {
        // Lines come from the end of the file upwards, so a line ends where the one handed over
        // before it began: in a file of 1000 bytes the first, starting at 880, gets 880 to 1000,
        // and the next, starting at 760, gets 760 to 880. Done for every line, row or not, or the
        // spans would run together.
        const std::uint64_t end = std::exchange(nextStart_, start);
        if (!overlong) {
            switch (classifyLine(text, fields_)) {
                case LineKind::Row:
                    row(journal, start, end);
                    return;
                case LineKind::Separator:
                    separator();
                    return;
                case LineKind::Other:
                    break;
            }
            // Header text is expected to be neither row nor separator, so it counts as unread only
            // when it holds control bytes; the same text in the body does count.
            if (blank(text) || (header && !binary(text))) return;
        }
        ++report_.unread;
    }
    // Only closes the run; the next row opens and counts a new one, so repeated or trailing
    // separators make no empty runs.
    void separator() { inRun_ = false; }
    // The lines read start at `end` (the file's size, or the end of a part).
    void startAt(std::uint64_t end, int runsBefore) {
        nextStart_ = end;
        runBase_ = runsBefore;
    }

  private:
    void row(bool journal, std::uint64_t start, std::uint64_t end) {
        if (!inRun_) {
            inRun_ = true;
            ++report_.runs;
        }
        ++report_.rows;
        report_.journalRows += journal;
        sink_(DayRow{&fields_, runBase_ + report_.runs, journal, start, end});
    }

    const std::function<void(const DayRow&)>& sink_;
    DayReadReport& report_;
    RowFields fields_;
    bool inRun_ = false;
    std::uint64_t nextStart_ = 0;
    int runBase_ = 0;
};

// Reads by offset with pread, so the file position plays no part, and neither opens nor closes fd.
// It keeps references to the path, the options and the report, which must outlive it.
class Reader {
  public:
    Reader(const std::string& path, int fd, std::uint64_t size, const DayReadOptions& options,
           DayReadReport& report)
        : path_(path), fd_(fd), size_(size), options_(options), report_(report) {}

    // Reads [0, end) up to its sixth line end: the header's place. Lines there that are rows
    // are kept for the end (they are the newest).
    std::uint64_t header(std::vector<std::string>& lines, std::vector<char>& overlong) {
        std::string line;
        bool tooLong = false;
        std::uint64_t pos = 0;
        std::vector<char> buf(std::min<std::uint64_t>(options_.pieceBytes, 64 * 1024));
        char previous = 0;
        while (pos < size_ && lines.size() < 6) {
            const std::size_t got = readAt(buf.data(), buf.size(), pos);
            if (got == 0) break;
            std::size_t i = 0;
            for (; i < got && lines.size() < 6; ++i) {
                const char c = buf[i];
                if (c == '\n' && previous == '\r') {
                    previous = 0;
                    continue;  // the LF of a CR LF
                }
                previous = c;
                if (c == '\r' || c == '\n') {
                    lines.push_back(std::exchange(line, {}));
                    overlong.push_back(std::exchange(tooLong, false));
                    continue;
                }
                if (line.size() < kLongestLine)
                    line += c;
                else
                    tooLong = true;
            }
            pos += i;
            if (lines.size() == 6 && previous == '\r' && pos < size_) {
                char next = 0;
                if (readAt(&next, 1, pos) == 1 && next == '\n') ++pos;
            }
        }
        // A last line without a line end still counts. A file with fewer than six line ends is all
        // header and leaves the body nothing.
        if (lines.size() < 6 && (!line.empty() || tooLong)) {
            lines.push_back(line);
            overlong.push_back(tooLong);
        }
        return std::min(pos, size_);
    }

    // Reads [begin, size) backwards, handing on each line oldest first.
    template <typename Line>
    void body(std::uint64_t begin, const Line& emit) {
        std::vector<char> buf(options_.pieceBytes);
        std::string tail;  // the end of the line being gathered, read already
        bool overlong = false;
        bool atEnd = true;  // nothing but the file's last line end after this point
        int after = -1;     // the byte after the one looked at
        std::uint64_t pos = size_;
        // Bytes go in front of the tail, since the piece now read stands before the ones already
        // read. Past the limit the tail is dropped, and the flag stays until the line is finished.
        auto gather = [&](const char* from, std::size_t n) {
            if (overlong || tail.size() + n > kLongestLine) {
                overlong = true;
                tail.clear();
                return;
            }
            tail.insert(0, from, n);
        };
        // For the lines a and b, each with its LF, the first LF met from the end finds an empty
        // tail and emits nothing; then b is emitted at 2 and, after the loop, a at 0.
        auto finishLine = [&](std::uint64_t start) {
            if (!(atEnd && tail.empty() && !overlong))
                emit(std::string_view(tail), overlong, start);
            atEnd = false;
            tail.clear();
            overlong = false;
        };
        while (pos > begin && !report_.cancelled) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), pos - begin));
            pos -= n;
            const std::size_t got = readAt(buf.data(), n, pos);
            if (got < n) {
                // Cut short in place: what is left of it is read no further.
                report_.changed = true;
                return;
            }
            std::size_t j = n;  // the current line's bytes in buf end here
            for (std::size_t i = n; i-- > 0;) {
                const char c = buf[i];
                // A CR counts only when no LF follows it. `after` outlives the piece, so this
                // holds when the two bytes fall in different pieces.
                if (c == '\n' || (c == '\r' && after != '\n')) {
                    gather(buf.data() + i + 1, j - i - 1);
                    finishLine(pos + i + 1);
                    j = i;
                } else if (c == '\r') {
                    j = i;  // the CR of a CR LF
                }
                after = static_cast<unsigned char>(c);
            }
            gather(buf.data(), j);
            report_.bytes = size_ - pos;
            if (options_.progress && !options_.progress(size_ - pos, size_ - begin))
                report_.cancelled = true;
        }
        // The first line of the range has no line end before it to trigger finishLine(), so it is
        // finished here. atEnd is cleared so that even an empty one is emitted, and the sorter's
        // next end becomes `begin`.
        if (!report_.cancelled && size_ > begin) {
            atEnd = false;
            finishLine(begin);
        }
    }

  private:
    // pread may return less than asked, so it is repeated; a result below n means the end of the
    // file was reached, as errors throw.
    std::size_t readAt(char* to, std::size_t n, std::uint64_t at) {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, to + done, n - done, static_cast<off_t>(at + done));
            if (r < 0) {
                if (errno == EINTR) continue;
                failOn(path_, errno);
            }
            if (r == 0) break;
            done += static_cast<std::size_t>(r);
        }
        return done;
    }

    const std::string& path_;
    int fd_;
    std::uint64_t size_;
    const DayReadOptions& options_;
    DayReadReport& report_;
};

// The whole rest of the name must be a number that fits 64 bits: the prefix and 12 give 12, while
// 12.tmp, or too many digits, is refused.
std::optional<std::uint64_t> journalGeneration(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    std::uint64_t gen = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), gen);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return gen;
}

struct JournalSnapshot {
    std::vector<std::pair<std::string, std::uint64_t>> files;  // name and size as read
    std::vector<JournalRecord> records;
};

JournalSnapshot readJournals(const std::string& dayPath) {
    JournalSnapshot s;
    for (const std::string& name : journalsOf(dayPath)) {
        std::string bytes;
        try {
            bytes = readWholeFile(name);
        } catch (const FileError&) {
            continue;  // merged and removed meanwhile: the next look sees it
        }
        ParsedJournal j = parseJournal(bytes);
        // The size of what was parsed, not of the file now, so journalsAsRead() notices a journal
        // that has grown since.
        s.files.emplace_back(name, bytes.size());
        for (JournalRecord& r : j.records) s.records.push_back(std::move(r));
    }
    return s;
}

// Compares names, order and sizes. A journal removed, added or grown since the snapshot makes the
// lists differ.
bool journalsAsRead(const std::string& dayPath, const JournalSnapshot& s) {
    std::vector<std::pair<std::string, std::uint64_t>> now;
    for (const std::string& name : journalsOf(dayPath)) {
        const auto id = fileIdentity(name);
        if (id) now.emplace_back(name, id->size);
    }
    return now == s.files;
}

// The changes the journals hold beyond the day file of identity `file`.
std::vector<DetailChange> pendingChanges(const JournalSnapshot& s, const FileIdentity& file) {
    // A merge mark that names this version of the file means the changes before it are already in
    // it. For change A, change B, the mark, change C, `from` becomes 2 and only C is returned. A
    // mark for another version moves nothing, and with no match every change is returned.
    std::size_t from = 0, changes = 0;
    for (const JournalRecord& r : s.records) {
        if (r.kind == JournalRecord::Kind::Merged) {
            if (sameVersion(r.merged, file)) from = changes;
        } else {
            ++changes;
        }
    }
    std::vector<DetailChange> out;
    for (const JournalRecord& r : s.records)
        if (r.kind == JournalRecord::Kind::Change) out.push_back(r.change);
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(from));
    return out;
}

std::optional<DateTime> dayOfHeaderLine(std::string_view line) {
    // "dd.mm.yy |~~~ ..."
    if (line.size() < 8 || line[2] != '.' || line[5] != '.') return std::nullopt;
    auto two = [&](std::size_t at) -> int {
        const char a = line[at], b = line[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        return (a - '0') * 10 + (b - '0');
    };
    const int d = two(0), m = two(3), y = two(6);
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 0) return std::nullopt;
    DateTime t;
    t.year = 2000 + y, t.month = m, t.day = d;
    t.weekday = weekdayOf(t.year, t.month, t.day);
    return t;
}

}  // namespace

std::optional<DateTime> dayOfDetailFile(const std::string& path) {
    // The name decides when it holds a day; only otherwise is the file opened, and the date looked
    // for on the third line.
    if (auto day = dayOfDetailName(path)) return day;
    std::string start;
    try {
        start = readFilePrefix(path, 4096);
    } catch (const FileError&) {
        return std::nullopt;
    }
    const std::vector<std::string> lines = splitLines(start);
    return lines.size() > 2 ? dayOfHeaderLine(lines[2]) : std::nullopt;
}

std::vector<std::string> journalsOf(const std::string& dayPath) {
    const std::filesystem::path p(dayPath);
    const std::string prefix = "." + p.filename().string() + ".journal.";
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : ".";
    // Keyed by number so that generation 10 follows 9, which sorting by name would reverse; the
    // order of the records rests on this.
    std::map<std::uint64_t, std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (const auto gen = journalGeneration(name, prefix))
            found[*gen] = p.has_parent_path() ? (folder / name).string() : name;
    }
    std::vector<std::string> out;
    for (auto& [gen, name] : found) out.push_back(name);
    return out;
}

namespace {

DayReadReport readPart(const std::string& path, const DayReadOptions& options,
                       const std::function<void(const DayRow&)>& sink, DayReadReport& report) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw FileError("Не удаётся открыть файл \"" + absolutePath(path) + "\". " +
                        systemReason(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) failOn(path, errno);
    const DayPart& part = *options.part;
    const auto end = std::min<std::uint64_t>(part.end, static_cast<std::uint64_t>(st.st_size));
    LineSorter sorter(sink, report);
    sorter.startAt(end, part.firstRun - 1);
    Reader reader(path, fd.get(), end, options, report);
    // The part must begin and end on line boundaries, as body() takes the byte at `begin` for the
    // start of a line.
    reader.body(std::min(part.begin, end),
                [&](std::string_view line, bool overlong, std::uint64_t start) {
                    sorter.line(line, overlong, false, false, start);
                });
    // Added only after the body, because the sorter already adds its base to report.runs for each
    // row: with firstRun 4 and two runs read, the rows get 4 and 5 and the report ends at 5.
    report.runs += part.firstRun - 1;
    const auto now = fileIdentity(path);
    report.changed = report.changed || !now || *now != identityOf(st);
    return report;
}

}  // namespace

DayReadReport readDay(const std::string& path, const DayReadOptions& options,
                      const std::function<void(const DayRow&)>& sink) {
    DayReadReport report;
    report.day = dayOfDetailName(path);
    if (options.part) return readPart(path, options, sink, report);
    JournalSnapshot journal;
    std::optional<Fd> fd;
    struct stat st {};
    // The journals as they stood when the file was opened: a rewrite in between says so in
    // them, and they are read again.
    for (int attempt = 0; attempt < kJournalTries; ++attempt) {
        if (options.withJournal) journal = readJournals(path);
        fd.emplace(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd->get() < 0) {
            // No day file, but records in a journal: fd stays negative, the size is taken as 0 and
            // the rows come from the journals alone.
            if (errno == ENOENT && options.withJournal && !journal.records.empty()) break;
            throw FileError("Не удаётся открыть файл \"" + absolutePath(path) + "\". " +
                            systemReason(errno));
        }
        if (::fstat(fd->get(), &st) != 0) failOn(path, errno);
        if (!S_ISREG(st.st_mode)) failOn(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        if (!options.withJournal || journalsAsRead(path, journal)) break;
    }
    const auto size = fd && fd->get() >= 0 ? static_cast<std::uint64_t>(st.st_size) : 0;

    LineSorter sorter(sink, report);
    std::vector<std::string> headerLines;
    std::vector<char> headerOverlong;
    // Rows above the body (in the header's place, or still in the journal) belong at its
    // start: a part read again from there holds whatever of them the file has.
    std::uint64_t bodyStart = 0;
    if (size > 0) {
        Reader reader(path, fd->get(), size, options, report);
        bodyStart = reader.header(headerLines, headerOverlong);
        if (headerLines.size() > 2 && !report.day) report.day = dayOfHeaderLine(headerLines[2]);
        // A file cut to its header alone (the writer adds the first row right under it)
        // starts with no separator: its first run begins at the first row.
        sorter.startAt(size, 0);
        reader.body(bodyStart, [&](std::string_view line, bool overlong, std::uint64_t start) {
            sorter.line(line, overlong, false, false, start);
        });
        // After a cancel the sink has had just the oldest rows; header rows and journals are left
        // out, as they would follow a gap.
        if (report.cancelled) return report;
        // The lowest header line is the oldest, so they go in reverse. With bodyStart as start and
        // the sorter's last end there too, their byte span is empty.
        for (std::size_t i = headerLines.size(); i-- > 0;)
            sorter.line(headerLines[i], headerOverlong[i] != 0, true, false, bodyStart);
        report.bytes = size;
    }
    if (options.withJournal && fd && fd->get() >= 0) {
        for (const DetailChange& c : pendingChanges(journal, identityOf(st))) {
            switch (c.kind) {
                case DetailChange::Kind::Row:
                    sorter.line(c.line, false, false, true, bodyStart);
                    break;
                case DetailChange::Kind::CloseBlock:
                case DetailChange::Kind::CloseBlockUnchecked:
                    sorter.separator();
                    break;
                case DetailChange::Kind::Create:
                    break;
            }
        }
    } else if (options.withJournal) {
        // With no file there is no version to match a merge mark against, so every row the
        // journals hold is taken.
        for (const JournalRecord& r : journal.records)
            if (r.kind == JournalRecord::Kind::Change && r.change.kind == DetailChange::Kind::Row)
                sorter.line(r.change.line, false, false, true, bodyStart);
    }
    if (fd && fd->get() >= 0) {
        // Looks the path up afresh, since the open descriptor keeps showing the old file after
        // another has taken its name.
        const auto now = fileIdentity(path);
        report.changed = report.changed || !now || *now != identityOf(st);
    }
    return report;
}

}  // namespace zeadc
