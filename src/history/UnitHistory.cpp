/*
 * Shows a day's detail rows as a chart that can be zoomed, panned, followed as it grows, exported
 * and printed. Reads and exports run in job_, which leaves its result in loaded_ or exportMessage_
 * under loadedMutex_; poll then takes it over into the window's state. A day that fits in memory
 * sits whole in rows_; a larger one keeps only its summary by seconds there, and window_ holds the
 * rows of the span last read. A new job cancels the one before it, so poll starts its own reads
 * only while none is running.
 */
#include "history/UnitHistory.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/MeasurementState.h"
#include "detail_log/DetailFile.h"
#include "history/ExportCommand.h"
#include "journal/EventJournal.h"
#include "pictures/Bitmap.h"
#include "pictures/ChartPictures.h"
#include "pictures/PicturePage.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/PictureServices.h"

namespace zeadc {

namespace {

constexpr const char* kCsvFilter = "CSV (*.csv)|*.csv";
constexpr const char* kCsvTitle = "Выгрузка в CSV";
// A little room above and below the values, and after the newest row while following.
constexpr double kMargin = 0.05;

// Keeps the last two digits only; v must not be negative.
std::string two(int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}

std::string dayText(const DateTime& d) {
    return two(d.day) + "." + two(d.month) + "." + std::to_string(d.year);
}

// Time t is in seconds of the day: 3725.5 gives "01:02:05", and with the fraction also the decimal
// separator and "500".
std::string clockText(double t, bool fraction) {
    const auto whole = static_cast<int>(std::floor(t));
    std::string s = two(whole / 3600) + ":" + two(whole / 60 % 60) + ":" + two(whole % 60);
    if (fraction) {
        // The small addition keeps a millisecond that binary rounding left just below its whole
        // number, such as 122.9999999, from being cut to 122. The clamp keeps the result at three
        // digits.
        const int ms = std::clamp(static_cast<int>(std::floor((t - whole) * 1000 + 1e-6)), 0, 999);
        s += decimalSeparator();
        s += static_cast<char>('0' + ms / 100);
        s += two(ms % 100);
    }
    return s;
}

std::string withSeparator(std::string text) {
    for (char& c : text)
        if (c == '.') c = decimalSeparator();
    return text;
}

// Tells the job's progress, and whether it goes on.
std::function<bool(std::uint64_t, std::uint64_t)> progressOf(HistoryJob::Progress& progress) {
    // The progress is held by reference, so it must outlive the read. Returning false is what
    // makes readDay stop after a cancel. A total of 0 counts as done, which avoids dividing by it.
    return [&progress](std::uint64_t done, std::uint64_t total) {
        progress.share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
        return !progress.cancelled.load();
    };
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

std::string sizeText(std::uint64_t bytes) {
    constexpr double kKb = 1024, kMb = kKb * 1024, kGb = kMb * 1024;
    auto oneDecimal = [](double v, const char* unit) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f %s", v, unit);
        return withSeparator(text);
    };
    const auto b = static_cast<double>(bytes);
    if (b < kKb) return std::to_string(bytes) + " байт";
    // Kilobytes are rounded to whole ones: 1536 bytes show as 2 КБ, while 1572864 bytes already
    // show as 1,5 МБ or 1.5 МБ by the decimal separator.
    if (b < kMb) return std::to_string(static_cast<std::uint64_t>(std::lround(b / kKb))) + " КБ";
    if (b < kGb) return oneDecimal(b / kMb, "МБ");
    return oneDecimal(b / kGb, "ГБ");
}

// A folder that cannot be opened gives an empty list, and files whose names are not those of a day
// are passed over.
std::vector<DayFileEntry> listDayFiles(const std::string& folder) {
    std::vector<DayFileEntry> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        const auto day = dayOfDetailName(name);
        if (!day) continue;
        DayFileEntry e;
        // For the current folder the bare name is kept, without the "./" the iterator would put
        // before it.
        e.path = folder == "." ? name : entry.path().string();
        e.day = *day;
        e.size = entry.file_size(ec);
        e.label = dayText(e.day) + "   " + sizeText(e.size);
        out.push_back(std::move(e));
    }
    // a and b are swapped in the comparison, which puts the newest day first.
    std::sort(out.begin(), out.end(), [](const DayFileEntry& a, const DayFileEntry& b) {
        return std::tie(b.day.year, b.day.month, b.day.day) <
               std::tie(a.day.year, a.day.month, a.day.day);
    });
    return out;
}

// rows_ starts as an empty day rather than null, and takeLoaded replaces it only with another
// object; the methods here use it without a check.
TFormHistory::TFormHistory(WindowContext& ctx, std::size_t maxRows)
    : FormWindow(ctx.windows, "FormHistory", "История детализации"),
      ctx_(ctx),
      maxRows_(maxRows),
      rows_(std::make_unique<DayHistory>(true, maxRows)) {
    setBounds(80, 80, 1100, 640);
}

TFormHistory::~TFormHistory() {
    // The job writes to members of this window, so it has to end before they are destroyed,
    // whatever their order of declaration.
    job_.cancelAndWait();
}

void TFormHistory::declare(Declarations& d) {
    d.command({.name = "HistoryClick",
               .menu = "Измерения",
               .menuItem = "История",
               .toolHint = "История детализации: график любого дня, выгрузка в CSV",
               .glyph = "History",
               .run = [this] { HistoryClick(); }});
}

void TFormHistory::wire() {
    eventsAdded_ = ctx_.journal.subscribeEvents([this] { takeTodaysEvents(); });
}

void TFormHistory::HistoryClick() {
    refreshFiles();
    show();
}

void TFormHistory::refreshFiles() {
    files_ = listDayFiles(".");
}

// path_ changes at once, before the read has succeeded. takeLoaded uses it to recognise the
// result, and puts shownPath_ back if the read is cancelled or fails.
void TFormHistory::openFile(const std::string& path) {
    path_ = path;
    following_ = false;
    startReading(path, false);
}

// reload means the day already shown is read again because it grew: its marks are kept, and
// takeLoaded leaves the span in place or moves it along with the newest row.
void TFormHistory::startReading(const std::string& path, bool reload) {
    const bool today = fileName(path) == detailFileName(ctx_.services.clock.now());
    // Taken before the read begins, so that a change made during it still differs from the
    // signature and leads to another read. watchSignature looks at path_, which the callers have
    // already made equal to path.
    if (today) signature_ = watchSignature();
    jobCaption_ = "Чтение " + fileName(path);
    DayReadOptions o;
    o.withJournal = today;
    // Today's events come from the journal itself; another day's from its file.
    std::optional<DateTime> marksDay;
    if (!today && !reload) marksDay = dayOfDetailName(fileName(path));
    readInBackground(path, o, reload, std::nullopt, marksDay);
}

void TFormHistory::readInBackground(const std::string& path, DayReadOptions options, bool reload,
                                    std::optional<std::pair<double, double>> cover,
                                    std::optional<DateTime> marksDay) {
    // Everything the thread needs is captured by value, as the window may move on to another day
    // meanwhile. The result is built in l without the lock and handed over in one step at the end.
    // Exceptions are turned into texts inside the job, since one that left the thread's function
    // would end the program.
    job_.start(
        [this, path, options, reload, cover, marksDay](HistoryJob::Progress& progress) mutable {
            Loaded l;
            l.path = path;
            l.reload = reload;
            l.part = cover.has_value();
            // A whole day keeps the summary of its seconds; a part of it needs none.
            l.rows = std::make_unique<DayHistory>(!l.part, maxRows_);
            options.progress = progressOf(progress);
            try {
                // Room is reserved from the number of bytes to be read: the part's length, or else
                // the file's size if it can be had.
                if (options.part)
                    l.rows->reserveFor(options.part->end - options.part->begin);
                else if (const auto id = fileIdentity(path))
                    l.rows->reserveFor(id->size);
                l.report = readDay(path, options, [&](const DayRow& r) { l.rows->add(r); });
                l.rows->settle();
                if (cover) l.rows->setCover(cover->first, cover->second);
            } catch (const std::exception& e) {
                l.error = e.what();
            }
            if (marksDay) {
                try {
                    l.marks = readDayMarks(path, *marksDay);
                } catch (const std::exception& e) {
                    // An empty list stands for marks that could not be read, so the day itself is
                    // still shown.
                    l.marks.emplace();
                    l.marksError = e.what();
                }
            }
            const std::lock_guard lock(loadedMutex_);
            loaded_ = std::move(l);
        });
}

// Takes over finished work and starts what is due; returns true when what is shown may have
// changed.
bool TFormHistory::poll() {
    bool changed = false;
    if (job_.takeFinished()) {
        std::optional<std::string> message;
        {
            const std::lock_guard lock(loadedMutex_);
            message = std::exchange(exportMessage_, std::nullopt);
        }
        // A read the export replaced says nothing over the export's own word.
        takeLoaded();
        if (message) status_ = *message;
        changed = true;
        jobCaption_.clear();
    }
    // Marks may change between polls, through the journal's callback, so they are reported apart
    // from the end of a job.
    if (std::exchange(marksChanged_, false)) changed = true;
    // lookAtToday may itself start a read. Being busy is therefore tested again before a span
    // read, which would otherwise cancel that reload.
    if (++polls_ % kFollowEvery == 0 && !busy() && visible()) lookAtToday();
    if (!busy()) readSpanWhenDue();
    return changed;
}

// For a day too large for memory, reads the rows of the visible span once it is narrow enough. The
// summary by seconds says how many rows the span has and which bytes of the file hold them.
void TFormHistory::readSpanWhenDue() {
    if (rows_->complete() || path_.empty() || partsFailed_) return;
    if (window_ && from_ >= window_->coverFrom() && to_ <= window_->coverTo()) return;
    const std::vector<DaySecond>& seconds = rows_->seconds();
    // Widened to whole seconds and kept within the day: a span from 3600.4 to 3660.2 gives a =
    // 3600 and b = 3661, so 61 seconds are counted.
    const int a = std::max(0, static_cast<int>(std::floor(from_)));
    const int b = std::min(static_cast<int>(seconds.size()), static_cast<int>(std::ceil(to_)));
    std::uint64_t rows = 0;
    for (int s = a; s < b; ++s) rows += seconds[static_cast<std::size_t>(s)].rows;
    if (rows > partRows()) return;
    // The seconds of the span and the nearest ones with rows either side, whose lines come
    // in from the edges.
    int first = -1, last = -1;
    for (int s = a - 1; s >= 0 && first < 0; --s)
        if (seconds[static_cast<std::size_t>(s)].rows > 0) first = s;
    for (int s = b; s < static_cast<int>(seconds.size()) && last < 0; ++s)
        if (seconds[static_cast<std::size_t>(s)].rows > 0) last = s;
    DayPart part{std::numeric_limits<std::uint64_t>::max(), 0, 0};
    // The neighbours found are included; where there is none on a side, the span's own limit is
    // used.
    const int from = first >= 0 ? first : a, to = last >= 0 ? last + 1 : b;
    for (int s = from; s < to; ++s) {
        const DaySecond& d = seconds[static_cast<std::size_t>(s)];
        if (d.rows == 0) continue;
        // Runs count from 1, so 0 serves as the sign that no second with rows has been met yet.
        if (part.firstRun == 0) part.firstRun = d.run;
        part.begin = std::min(part.begin, d.start);
        part.end = std::max(part.end, d.end);
    }
    // The cover is the span asked for, without the neighbouring seconds: their rows are there for
    // the lines at the edges, and between them and the span nothing is missing.
    const double coverFrom = a, coverTo = b;
    // Without any rows there is nothing to read. An empty window that covers the span still has to
    // be set, or each poll would search again.
    if (part.firstRun == 0) {
        window_ = std::make_unique<DayHistory>();
        window_->setCover(coverFrom, coverTo);
        return;
    }
    jobCaption_ = "Чтение участка " + fileName(path_);
    DayReadOptions o;
    o.part = part;
    readInBackground(path_, o, false, std::make_pair(coverFrom, coverTo));
}

std::optional<std::size_t> TFormHistory::rowNear(double t) const {
    const DayHistory& r = rows();
    if (r.empty()) return std::nullopt;
    // When the day is not held whole, the nearest row in memory may be far from the true nearest
    // one, so a time outside the covered span gets no answer.
    if (!rows_->complete() && (t < r.coverFrom() || t >= r.coverTo())) return std::nullopt;
    return r.nearest(t);
}

// Falls back on the summary when the rows have been dropped, which is exact only to the second; 0
// for a day without rows.
double TFormHistory::firstTime() const {
    if (!rows_->empty()) return rows_->time(0);
    const auto& s = rows_->seconds();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].rows > 0) return static_cast<double>(i);
    return 0;
}

double TFormHistory::lastTime() const {
    if (rows_->complete()) return rows_->empty() ? kDay : rows_->time(rows_->size() - 1);
    const auto& s = rows_->seconds();
    for (std::size_t i = s.size(); i-- > 0;)
        if (s[i].rows > 0) return static_cast<double>(i) + 1;
    return kDay;
}

void TFormHistory::takeLoaded() {
    std::optional<Loaded> l;
    {
        const std::lock_guard lock(loadedMutex_);
        // Emptied as it is taken, so a result is used once. The lock covers only this move.
        l = std::exchange(loaded_, std::nullopt);
    }
    // A result for a day that is no longer the chosen one is dropped.
    if (!l || l->path != path_) return;
    if (l->report.cancelled && l->reload) {
        signature_.clear();  // looked at again at the next turn
        return;
    }
    // A day that was not read leaves the one shown, under its own name.
    const bool chosen = !l->reload && !l->part;
    if (l->report.cancelled) {
        status_ = "Чтение отменено.";
        if (chosen) path_ = shownPath_;
        return;
    }
    // A failed reload keeps its signature, so it is not tried again until the files change. Only
    // reads that are not reloads go through report as well; a failed reload leaves just the status
    // text.
    if (l->error) {
        status_ = *l->error;
        if (!l->reload) ctx_.report(*l->error);
        if (chosen) path_ = shownPath_;
        // No part is read again (and the failure said again) until the day is read anew.
        if (l->part) partsFailed_ = true;
        return;
    }
    if (l->part) {
        window_ = std::move(l->rows);
        return;
    }
    // Both facts about the old rows must be taken before rows_ is replaced. Following goes on only
    // if the newest row was within the span, so a user who has moved back to earlier rows is not
    // pulled away.
    const bool showedNewest =
        rows_->complete() && !rows_->empty() && to_ >= rows_->time(rows_->size() - 1);
    const double oldLast = rows_->empty() ? 0 : rows_->time(rows_->size() - 1);
    rows_ = std::move(l->rows);
    shownPath_ = l->path;
    partsFailed_ = false;
    // The part belonged to the rows just replaced and must not be shown with the new summary.
    window_.reset();
    report_ = l->report;
    status_ = counted(rows_->size(), "строка", "строки", "строк") +
              ", запусков: " + std::to_string(report_.runs);
    if (report_.journalRows > 0)
        status_ += ", из них ещё не в файле: " + std::to_string(report_.journalRows);
    if (report_.unread > 0) status_ += "; " + unreadLines(report_.unread);
    if (!rows_->complete()) {
        // The summary of the seconds draws the day; parts are read as the span narrows.
        rows_->dropRows();
        // Replaces the text made above, because the number of rows held is not the number read
        // here; report_.rows counts them all.
        status_ = counted(report_.rows, "строка", "строки", "строк") +
                  ", запусков: " + std::to_string(report_.runs) +
                  "; день больше, чем помещается в памяти: график по секундам, строки — на "
                  "участках не длиннее " +
                  counted(partRows(), "строки", "строк", "строк");
        if (report_.unread > 0) status_ += "; " + unreadLines(report_.unread);
    }
    if (report_.changed && !l->reload) status_ += "; файл менялся во время чтения";
    if (l->marksError) status_ += "; журнал событий дня не прочитан";
    status_ += ".";
    if (!l->reload) {
        takeMarks(std::move(l->marks));
        wholeDay();
        return;
    }
    // The span keeps its width and moves by as much as the last row did: from 43200 to 43210 it
    // moves 10 seconds to the right, up to the end of the day.
    if (showedNewest && rows_->complete() && !rows_->empty()) {
        const double newLast = rows_->time(rows_->size() - 1);
        if (newLast > oldLast) pan(newLast - oldLast);
        following_ = true;
    } else {
        following_ = false;
    }
}

// The source is decided once for the day shown: today's marks are copied from the live journal and
// then grow with it, another day's come from the read. marksToday_ remembers the choice for later
// events.
void TFormHistory::takeMarks(std::optional<std::vector<EventMark>> read) {
    marks_.clear();
    todaysTaken_ = 0;
    marksToday_ = showsToday();
    if (marksToday_)
        takeTodaysEvents();
    else if (read)
        marks_ = std::move(*read);
    marksChanged_ = true;
}

bool TFormHistory::showsToday() const {
    return !path_.empty() && fileName(path_) == detailFileName(ctx_.services.clock.now());
}

void TFormHistory::takeTodaysEvents() {
    // Past midnight the journal holds the new day's: the marks shown stay the old day's.
    if (!marksToday_ || !showsToday()) return;
    const std::vector<JournalEvent>& today = ctx_.journal.today();
    // A list shorter than what was taken has been started anew, so todaysTaken_ no longer points
    // into the same events. The marks are left as they are.
    if (today.size() < todaysTaken_) return;
    for (; todaysTaken_ < today.size(); ++todaysTaken_)
        marks_.push_back(markOf(today[todaysTaken_]));
    marksChanged_ = true;
}

// Gives nothing while events are switched off, even if a mark is near; within is the greatest
// distance accepted, in the units of t.
std::optional<std::string> TFormHistory::eventAt(double t, double within) const {
    if (!events_) return std::nullopt;
    const auto i = markNear(marks_, t, within);
    if (!i) return std::nullopt;
    return marks_[*i].text;
}

// Sums up the day file and its journals by inode, size and time of change. A missing file adds no
// line, so a journal that appears or goes away changes the text as well.
std::string TFormHistory::watchSignature() const {
    std::string s;
    auto add = [&](const std::string& path) {
        if (const auto id = fileIdentity(path))
            s += path + " " + std::to_string(id->inode) + " " + std::to_string(id->size) + " " +
                 std::to_string(id->modifiedNs) + "\n";
    };
    add(path_);
    for (const std::string& j : journalsOf(path_)) add(j);
    return s;
}

void TFormHistory::lookAtToday() {
    if (!showsToday()) return;
    if (watchSignature() != signature_) startReading(path_, true);
}

void TFormHistory::setSpan(double from, double to) {
    from_ = std::min(from, to);
    to_ = std::max(from, to);
    clampSpan();
}

// Keeps the middle while the width is brought between kNarrowest and kDay, then shifts the span
// back inside the day without changing its width: -10 to 50 becomes 0 to 60.
void TFormHistory::clampSpan() {
    double width = std::clamp(to_ - from_, kNarrowest, kDay);
    const double middle = (from_ + to_) / 2;
    from_ = middle - width / 2;
    to_ = middle + width / 2;
    if (from_ < 0) from_ = 0, to_ = width;
    if (to_ > kDay) to_ = kDay, from_ = kDay - width;
}

// The time at keeps its relative place in the span unless clampSpan has to move it. A factor below
// 1 narrows: 100 to 200 with factor 0.5 at 120 becomes 110 to 160.
void TFormHistory::zoom(double factor, double at) {
    from_ = at - (at - from_) * factor;
    to_ = at + (to_ - at) * factor;
    clampSpan();
}

void TFormHistory::pan(double seconds) {
    // The width is kept and the move stops at the day's ends. It must not exceed kDay, or the
    // limits given to clamp would be reversed; clampSpan sees to that.
    const double width = to_ - from_;
    from_ = std::clamp(from_ + seconds, 0.0, kDay - width);
    to_ = from_ + width;
}

void TFormHistory::wholeDay() {
    following_ = false;
    // Both tests are needed: a large day whose rows were dropped is also empty, yet its summary
    // still gives a first and a last time.
    if (rows_->empty() && rows_->complete()) {
        from_ = 0, to_ = kDay;
        return;
    }
    const double first = firstTime(), last = lastTime();
    // A twentieth of the length on each side, at least one second: 36000 to 39600 gets 180 seconds
    // and shows 35820 to 39780. The minimum keeps a day with a single row from having no width.
    const double room = std::max((last - first) * kMargin, 1.0);
    setSpan(first - room, last + room);
}

// formula runs from 0 to 4 and is not checked.
std::uint32_t TFormHistory::formulaColour(int formula) {
    static constexpr std::array<std::uint32_t, 5> colours = {0xFF8B4513, 0xFF6A5ACD, 0xFF2E8B57,
                                                             0xFFB8860B, 0xFFC71585};
    return colours[static_cast<std::size_t>(formula)];
}

std::uint32_t TFormHistory::outputColour(int) {
    return 0xFF5020A0;
}

// Gathers what the chart needs from the window's state. The series are numbered throughout as 0 to
// 4 for channels, 5 to 9 for formulas and 10 to 15 for outputs, in shown as in colours.
ChartView TFormHistory::chartView(int width, int valueHeight, int laneHeight) const {
    ChartView v;
    v.from = from_;
    v.to = to_;
    v.width = std::max(width, 1);
    v.valueHeight = std::max(valueHeight, 1);
    v.laneHeight = outputs_ ? laneHeight : 0;
    const Color back = ctx_.state.BackColor;
    auto argb = [](Color c) {
        return 0xFF000000u | (static_cast<std::uint32_t>(redOf(c)) << 16) |
               (static_cast<std::uint32_t>(greenOf(c)) << 8) |
               static_cast<std::uint32_t>(blueOf(c));
    };
    v.background = argb(back);
    for (int k = 0; k < 5; ++k) {
        v.shown[static_cast<std::size_t>(k)] = channels_[static_cast<std::size_t>(k)];
        v.colours[static_cast<std::size_t>(k)] =
            argb(ctx_.state.ChannelColor[static_cast<std::size_t>(k)]);
        v.shown[static_cast<std::size_t>(5 + k)] = formulas_;
        v.colours[static_cast<std::size_t>(5 + k)] = formulaColour(k);
    }
    for (int k = 0; k < kHistoryOutputs; ++k) {
        v.shown[static_cast<std::size_t>(kHistoryValues + k)] = outputs_;
        v.colours[static_cast<std::size_t>(kHistoryValues + k)] = outputColour(k);
    }
    // The scale: the values of the series shown, over the whole day.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // Taken from the summary and not from the visible rows, so the scale stays still during zoom
    // and pan and does not need a large day's rows in memory.
    for (const DaySecond& s : rows_->seconds()) {
        if (s.rows == 0) continue;
        for (int k = 0; k < kHistoryValues; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            if (!v.shown[kk] || std::isnan(s.low[kk])) continue;
            lo = std::min<double>(lo, s.low[kk]);
            hi = std::max<double>(hi, s.high[kk]);
        }
    }
    // With no value found, lo is still infinite and above hi, and a scale from 0 to 10 is used
    // instead.
    if (!(lo <= hi)) lo = 0, hi = 10;
    // Equal values would give a scale without height: a constant 5 is spread to 4 and 6, and the
    // margin makes it 3.9 to 6.1.
    if (hi - lo < 1e-9) lo -= 1, hi += 1;
    const double room = (hi - lo) * kMargin;
    v.top = hi + room;
    v.bottom = lo - room;
    return v;
}

// Reads the row nearest to t, so the time in the result is that row's own and not t. Values keep
// the digits of valueText; only the decimal separator is adapted.
std::optional<TFormHistory::Readout> TFormHistory::readoutAt(double t) const {
    const auto near = rowNear(t);
    if (!near) return std::nullopt;
    const DayHistory& rows = this->rows();
    const std::size_t i = *near;
    Readout r;
    r.time = clockText(rows.time(i), true);
    r.run = rows.run(i);
    for (int k = 0; k < kHistoryValues; ++k)
        r.values[static_cast<std::size_t>(k)] = withSeparator(rows.valueText(i, k));
    for (int k = 0; k < kHistoryOutputs; ++k)
        r.outputs[static_cast<std::size_t>(k)] = rows.output(i, k);
    return r;
}

void TFormHistory::exportCsv(CsvPreset preset, bool spanOnly) {
    if (path_.empty()) return;
    const std::string name = std::filesystem::path(path_).stem().string() + ".csv";
    PictureDialogs& dialogs = ctx_.services.pictures.dialogs;
    const auto chosen = dialogs.savePicture(name, kCsvFilter, kCsvTitle);
    if (!chosen) return;
    // The question comes before the job starts, since the job itself asks nothing and writes to
    // the chosen path.
    if (fileExists(*chosen) && !dialogs.confirmReplace(*chosen, kCsvTitle)) return;
    exportCsvTo(*chosen, preset, spanOnly);
}

void TFormHistory::exportCsvTo(const std::string& outPath, CsvPreset preset, bool spanOnly) {
    CsvOptions o;
    o.preset = preset;
    // Decided when the export starts: rows still in the journal are added only for today's file.
    o.withJournal = fileName(path_) == detailFileName(ctx_.services.clock.now());
    if (spanOnly) o.range = {from_, to_};
    const std::string day = path_;
    jobCaption_ = "Выгрузка в " + fileName(outPath);
    // Starting cancels a read still under way. The options and paths are copies, so choosing
    // another day meanwhile does not change what is exported; choosing one does start a read,
    // which cancels the export.
    job_.start([this, o, day, outPath](HistoryJob::Progress& progress) mutable {
        o.progress = progressOf(progress);
        std::string message;
        try {
            const CsvReport r = exportCsvToFile(day, o, outPath);
            message = "Выгружено строк: " + std::to_string(r.written) + " в «" +
                      absolutePath(outPath) + "».";
        } catch (const std::exception& e) {
            message = e.what();
        }
        // The status belongs to the window, so the job only leaves its message here and poll shows
        // it.
        const std::lock_guard lock(loadedMutex_);
        exportMessage_ = message;
    });
}

void TFormHistory::savePicture(const Picture& picture) {
    PictureDialogs& dialogs = ctx_.services.pictures.dialogs;
    const auto chosen =
        dialogs.savePicture(defaultPictureName(ctx_.services.clock.now()), kSaveFilter, kSaveTitle);
    if (!chosen) return;
    if (fileExists(*chosen) && !dialogs.confirmReplace(*chosen, kSaveTitle)) return;
    saveBitmap(*chosen, picture);
}

void TFormHistory::printPicture(const Picture& picture) {
    Printer& printer = ctx_.services.pictures.printer;
    if (!printer.printDialog()) return;
    // The day comes from the report of the last read; if neither the name nor the header gave one,
    // the caption has no date.
    const std::string caption =
        "История детализации " + (report_.day ? dayText(*report_.day) : std::string());
    printPicturePage(printer, picture, caption, ctx_.services.clock.now());
}

}  // namespace zeadc
