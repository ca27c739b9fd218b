// Parsing and evaluating typical output formulas, ours against muparser on the same
// formulas and values, and against each formula written out in C++ in extended precision
// with the same library calls: the floor for any evaluator of ours (muparser works in
// double). Prints ours/muparser time ratios after the table, then evaluate/floor for each
// formula, which should be at most 1.5, and what assigning a formula again costs. With
// --benchmark_repetitions the ratios come from the fastest repetition of each, the one the
// shared machine disturbed least; with --benchmark_enable_random_interleaving the
// repetitions of all benchmarks take turns. The last lines, "figure NAME VALUE", are what
// bench/against-base.sh sets beside the same figures of another revision.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FastestTimes.h"
#include "formula/FormulaEvaluator.h"
#include "platform/Conversions.h"

namespace {

struct Formula {
    const char* ours;      // comma as the decimal separator
    const char* muparser;  // the same formula in muparser's spelling
};

constexpr std::array<Formula, 4> kFormulas{{
    {"sin(v1)*2+v2^2-sqrt(abs(v3))", "sin(v1)*2+v2^2-sqrt(abs(v3))"},
    {"(v1+v2)*(v3-v4)/(v5+1)", "(v1+v2)*(v3-v4)/(v5+1)"},
    {"exp(-v1)*cos(v2)+ln(v3+2)", "exp(-v1)*cos(v2)+ln(v3+2)"},
    {"th(v1)+v2^3*0,5-h(v4-1,25)", "tanh(v1)+v2^3*0.5-(v4-1.25>=0)"},
}};

const std::vector<std::string> kNames{"v1", "v2", "v3", "v4", "v5"};
constexpr std::array<long double, 5> kValues{0.75L, 1.5L, 2.25L, 3.0L, 0.125L};

void OursParse(benchmark::State& state) {
    zeadc::setDecimalSeparator(',');
    zeadc::TFormulaEvaluator evaluator;
    evaluator.setVariables(kNames);
    // The evaluator keeps the parses of a few texts: spaces after the formula make more
    // texts than it keeps, so each assignment parses.
    std::vector<std::string> texts;
    for (int spaces = 0; spaces < 32; ++spaces)
        texts.push_back(kFormulas[state.range(0)].ours + std::string(spaces, ' '));
    std::size_t next = 0;
    for (auto _ : state) {
        evaluator.setFormula(texts[next]);
        next = (next + 1) % texts.size();
        benchmark::DoNotOptimize(evaluator.hasTree());
    }
}

// What the editor's tick does: the same text assigned again.
void OursAssignAgain(benchmark::State& state) {
    zeadc::setDecimalSeparator(',');
    zeadc::TFormulaEvaluator evaluator;
    evaluator.setVariables(kNames);
    const std::string text = kFormulas[state.range(0)].ours;
    for (auto _ : state) {
        evaluator.setFormula(text);
        benchmark::DoNotOptimize(evaluator.hasTree());
    }
}

void MuparserParse(benchmark::State& state) {
    std::array<double, 5> values{};
    mu::Parser parser;
    for (std::size_t i = 0; i < values.size(); ++i) parser.DefineVar(kNames[i], &values[i]);
    const std::string text = kFormulas[state.range(0)].muparser;
    for (auto _ : state) {
        // muparser parses lazily: the first Eval after SetExpr builds the bytecode.
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

void OursEvaluate(benchmark::State& state) {
    zeadc::setDecimalSeparator(',');
    zeadc::TFormulaEvaluator evaluator;
    evaluator.setVariables(kNames);
    evaluator.setFormula(kFormulas[state.range(0)].ours);
    std::array<long double, 5> values = kValues;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(evaluator.Evaluate(values));
    }
}

void MuparserEvaluate(benchmark::State& state) {
    std::array<double, 5> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(kValues[i]);
    mu::Parser parser;
    for (std::size_t i = 0; i < values.size(); ++i) parser.DefineVar(kNames[i], &values[i]);
    parser.SetExpr(kFormulas[state.range(0)].muparser);
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// Each formula written out in C++ with the same extended operations and library calls:
// what it costs with no evaluator at all.
long double compiled(std::size_t formula, const std::array<long double, 5>& v) {
    switch (formula) {
        case 0:
            return std::sin(v[0]) * 2 + v[1] * v[1] - std::sqrt(std::fabs(v[2]));
        case 1:
            return (v[0] + v[1]) * (v[2] - v[3]) / (v[4] + 1);
        case 2:
            return std::exp(-v[0]) * std::cos(v[1]) + std::log(v[2] + 2);
        default: {
            const long double ep = std::exp(v[0]), em = std::exp(-v[0]);
            return (ep - em) / (ep + em) + v[1] * v[1] * v[1] * 0.5L - (v[3] - 1.25L >= 0);
        }
    }
}

void Compiled(benchmark::State& state) {
    std::array<long double, 5> values = kValues;
    const auto formula = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(compiled(formula, values));
    }
}

using zeadc::bench::fastest;

BENCHMARK(OursParse)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(OursAssignAgain)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(MuparserParse)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(OursEvaluate)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(MuparserEvaluate)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);
BENCHMARK(Compiled)->DenseRange(0, kFormulas.size() - 1)->ComputeStatistics("min", fastest);

// Compares the evaluators by the times kept.
class RatioReporter : public zeadc::bench::FastestTimesReporter {
  public:
    void printRatios() const {
        std::printf("\nours / muparser, time per call (below 1: ours is faster; CPU time)\n");
        for (std::size_t i = 0; i < kFormulas.size(); ++i) {
            const std::string index = "/" + std::to_string(i);
            for (const char* what : {"Parse", "Evaluate"}) {
                const auto ours = times().find("Ours" + std::string(what) + index);
                const auto mu = times().find("Muparser" + std::string(what) + index);
                if (ours == times().end() || mu == times().end()) continue;
                std::printf("%-9s %-30s %8.1f ns / %8.1f ns = %.2f\n", what, kFormulas[i].ours,
                            ours->second, mu->second, ours->second / mu->second);
            }
            const auto compiled = times().find("Compiled" + index);
            const auto mu = times().find("MuparserEvaluate" + index);
            if (compiled != times().end() && mu != times().end())
                std::printf("%-9s %-30s %8.1f ns / %8.1f ns = %.2f (written out in C++)\n",
                            "Compiled", kFormulas[i].ours, compiled->second, mu->second,
                            compiled->second / mu->second);
        }
    }

    // Evaluation against the formula written out in C++; false when one is over the target.
    bool printFloorRatios() const {
        constexpr double kTarget = 1.5;
        bool met = true;
        std::vector<std::pair<std::string, double>> figures;
        std::printf("\nevaluate / written out in C++, time per call (CPU time), target <= %.1f\n",
                    kTarget);
        for (std::size_t i = 0; i < kFormulas.size(); ++i) {
            const std::string index = "/" + std::to_string(i);
            const auto ours = times().find("OursEvaluate" + index);
            const auto floor = times().find("Compiled" + index);
            if (ours == times().end() || floor == times().end()) continue;
            const double ratio = ours->second / floor->second;
            met = met && ratio <= kTarget;
            std::printf("%-30s %8.1f ns / %8.1f ns = %.2f %s\n", kFormulas[i].ours, ours->second,
                        floor->second, ratio, ratio <= kTarget ? "met" : "MISSED");
            figures.emplace_back("evaluate/floor_" + std::to_string(i), ratio);
            figures.emplace_back("evaluate_ns_" + std::to_string(i), ours->second);
        }
        // What the editor's tick pays to assign each formula again.
        for (std::size_t i = 0; i < kFormulas.size(); ++i) {
            const auto again = times().find("OursAssignAgain/" + std::to_string(i));
            if (again != times().end())
                figures.emplace_back("assign_again_ns_" + std::to_string(i), again->second);
        }
        printFigures(figures);
        return met;
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    const bool met = reporter.printFloorRatios();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
