// The chart step once it scrolls, on the canvas that moves every pixel of the trace band
// (the classic block copy) and on the canvas whose band turns as a ring, side by side, with
// a bare move of the same panel pixels for scale. Prints the CPU per tick of each.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/StripChart.h"
#include "platform/Conversions.h"
#include "qt/QtCanvas.h"

namespace {

// Measures what one tick of the scrolling chart costs. Each benchmark builds its picture and chart
// from its arguments, which for a chart includes scrolling it in, and times only the loop that
// follows. The reporter collects the results under their run names while the library runs, and
// once all are done looks them up by the same names to print the ratios. The benchmark names,
// argument names and sizes registered here must therefore match the strings in the reporter's
// final table, or the rows drop out of it.
constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

using Scroll = zeadc::QtCanvas::Scroll;

// The scroll's block move and nothing else: columns 1 .. W - 41 one pixel left, H rows,
// on a desktop-sized image like the chart's.
class BareMove {
  public:
    // Four bytes to a pixel: a panel 1775 wide moves 1734 pixels, 6936 bytes a row. The width must
    // be over 41, since a negative difference would turn into a huge unsigned size, and the height
    // at most 1080 to stay inside the image.
    BareMove(int w, int h)
        : image_(kDesktopWidth, kDesktopHeight, QImage::Format_RGB32),
          h_(h),
          bytes_(static_cast<std::size_t>(w - 41) * 4) {
        image_.fill(0xFFC0C0C0);
    }
    void run() {
        uchar* bits = image_.bits();
        const qsizetype stride = image_.bytesPerLine();
        for (int y = 0; y < h_; ++y) {
            uchar* row = bits + y * stride;
            // Source and destination overlap in all but one pixel, which memmove allows and memcpy
            // does not.
            std::memmove(row, row + 4, bytes_);
        }
    }
    // Widened before multiplying. A 1775x270 panel gives 6936 * 270 = 1872720 bytes a run.
    std::int64_t bytes() const { return static_cast<std::int64_t>(bytes_) * h_; }

  private:
    QImage image_;
    int h_;
    std::size_t bytes_;
};

// Counts that move like the emulator's sine waves, computed once.
struct Waves {
    static constexpr int kLength = 1000;
    std::array<std::array<std::int32_t, zeadc::kChannels>, kLength> counts{};
    Waves() {
        // Channel k makes k + 1 whole cycles over the table, so going from the last entry back to
        // the first shows no jump. Values stay within 12 to 1012: channel 0 at i = 250 is 512 +
        // 500 = 1012.
        for (int i = 0; i < kLength; ++i)
            for (int k = 0; k < zeadc::kChannels; ++k)
                counts[i][k] = static_cast<std::int32_t>(
                    512.0 + 500.0 * std::sin(2.0 * M_PI * i / kLength * (k + 1)));
    }
};

// The chart on a desktop-sized picture, already scrolling steadily, plot step 1.
class ChartRig {
  public:
    ChartRig(int w, int h, int lineWidth, Scroll scroll)
        : w_(w),
          h_(h),
          canvas_(kDesktopWidth, kDesktopHeight, scroll),
          desktop_(zeadc::DesktopSize{kDesktopWidth, kDesktopHeight}),
          chart_(state_, canvas_, clock_, desktop_) {
        state_.setDefaultColors();
        state_.PlotStep = 1;
        state_.LineWidth.fill(lineWidth);
        chart_.fillBackground();
        // At plot step 1, as many ticks as the panel has columns bring the trace to the scrolling
        // state before timing starts; otherwise the average would mix in ticks of a chart still
        // filling.
        for (int i = 0; i < w; ++i) step();
    }
    void step() {
        // Shared by all rigs and built on the first call, which comes from a constructor's
        // warm-up, so the sines stay out of the timed loop.
        static const Waves waves;
        state_.RawCount = waves.counts[phase_];
        phase_ = (phase_ + 1) % Waves::kLength;
        chart_.step(w_, h_);
    }

  private:
    int w_;
    int h_;
    int phase_ = 0;
    // The chart is built from the four members declared before it, and members are initialised in
    // declaration order, so it has to stay last.
    zeadc::MeasurementState state_;
    zeadc::QtCanvas canvas_;
    zeadc::SystemClock clock_;
    zeadc::FixedDesktop desktop_;
    zeadc::StripChart chart_;
};

int argW(const benchmark::State& st) {
    return static_cast<int>(st.range(0));
}
int argH(const benchmark::State& st) {
    return static_cast<int>(st.range(1));
}
// Needs the third argument, so it is for benchmarks registered with panels; those with panelsOnly
// have just two.
Scroll argScroll(const benchmark::State& st) {
    return st.range(2) == 0 ? Scroll::MovePixels : Scroll::TurnRing;
}

void BM_BareMove(benchmark::State& st) {
    BareMove move(argW(st), argH(st));
    for (auto _ : st) {
        // Makes the compiler treat the pixels as read, so it cannot drop the writes.
        move.run();
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * move.bytes());
}

void runChart(benchmark::State& st, int lineWidth) {
    ChartRig rig(argW(st), argH(st), lineWidth, argScroll(st));
    for (auto _ : st) {
        rig.step();
        benchmark::ClobberMemory();
    }
}
void BM_ChartStep(benchmark::State& st) {
    runChart(st, 0);
}
void BM_ChartStepWidePens(benchmark::State& st) {
    runChart(st, 3);
}

// The bare move and the step on both canvases in turns within one loop, so a load that
// comes and goes on the shared machine weighs on all three alike.
void BM_InTurns(benchmark::State& st) {
    using Clock = std::chrono::steady_clock;
    BareMove move(argW(st), argH(st));
    ChartRig plain(argW(st), argH(st), 0, Scroll::MovePixels);
    ChartRig ring(argW(st), argH(st), 0, Scroll::TurnRing);
    Clock::duration moveTime{};
    Clock::duration plainTime{};
    Clock::duration ringTime{};
    // Each clock reading ends one part and starts the next. The sums are added up only after the
    // last reading, outside all three spans.
    for (auto _ : st) {
        const auto t0 = Clock::now();
        move.run();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        plain.step();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ring.step();
        benchmark::ClobberMemory();
        ringTime += Clock::now() - t2;
        plainTime += t2 - t1;
        moveTime += t1 - t0;
    }
    const double n = static_cast<double>(st.iterations());
    // Total to mean per tick: 3 ms over 1000 iterations gives 3 us.
    const auto us = [n](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    st.counters["move_us"] = us(moveTime);
    st.counters["plain_us"] = us(plainTime);
    st.counters["ring_us"] = us(ringTime);
}

void panels(benchmark::internal::Benchmark* b) {
    for (int h : {270, 1000})
        for (int ring : {0, 1}) b->Args({1775, h, ring});
    // The names become part of the run name, as in "BM_ChartStep/w:1775/h:270/ring:0", and the
    // unit is the one the adjusted CPU time comes in, which the table prints as us.
    b->ArgNames({"w", "h", "ring"})->Unit(benchmark::kMicrosecond);
}

void panelsOnly(benchmark::internal::Benchmark* b) {
    b->Args({1775, 270})->Args({1775, 1000})->ArgNames({"w", "h"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BareMove)->Apply(panelsOnly);
BENCHMARK(BM_ChartStep)->Apply(panels);
BENCHMARK(BM_ChartStepWidePens)->Apply(panels);
BENCHMARK(BM_InTurns)->Apply(panelsOnly);

// Remembers each run's CPU time and prints the step on the two canvases side by side.
class SideBySideReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the run.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            // A single repetition is stored until a median for its name has been seen; after that
            // only a median may overwrite it. Other aggregates, such as the mean, are passed over.
            if (!median && (run.run_type != Run::RT_Iteration || medians_.count(name))) continue;
            if (median) medians_.insert(name);
            cpu_[name] = run.GetAdjustedCPUTime();
            for (const char* counter : {"move_us", "plain_us", "ring_us"}) {
                const auto it = run.counters.find(counter);
                // The key is the two names joined with nothing between, as in
                // "BM_InTurns/w:1775/h:270ring_us".
                if (it != run.counters.end()) turns_[name + counter] = it->second.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nCPU per tick of the chart step, scrolling at plot step 1 (us):\n");
        std::printf("  %-10s %-6s %12s %12s %8s %12s\n", "panel", "pens", "block copy", "ring",
                    "ratio", "bare move");
        for (const char* panel : {"w:1775/h:270", "w:1775/h:1000"}) {
            const std::string p = panel;
            const double move = find(cpu_, "BM_BareMove/" + p);
            for (const auto& [name, pens] :
                 {std::pair{"BM_ChartStep/", "thin"}, std::pair{"BM_ChartStepWidePens/", "3 px"}}) {
                const double plain = find(cpu_, name + p + "/ring:0");
                const double ring = find(cpu_, name + p + "/ring:1");
                // A benchmark left out by a filter or ended by an error reads as 0, so its row is
                // skipped, which also keeps the division below from a zero.
                if (plain <= 0 || ring <= 0) continue;
                std::printf("  %-10s %-6s %12.2f %12.2f %8.1f %12s\n", shortName(p).c_str(), pens,
                            plain, ring, plain / ring, microseconds(move).c_str());
            }
            const std::string turns = "BM_InTurns/" + p;
            const double plain = find(turns_, turns + "plain_us");
            const double ring = find(turns_, turns + "ring_us");
            if (plain > 0 && ring > 0)
                std::printf("  %-10s %-6s %12.2f %12.2f %8.1f %12.2f   (in turns, wall)\n",
                            shortName(p).c_str(), "thin", plain, ring, plain / ring,
                            find(turns_, turns + "move_us"));
        }
    }

  private:
    static std::string microseconds(double us) {
        // A bare move that was not run shows as a dash while the chart's row still prints.
        if (us <= 0) return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", us);
        return text;
    }
    static double find(const std::map<std::string, double>& m, const std::string& key) {
        const auto it = m.find(key);
        return it == m.end() ? 0 : it->second;
    }
    // "w:1775/h:270" as "1775x270".
    static std::string shortName(const std::string& p) {
        // For "w:1775/h:270" the slash is at 6: four characters from 2 give "1775", and the rest
        // from 9 gives "270".
        const auto slash = p.find('/');
        return p.substr(2, slash - 2) + "x" + p.substr(slash + 3);
    }
    std::map<std::string, double> cpu_;
    std::map<std::string, double> turns_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the time labels
    zeadc::setDecimalSeparator(',');
    benchmark::Initialize(&argc, argv);
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
