// Parsing and evaluating typical output formulas, and what five formulas evaluated at every
// 1 ms measurement tick cost as a share of one core. The last lines, "figure NAME VALUE", are
// what bench/against-base.sh sets beside the same figures of another revision. With
// --benchmark_repetitions the figures come from the fastest repetition of each, the one the
// shared machine disturbed least.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FastestTimes.h"
#include "formula/FormulaEvaluator.h"
#include "platform/Conversions.h"

namespace {

// Comma as the decimal separator, as the formula fields take them.
constexpr std::array<const char*, 5> kFormulas{
    "sin(v1)*2+v2^2-sqrt(abs(v3))", "(v1+v2)*(v3-v4)/(v5+1)", "exp(-v1)*cos(v2)+ln(v3+2)",
    "th(v1)+v2^3*0,5-h(v4-1,25)", "v5*100-v1/3"};

const std::vector<std::string> kNames{"v1", "v2", "v3", "v4", "v5"};
constexpr std::array<long double, 5> kValues{0.75L, 1.5L, 2.25L, 3.0L, 0.125L};
constexpr long double kTicksPerSecond = 1000;

void prepare(zeadc::TFormulaEvaluator& evaluator, const char* formula) {
    zeadc::setDecimalSeparator(',');
    evaluator.setVariables(kNames);
    evaluator.setFormula(formula);
}

void Parse(benchmark::State& state) {
    zeadc::TFormulaEvaluator evaluator;
    prepare(evaluator, "0");
    // The evaluator keeps the parses of a few texts: spaces after the formula make more
    // texts than it keeps, so each assignment parses.
    std::vector<std::string> texts;
    for (int spaces = 0; spaces < 32; ++spaces)
        texts.push_back(kFormulas[state.range(0)] + std::string(spaces, ' '));
    std::size_t next = 0;
    for (auto _ : state) {
        evaluator.setFormula(texts[next]);
        next = (next + 1) % texts.size();
        benchmark::DoNotOptimize(evaluator.hasTree());
    }
}

// What the editor's tick does: the same text assigned again.
void AssignAgain(benchmark::State& state) {
    zeadc::TFormulaEvaluator evaluator;
    prepare(evaluator, kFormulas[state.range(0)]);
    const std::string text = kFormulas[state.range(0)];
    for (auto _ : state) {
        evaluator.setFormula(text);
        benchmark::DoNotOptimize(evaluator.hasTree());
    }
}

void Evaluate(benchmark::State& state) {
    zeadc::TFormulaEvaluator evaluator;
    prepare(evaluator, kFormulas[state.range(0)]);
    std::array<long double, 5> values = kValues;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(evaluator.Evaluate(values));
    }
}

// One measurement tick's worth: every formula evaluated once.
void FiveFormulas(benchmark::State& state) {
    std::array<zeadc::TFormulaEvaluator, kFormulas.size()> evaluators;
    for (std::size_t i = 0; i < kFormulas.size(); ++i) prepare(evaluators[i], kFormulas[i]);
    std::array<long double, 5> values = kValues;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.data());
        for (const auto& evaluator : evaluators)
            benchmark::DoNotOptimize(evaluator.Evaluate(values));
    }
}

using zeadc::bench::fastest;

BENCHMARK(Parse)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(AssignAgain)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(Evaluate)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(FiveFormulas)->ComputeStatistics("min", fastest);

class FigureReporter : public zeadc::bench::FastestTimesReporter {
  public:
    void printShareAndFigures() const {
        std::vector<std::pair<std::string, double>> figures;
        for (std::size_t i = 0; i < kFormulas.size(); ++i) {
            const std::string index = "/" + std::to_string(i);
            if (const auto t = times().find("Evaluate" + index); t != times().end())
                figures.emplace_back("evaluate_ns_" + std::to_string(i), t->second);
            if (const auto t = times().find("AssignAgain" + index); t != times().end())
                figures.emplace_back("assign_again_ns_" + std::to_string(i), t->second);
        }
        if (const auto t = times().find("FiveFormulas"); t != times().end()) {
            const double share = t->second * 1e-9 * kTicksPerSecond * 100;
            std::printf("\nfive formulas at every 1 ms tick: %.1f ns a tick, %.4f%% of a core\n",
                        t->second, share);
            figures.emplace_back("five_formulas_ns", t->second);
            figures.emplace_back("five_formulas_core_percent_at_1ms", share);
        }
        printFigures(figures);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printShareAndFigures();
    benchmark::Shutdown();
    return 0;
}
