#pragma once

// The named steps of the ticks that windows fill in when the program is wired. A step
// left empty is a wiring error found at start-up (missingSteps), never a silent skip.

#include <functional>
#include <string>
#include <vector>

namespace zeadc {

// Steps of the measurement tick owned by other windows, in the tick's order.
struct TickSteps {
    // Input k (1..5) switched on in the inputs window.
    std::function<bool(int channel)> inputOn;
    // Steps 4 and 5: the formula editor evaluates F1..F5 and the results are shown.
    std::function<void()> formulas;
    // Step 6: the chart step with the chart panel's current size.
    std::function<void()> chart;
    // Steps 8 and 9: readings and indicators.
    std::function<void()> readings;
    std::function<void()> indicators;
};

// The alarm tick, every 500 ms: output decision, detail rate, poll interval (built in),
// then the band check.
struct AlarmTickSteps {
    std::function<void()> proverka;
    std::function<void()> skorost;
    std::function<void()> bandCheck;
};

// The detail log's block separator, run by "Стоп", emulation off and start-up.
struct DetailSteps {
    std::function<void()> closeDetailBlock;
    std::function<void()> closeDetailBlockUnchecked;
};

// Names of the steps nobody filled.
inline std::vector<std::string> missingSteps(const TickSteps& t, const AlarmTickSteps& a,
                                             const DetailSteps& d) {
    std::vector<std::string> missing;
    auto need = [&](bool set, const char* name) {
        if (!set) missing.emplace_back(name);
    };
    need(bool(t.inputOn), "tick.inputOn");
    need(bool(t.formulas), "tick.formulas");
    need(bool(t.chart), "tick.chart");
    need(bool(t.readings), "tick.readings");
    need(bool(t.indicators), "tick.indicators");
    need(bool(a.proverka), "alarmTick.proverka");
    need(bool(a.skorost), "alarmTick.skorost");
    need(bool(a.bandCheck), "alarmTick.bandCheck");
    need(bool(d.closeDetailBlock), "detail.closeDetailBlock");
    need(bool(d.closeDetailBlockUnchecked), "detail.closeDetailBlockUnchecked");
    return missing;
}

}  // namespace zeadc
