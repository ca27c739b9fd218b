// The chart step against a bare move of the same panel pixels, which is the memory
// bandwidth the scroll needs at least. Prints the ratio of the two for each panel size.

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

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

// The scroll's block move and nothing else: columns 1 .. W - 41 one pixel left, H rows,
// on a desktop-sized image like the chart's.
class BareMove {
  public:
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
            std::memmove(row, row + 4, bytes_);
        }
    }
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
        for (int i = 0; i < kLength; ++i)
            for (int k = 0; k < zeadc::kChannels; ++k)
                counts[i][k] = static_cast<std::int32_t>(
                    512.0 + 500.0 * std::sin(2.0 * M_PI * i / kLength * (k + 1)));
    }
};

// The chart on a desktop-sized picture, already scrolling steadily, plot step 1.
class ChartRig {
  public:
    ChartRig(int w, int h, int lineWidth)
        : w_(w),
          h_(h),
          canvas_(kDesktopWidth, kDesktopHeight),
          desktop_(zeadc::DesktopSize{kDesktopWidth, kDesktopHeight}),
          chart_(state_, canvas_, clock_, desktop_) {
        state_.setDefaultColors();
        state_.PlotStep = 1;
        state_.LineWidth.fill(lineWidth);
        chart_.fillBackground();
        for (int i = 0; i < w; ++i) step();
    }
    void step() {
        static const Waves waves;
        state_.RawCount = waves.counts[phase_];
        phase_ = (phase_ + 1) % Waves::kLength;
        chart_.step(w_, h_);
    }

  private:
    int w_;
    int h_;
    int phase_ = 0;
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

void BM_BareMove(benchmark::State& st) {
    BareMove move(argW(st), argH(st));
    for (auto _ : st) {
        move.run();
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(st.iterations() * move.bytes());
}

void runChart(benchmark::State& st, int lineWidth) {
    ChartRig rig(argW(st), argH(st), lineWidth);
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

// Both in turns within one loop, so a load that comes and goes on the shared machine
// weighs on both alike; the counters give each one's mean time and their ratio.
void BM_StepVersusMove(benchmark::State& st) {
    using Clock = std::chrono::steady_clock;
    BareMove move(argW(st), argH(st));
    ChartRig rig(argW(st), argH(st), 0);
    Clock::duration moveTime{};
    Clock::duration stepTime{};
    for (auto _ : st) {
        const auto t0 = Clock::now();
        move.run();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        rig.step();
        benchmark::ClobberMemory();
        stepTime += Clock::now() - t1;
        moveTime += t1 - t0;
    }
    const double n = static_cast<double>(st.iterations());
    const double moveUs = std::chrono::duration<double, std::micro>(moveTime).count() / n;
    const double stepUs = std::chrono::duration<double, std::micro>(stepTime).count() / n;
    st.counters["move_us"] = moveUs;
    st.counters["step_us"] = stepUs;
    st.counters["ratio"] = stepUs / moveUs;
}

void panels(benchmark::internal::Benchmark* b) {
    b->Args({1775, 270})->Args({1775, 1000})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BareMove)->Apply(panels);
BENCHMARK(BM_ChartStep)->Apply(panels);
BENCHMARK(BM_ChartStepWidePens)->Apply(panels);
BENCHMARK(BM_StepVersusMove)->Apply(panels);

// Remembers each run's times and prints the chart step against the bare move. The
// machine is shared, so the ratio is given on CPU time as well as on wall time.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the run.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.str();
            if (!median && (run.run_type != Run::RT_Iteration || medians_.count(name))) continue;
            if (median) medians_.insert(name);
            Times& t = times_[name];
            t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), 0};
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) t.ratio = ratio->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nchart step / bare move of the same panel pixels (target <= 1.5):\n");
        for (const char* panel : {"1775/270", "1775/1000"}) {
            const std::string p = panel;
            const auto move = times_.find("BM_BareMove/" + p);
            if (move == times_.end()) continue;
            for (const char* name : {"BM_ChartStep/", "BM_ChartStepWidePens/"}) {
                const auto it = times_.find(name + p);
                if (it == times_.end()) continue;
                std::printf(
                    "  %-22s %-10s cpu %7.1f / %7.1f us = %.2f   wall %7.1f / %7.1f us = %.2f\n",
                    name, panel, it->second.cpu, move->second.cpu,
                    it->second.cpu / move->second.cpu, it->second.real, move->second.real,
                    it->second.real / move->second.real);
            }
            const auto turns = times_.find("BM_StepVersusMove/" + p);
            if (turns != times_.end())
                std::printf("  %-22s %-10s in turns: %.2f\n", "BM_ChartStep/", panel,
                            turns->second.ratio);
        }
    }

  private:
    struct Times {
        double real = 0;
        double cpu = 0;
        double ratio = 0;
    };
    std::map<std::string, Times> times_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the time labels
    zeadc::setDecimalSeparator(',');
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
