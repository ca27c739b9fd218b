// The formula work of one measurement tick (steps 4 and 5: the channel values to the
// editor, Calc of five formulas with functions, the results in the output window's status
// bar) and one output decision (proverka of six outputs), on the window harness. At a
// 1 ms tick the formula steps must take a small part of the millisecond.

#include <benchmark/benchmark.h>

#include "formula/UnitFX.h"
#include "outputs/Unit10.h"
#include "support/TempWorkDir.h"
#include "support/WindowFixture.h"

namespace {

using namespace zeadc;

// The fixture's windows without GoogleTest's test object.
struct Program : test::WindowHarness {
    Program() {
        setDecimalSeparator(',');
        state.setDefaultColors();
        declareAll();
        for (Window* w : windows.list()) w->wire();
        for (Window* w : windows.list()) w->create(nullptr);
        const char* formulas[] = {"sin(v1)*cos(v2)+sqrt(abs(v3))", "exp(-v1)*ln(1+abs(v2))",
                                  "arctan(v4)-tanh(v5)+v1^2", "H(v1-v2)*sign(v3)+coth(1+abs(v4))",
                                  "arcsin(v5/20)+sinh(v3/10)"};
        for (std::size_t k = 0; k < 5; ++k) fx.FormulaEdit[k].setText(formulas[k]);
        for (std::size_t k = 0; k < 6; ++k) {
            out.SourceBox[k].setItemIndex(k < 5 ? static_cast<int>(k) + 6 : 1);
            out.OnEdit[k].setText("1");
            out.OffEdit[k].setText("0,5");
        }
        const char* channels[] = {"5,0390625", "9,912109375", "3,5546875", "0,0390625", "2,1875"};
        for (std::size_t k = 0; k < 5; ++k) state.ChannelEdit[k].setText(channels[k]);
    }
    test::TempWorkDir dir;
    test::StandInMainWindow main{ctx};
    TForm10 out{ctx};
    TFormFX fx{ctx};
};

void FormulaTickSteps(benchmark::State& s) {
    Program p;
    for (auto _ : s) p.tick.run(TickPhase::Formulas);
    benchmark::DoNotOptimize(p.state.FormulaValue);
}
BENCHMARK(FormulaTickSteps)->Unit(benchmark::kMicrosecond);

void Proverka(benchmark::State& s) {
    Program p;
    p.tick.run(TickPhase::Formulas);
    for (auto _ : s) p.tick.run(TickPhase::Outputs);
}
BENCHMARK(Proverka)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
