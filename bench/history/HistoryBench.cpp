// The history window's work on day files of the sizes an operator meets, each beside a plain
// reader (the whole file in memory, split into lines, every row parsed into numbers, every
// row drawn), measured in the same run:
// - a day at one row a second (86,400 rows, about 10.7 MB): read and the whole day drawn;
// - hours at "MAX" (3.6 million rows an hour, about 446 MB): the same;
// - a zoom or pan step over the hours read, at several zooms, and the same with the marks of
//   a journal of an hour of flicker (every channel out of its band and back at every alarm
//   tick: 36,000 events) drawn under the time axis;
// - CSV export, in bytes of day file a second;
// - with ZEADC_BENCH_BIG=1, a whole day at "MAX" (about 10.7 GB) read with progress.
// Files are made once in a temporary folder and removed at the end.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "detail_log/DetailChanges.h"
#include "detail_log/DetailFile.h"
#include "history/ChartRaster.h"
#include "history/CsvExport.h"
#include "history/DayEvents.h"
#include "history/DayHistory.h"
#include "platform/Conversions.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace {

using namespace zeadc;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zeadc-bench-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

Folder& folder() {
    static Folder f;
    return f;
}

// A day file of rows from second `from` for `seconds` seconds, `perSecond` rows in each,
// values that change from row to row, written as the detail writer writes them.
std::string makeDay(const std::string& name, int from, int seconds, int perSecond) {
    const std::string path = folder().file(name);
    if (std::filesystem::exists(path)) return path;
    setDecimalSeparator(',');
    std::FILE* f = std::fopen(path.c_str(), "wb");
    DateTime day{2008, 3, 15, 0, 0, 0, 0, 7};
    for (const std::string& l : detailHeaderOnDisk(day)) std::fprintf(f, "%s\r\n", l.c_str());
    std::fprintf(f, "%s\r\n", separatorLine().c_str());
    std::string row;
    std::vector<std::string> texts(10);
    for (int s = from + seconds - 1; s >= from; --s)
        for (int i = perSecond - 1; i >= 0; --i) {
            DetailReadings r;
            for (int k = 0; k < kDetailValues; ++k) {
                texts[k] = std::to_string((s * 7 + i * 13 + k * 101) % 1000) + ",125";
                texts[5 + k] = "-" + std::to_string((s + i + k) % 97) + ",5";
                r.channels[k] = texts[k];
                r.formulas[k] = texts[5 + k];
            }
            r.fullScale = "10";
            r.outputs[s % 6] = 1;
            row = detailRow(DateTime{2008, 3, 15, s / 3600, s / 60 % 60, s % 60, 0, 7}, r);
            row += "\r\n";
            std::fwrite(row.data(), 1, row.size(), f);
        }
    std::fprintf(f, "%s\r\n", separatorLine().c_str());
    std::fclose(f);
    return path;
}

const std::string& dayAtOneHz() {
    static const std::string p = makeDay("Детализация_03.15.08.txt", 0, 86400, 1);
    return p;
}

const std::string& hoursAtMax() {
    static const std::string p =
        makeDay("max.txt", 36000, 3600 * envInt("ZEADC_BENCH_MAX_HOURS", 1), 1000);
    return p;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

ChartView wholeDay() {
    ChartView v;
    v.width = 1200;
    v.valueHeight = 500;
    v.top = 1000;
    v.bottom = -100;
    v.laneHeight = 10;
    v.shown.fill(true);
    for (int k = 0; k < kHistorySeries; ++k) v.colours[k] = 0xFF000000u + 0x111111u * k;
    return v;
}

// As the history window reads a day: its rows and the summary of its seconds.
void readStreaming(const std::string& path, DayHistory& day) {
    day.reserveFor(std::filesystem::file_size(path));
    DayReadOptions o;
    o.progress = [&](std::uint64_t, std::uint64_t) {
        day.settle();  // the progress bar's moment: what is read so far can be drawn
        return true;
    };
    readDay(path, o, [&](const DayRow& r) { day.add(r); });
    day.settle();
}

// The plain way: the whole file, its lines, every row parsed into numbers.
void readPlain(const std::string& path, DayHistory& day) {
    const std::vector<std::string> lines = splitLines(readWholeFile(path));
    RowFields f;
    int run = 0;
    bool inRun = false;
    for (std::size_t i = lines.size(); i-- > 0;) {
        const LineKind kind = classifyLine(lines[i], f);
        if (kind == LineKind::Separator) inRun = false;
        if (kind != LineKind::Row) continue;
        if (!inRun) ++run, inRun = true;
        day.add(DayRow{&f, run, false});
    }
    day.settle();
}

template <bool Streaming>
void openAndDraw(benchmark::State& state, const std::string& path) {
    Picture image;
    double mb = 0;
    for (auto _ : state) {
        DayHistory day(Streaming);
        const double before = residentMb();
        if (Streaming) {
            readStreaming(path, day);
            drawDay(day, day, wholeDay(), image);
        } else {
            readPlain(path, day);
            drawEveryRow(day, wholeDay(), image);
        }
        mb = residentMb() - before;
        benchmark::DoNotOptimize(image.pixels.data());
        state.counters["rows"] = static_cast<double>(day.size());
    }
    state.counters["MB_file"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["MB_held"] = mb;
}

void BM_DayAt1Hz_Plain(benchmark::State& s) {
    openAndDraw<false>(s, dayAtOneHz());
}
void BM_DayAt1Hz_New(benchmark::State& s) {
    openAndDraw<true>(s, dayAtOneHz());
}
void BM_HoursAtMax_Plain(benchmark::State& s) {
    openAndDraw<false>(s, hoursAtMax());
}
void BM_HoursAtMax_New(benchmark::State& s) {
    openAndDraw<true>(s, hoursAtMax());
}
BENCHMARK(BM_DayAt1Hz_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DayAt1Hz_New)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HoursAtMax_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HoursAtMax_New)->Unit(benchmark::kMillisecond)->Iterations(1);

// A zoom or pan step over the hours read: the span shown is state.range(0) seconds, moved a
// tenth of itself each step.
const DayHistory& hoursRead() {
    static const DayHistory day = [] {
        DayHistory d(true);
        readStreaming(hoursAtMax(), d);
        return d;
    }();
    return day;
}

template <bool Reduced>
void redraw(benchmark::State& state) {
    const DayHistory& day = hoursRead();
    ChartView v = wholeDay();
    const double span = static_cast<double>(state.range(0));
    double from = 36000;
    Picture image;
    for (auto _ : state) {
        v.from = from;
        v.to = from + span;
        if (Reduced)
            drawReduced(day, v, image);
        else
            drawEveryRow(day, v, image);
        benchmark::DoNotOptimize(image.pixels.data());
        from += span / 10;
        if (from + span > 36000 + 3600) from = 36000;
    }
}
void BM_ZoomOrPan_EveryRow(benchmark::State& s) {
    redraw<false>(s);
}
void BM_ZoomOrPan_Reduced(benchmark::State& s) {
    redraw<true>(s);
}
BENCHMARK(BM_ZoomOrPan_EveryRow)->Unit(benchmark::kMillisecond)->Arg(3600)->Iterations(3);
BENCHMARK(BM_ZoomOrPan_Reduced)
    ->Unit(benchmark::kMillisecond)
    ->Arg(86400)
    ->Arg(3600)
    ->Arg(600)
    ->Arg(60)
    ->Arg(2);

// An hour of a channel crossing its band at every alarm tick, on all five channels.
const std::vector<EventMark>& hourOfFlicker() {
    static const std::vector<EventMark> marks = [] {
        std::vector<EventMark> m;
        for (int tick = 0; tick < 2 * 3600; ++tick)
            for (int channel = 0; channel < 5; ++channel)
                m.push_back({36000 + tick * 0.5 + channel * 0.01,
                             tick % 2 == 0 ? EventKind::BandAbove : EventKind::BandBack, ""});
        return m;
    }();
    return marks;
}

void BM_ZoomOrPan_ReducedWithMarks(benchmark::State& state) {
    const DayHistory& day = hoursRead();
    const std::vector<EventMark>& marks = hourOfFlicker();
    ChartView v = wholeDay();
    const double span = static_cast<double>(state.range(0));
    double from = 36000;
    Picture image, strip;
    for (auto _ : state) {
        v.from = from;
        v.to = from + span;
        drawReduced(day, v, image);
        drawEventMarks(marks, v, strip);
        benchmark::DoNotOptimize(strip.pixels.data());
        from += span / 10;
        if (from + span > 36000 + 3600) from = 36000;
    }
    state.counters["marks"] = static_cast<double>(marks.size());
}
BENCHMARK(BM_ZoomOrPan_ReducedWithMarks)
    ->Unit(benchmark::kMillisecond)
    ->Arg(86400)
    ->Arg(3600)
    ->Arg(60);

// CSV of the day at one row a second and of the hours at "MAX".
void csvPlain(const std::string& path, std::string& out) {
    const std::vector<std::string> lines = splitLines(readWholeFile(path));
    RowFields f;
    char text[64];
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (classifyLine(lines[i], f) != LineKind::Row) continue;
        out += std::to_string(f.second);
        for (std::string_view n : f.numbers) {
            std::string s(n);
            for (char& c : s)
                if (c == ',') c = '.';
            std::snprintf(text, sizeof text, ";%g", std::strtod(s.c_str(), nullptr));
            out += text;
        }
        out += "\r\n";
    }
}

template <bool New>
void csv(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        std::string out;
        if (New) {
            CsvOptions o;
            exportCsv(path, o, [&](std::string_view b) { benchmark::DoNotOptimize(b.data()); });
        } else {
            csvPlain(path, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
void BM_CsvDayAt1Hz_Plain(benchmark::State& s) {
    csv<false>(s, dayAtOneHz());
}
void BM_CsvDayAt1Hz_New(benchmark::State& s) {
    csv<true>(s, dayAtOneHz());
}
void BM_CsvHoursAtMax_Plain(benchmark::State& s) {
    csv<false>(s, hoursAtMax());
}
void BM_CsvHoursAtMax_New(benchmark::State& s) {
    csv<true>(s, hoursAtMax());
}
BENCHMARK(BM_CsvDayAt1Hz_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvDayAt1Hz_New)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvHoursAtMax_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CsvHoursAtMax_New)->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole day at "MAX", only when asked: reading it with progress, and the memory held.
void BM_WholeDayAtMax_New(benchmark::State& state) {
    if (envInt("ZEADC_BENCH_BIG", 0) == 0) {
        state.SkipWithError("ZEADC_BENCH_BIG=1 makes the 10.7 GB file");
        return;
    }
    const std::string path = makeDay("big.txt", 0, 86400, 1000);
    for (auto _ : state) {
        DayHistory day(true);
        std::uint64_t steps = 0;
        DayReadOptions o;
        o.progress = [&](std::uint64_t, std::uint64_t) {
            ++steps;
            day.settle();
            return true;
        };
        const double before = residentMb();
        day.reserveFor(std::filesystem::file_size(path));
        const DayReadReport r = readDay(path, o, [&](const DayRow& row) { day.add(row); });
        day.settle();
        const double held = residentMb() - before;
        // As the window does with a day larger than memory: the seconds draw it.
        day.dropRows();
        Picture image;
        drawDay(day, day, wholeDay(), image);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // The whole process at its largest (run this benchmark alone for the reading's own).
        state.counters["MB_process_peak"] = static_cast<double>(usage.ru_maxrss) / 1024;
        state.counters["MB_read"] = held;
        state.counters["MB_drawn"] = residentMb() - before;
        state.counters["rows_read"] = static_cast<double>(r.rows);
        state.counters["progress_steps"] = static_cast<double>(steps);
    }
}
BENCHMARK(BM_WholeDayAtMax_New)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
