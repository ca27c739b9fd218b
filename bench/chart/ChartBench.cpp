// The chart step against a bare move of the same panel pixels, which is the memory
// bandwidth the scroll needs at least. Prints the ratio of the two for each panel size.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/StripChart.h"
#include "platform/Conversions.h"
#include "qt/QtCanvas.h"

namespace {

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

// The scroll's block move and nothing else: columns 1 .. W - 41 one pixel left, H rows.
void BM_BareMove(benchmark::State& st) {
    const int w = static_cast<int>(st.range(0));
    const int h = static_cast<int>(st.range(1));
    QImage image(kDesktopWidth, kDesktopHeight, QImage::Format_RGB32);
    image.fill(0xFFC0C0C0);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const std::size_t bytes = static_cast<std::size_t>(w - 41) * 4;
    for (auto _ : st) {
        for (int y = 0; y < h; ++y) {
            uchar* row = bits + y * stride;
            std::memmove(row, row + 4, bytes);
        }
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * h *
                         static_cast<std::int64_t>(bytes));
}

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

void runChart(benchmark::State& st, int lineWidth) {
    const int w = static_cast<int>(st.range(0));
    const int h = static_cast<int>(st.range(1));
    static const Waves waves;
    zeadc::MeasurementState state;
    state.setDefaultColors();
    state.PlotStep = 1;
    state.LineWidth.fill(lineWidth);
    zeadc::QtCanvas canvas(kDesktopWidth, kDesktopHeight);
    zeadc::SystemClock clock;
    zeadc::FixedDesktop desktop(zeadc::DesktopSize{kDesktopWidth, kDesktopHeight});
    zeadc::StripChart chart(state, canvas, clock, desktop);
    chart.fillBackground();
    int phase = 0;
    const auto oneStep = [&] {
        state.RawCount = waves.counts[phase];
        phase = (phase + 1) % Waves::kLength;
        chart.step(w, h);
    };
    // Reach steady scrolling before measuring.
    for (int i = 0; i < w; ++i) oneStep();
    for (auto _ : st) {
        oneStep();
        benchmark::ClobberMemory();
    }
}

void BM_ChartStep(benchmark::State& st) {
    runChart(st, 0);
}
void BM_ChartStepWidePens(benchmark::State& st) {
    runChart(st, 3);
}

void panels(benchmark::internal::Benchmark* b) {
    b->Args({1775, 270})->Args({1775, 1000})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BareMove)->Apply(panels);
BENCHMARK(BM_ChartStep)->Apply(panels);
BENCHMARK(BM_ChartStepWidePens)->Apply(panels);

// Remembers each run's times and prints the chart step against the bare move. The
// machine is shared, so the ratio is given on CPU time as well as on wall time.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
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
        }
    }

  private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times_;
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
