// The GUI thread's share of one detail row at "MAX": the row formatted and the day's file
// named, today's way (each text parsed to a number and written back by the general pattern
// formatter, the name formed anew for every row) beside the new one (the digits of the
// texts rounded as written, the name made once a day), over the texts the measurement tick
// leaves in the fields. Prints the time per row of each and their ratio.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "detail_log/DetailFile.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Text.h"

namespace {

using namespace zeadc;

// Channel texts as the tick writes them (volts of a 10-bit count at full scale 10) and
// formula results, a few hundred different rows.
struct Fields {
    static constexpr int kRows = 512;
    std::array<std::array<std::string, 2 * kDetailValues>, kRows> texts;
    Fields() {
        setDecimalSeparator(',');
        for (int i = 0; i < kRows; ++i)
            for (int k = 0; k < 2 * kDetailValues; ++k) {
                const long double volts = 10.0L / 1024 * ((i * 37 + k * 101) % 1024);
                texts[i][k] = floatToStr(k < kDetailValues ? volts : volts * volts - 3);
            }
    }
};

const Fields& fields() {
    static const Fields f;
    return f;
}

DateTime timeOf(int i) {
    return DateTime{2008, 3, 15, 12, (i / 60) % 60, i % 60, 0, 7};
}

// Today's row: the fields copied out, parsed to numbers and formatted by the pattern.
std::string rowToday(const DateTime& now, const std::array<std::string, 2 * kDetailValues>& t) {
    std::array<std::string, 2 * kDetailValues> copied = t;
    const std::string fullScale = "10";
    std::array<long double, 2 * kDetailValues> values{};
    for (int k = 0; k < 2 * kDetailValues; ++k) values[k] = strToFloat(copied[k]);
    const std::string_view pattern = valueFormat(strToInt(fullScale));
    std::string row = formatDateTime("hh:mm:ss", now);
    auto field = [&row](const std::string& text) {
        row += " | ";
        row += text;
    };
    for (int k = 0; k < kDetailValues; ++k) field(formatFloat(pattern, values[k]));
    for (int k = 0; k < kDetailOutputs; ++k) field(k % 2 ? "1" : "0");
    for (int k = 0; k < kDetailValues; ++k) field(formatFloat(pattern, values[kDetailValues + k]));
    return row;
}

std::string rowNew(const DateTime& now, const std::array<std::string, 2 * kDetailValues>& t) {
    DetailReadings r;
    for (int k = 0; k < kDetailValues; ++k) {
        r.channels[k] = t[k];
        r.formulas[k] = t[kDetailValues + k];
    }
    r.fullScale = "10";
    for (int k = 0; k < kDetailOutputs; ++k) r.outputs[k] = k % 2;
    return detailRow(now, r);
}

template <typename Row>
void runRows(benchmark::State& state, Row row) {
    const Fields& f = fields();
    int i = 0;
    for (auto _ : state) {
        const std::string line = utf8ToCp1251(row(timeOf(i), f.texts[i % Fields::kRows]));
        benchmark::DoNotOptimize(line.data());
        ++i;
    }
}

void BM_RowToday(benchmark::State& state) {
    runRows(state, rowToday);
}
void BM_RowNew(benchmark::State& state) {
    runRows(state, rowNew);
}

void BM_FileNameToday(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const std::string name = detailFileName(timeOf(i++));
        benchmark::DoNotOptimize(name.data());
    }
}

// The name kept until the date changes, as the detail log keeps it.
void BM_FileNameNew(benchmark::State& state) {
    int i = 0;
    DateTime day{};
    std::string name;
    for (auto _ : state) {
        const DateTime now = timeOf(i++);
        if (now.day != day.day || now.month != day.month || now.year != day.year) {
            day = now;
            name = detailFileName(now);
        }
        benchmark::DoNotOptimize(name.data());
    }
}

BENCHMARK(BM_RowToday);
BENCHMARK(BM_RowNew);
BENCHMARK(BM_FileNameToday);
BENCHMARK(BM_FileNameNew);

// Keeps each run's time per iteration and prints today's beside the new at the end.
class Pairs : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) ns_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nper row, today beside new (CPU ns):\n");
        for (const char* what : {"Row", "FileName"}) {
            const double today = ns_["BM_" + std::string(what) + "Today"];
            const double now = ns_["BM_" + std::string(what) + "New"];
            std::printf("  %-9s today %8.1f ns  new %8.1f ns  (%.1fx)\n", what, today, now,
                        now > 0 ? today / now : 0.0);
        }
    }

  private:
    std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Pairs reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
