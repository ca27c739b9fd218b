// The number-text work of a measurement tick (channel readings, formula results, detail-log
// cells, about 15-20 calls a tick): floatToStr and formatFloat("0.000", x) as they are, on
// digits from integer arithmetic, against the same as first written, strings all the way on
// printf's digits; the digits alone both ways; and reading a field's text back as a number,
// strtold against the exact quick reading. Prints old / new after the table, the
// fastest repetition of each where there are several (--benchmark_repetitions), and the
// "figure NAME VALUE" lines.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FastestTimes.h"
#include "platform/CLocale.h"
#include "platform/Conversions.h"
#include "platform/DecimalDigits.h"
#include "support/PrintfFloatText.h"

namespace {

using namespace zeadc;

// Readings of a 10 V channel and formula-like results.
std::vector<long double> typicalValues() {
    std::vector<long double> values;
    for (int count = 0; count < 1024; count += 37) values.push_back(10.0L / 1024.0L * count);
    for (int i = 1; i <= 16; ++i) {
        const long double v = i / 7.0L;
        values.push_back(v * v - 1 / v);
        values.push_back(-v / 1000);
    }
    return values;
}

template <typename Convert>
void run(benchmark::State& state, Convert convert) {
    setDecimalSeparator(',');
    const std::vector<long double> values = typicalValues();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(values[next]));
        next = next + 1 == values.size() ? 0 : next + 1;
    }
}

void FloatToStrOld(benchmark::State& s) {
    run(s, [](long double v) { return test::printfFloatToStr(v); });
}
void FloatToStrNew(benchmark::State& s) {
    run(s, [](long double v) { return floatToStr(v); });
}
void FormatFloatOld(benchmark::State& s) {
    run(s, [](long double v) { return test::printfFormatFloat("0.000", v); });
}
void FormatFloatNew(benchmark::State& s) {
    run(s, [](long double v) { return formatFloat("0.000", v); });
}
void DigitsOld(benchmark::State& s) {
    const int significant = static_cast<int>(s.range(0));
    run(s, [significant](long double v) {
        return decimalDigitsByPrintf(v == 0 ? 1 : std::fabs(v), significant);
    });
}
void DigitsNew(benchmark::State& s) {
    const int significant = static_cast<int>(s.range(0));
    run(s, [significant](long double v) {
        return decimalDigits(v == 0 ? 1 : std::fabs(v), significant);
    });
}

// Reading back the texts the tick wrote (channel fields, formula inputs): strtold on a copy
// with the point for the comma (the old way's core; its check of the form is left out, so
// its figure is if anything low); and as it is.
std::vector<std::string> typicalTexts() {
    std::vector<std::string> texts;
    for (long double v : typicalValues()) texts.push_back(floatToStr(v));
    return texts;
}
template <typename Read>
void runReading(benchmark::State& state, Read read) {
    setDecimalSeparator(',');
    const std::vector<std::string> texts = typicalTexts();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(texts[next]));
        next = next + 1 == texts.size() ? 0 : next + 1;
    }
}
void StrToFloatOld(benchmark::State& s) {
    runReading(s, [](const std::string& text) {
        std::string plain = text;
        for (char& c : plain)
            if (c == ',') c = '.';
        return strtold_l(plain.c_str(), nullptr, cLocale().get());
    });
}
void StrToFloatNew(benchmark::State& s) {
    runReading(s, [](const std::string& text) { return strToFloat(text); });
}

using zeadc::bench::fastest;

BENCHMARK(FloatToStrOld)->ComputeStatistics("min", fastest);
BENCHMARK(FloatToStrNew)->ComputeStatistics("min", fastest);
BENCHMARK(FormatFloatOld)->ComputeStatistics("min", fastest);
BENCHMARK(FormatFloatNew)->ComputeStatistics("min", fastest);
BENCHMARK(DigitsOld)->Arg(15)->Arg(18)->ComputeStatistics("min", fastest);
BENCHMARK(DigitsNew)->Arg(15)->Arg(18)->ComputeStatistics("min", fastest);
BENCHMARK(StrToFloatOld)->ComputeStatistics("min", fastest);
BENCHMARK(StrToFloatNew)->ComputeStatistics("min", fastest);

// Sets the old way's time beside the new one's.
class RatioReporter : public zeadc::bench::FastestTimesReporter {
  public:
    void printRatios() const {
        std::printf("\nold (printf digits, strings) / new, CPU time per call\n");
        std::vector<std::pair<std::string, double>> figures;
        for (const char* what :
             {"FloatToStr", "FormatFloat", "Digits/15", "Digits/18", "StrToFloat"}) {
            std::string old = what, now = what;
            const auto slash = old.find('/');
            const std::string arg = slash == std::string::npos ? "" : old.substr(slash);
            old = old.substr(0, slash) + "Old" + arg;
            now = now.substr(0, slash) + "New" + arg;
            const auto o = times().find(old), n = times().find(now);
            if (o == times().end() || n == times().end()) continue;
            std::printf("%-12s %8.1f ns / %8.1f ns = %.1f\n", what, o->second, n->second,
                        o->second / n->second);
            figures.emplace_back(old + "_ns", o->second);
            figures.emplace_back(now + "_ns", n->second);
        }
        printFigures(figures);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
