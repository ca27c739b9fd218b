#pragma once

// The named steps of the ticks that windows fill in when the program is wired, each by the
// one window that owns it. A step left empty is a wiring error found at start-up
// (missingSteps), never a silent skip.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace zeadc {

// Steps of the measurement tick owned by other windows, in the tick's order.
struct TickSteps {
    // Input k (1..5) switched on in the inputs window.
    std::function<bool(int channel)> inputOn;
    // Steps 4 and 5: the formula editor evaluates F1..F5 and publishes the results.
    std::function<void()> formulas;
    // Step 6: the chart step with the chart panel's current size.
    std::function<void()> chart;
    // Step 8: the readings window turns every channel's volts into its reading.
    std::function<void()> readings;
    // Step 9: indicator k (1..5, at k - 1) shows its reading in its channel colour.
    std::array<std::function<void()>, 5> indicator;
    // Last: the publishing window sends the tick's row when every tick is chosen.
    std::function<void()> publish;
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

// The one list of every step by name: visit(name, step) for each. A step added to the
// structures above is added here, or start-up cannot tell it is empty.
template <typename Visit>
void forEachStep(TickSteps& t, AlarmTickSteps& a, DetailSteps& d, Visit visit) {
    visit("tick.inputOn", t.inputOn);
    visit("tick.formulas", t.formulas);
    visit("tick.chart", t.chart);
    visit("tick.readings", t.readings);
    for (std::size_t k = 0; k < t.indicator.size(); ++k)
        visit("tick.indicator" + std::to_string(k + 1), t.indicator[k]);
    visit("tick.publish", t.publish);
    visit("alarmTick.proverka", a.proverka);
    visit("alarmTick.skorost", a.skorost);
    visit("alarmTick.bandCheck", a.bandCheck);
    visit("detail.closeDetailBlock", d.closeDetailBlock);
    visit("detail.closeDetailBlockUnchecked", d.closeDetailBlockUnchecked);
}

// Names of the steps nobody filled.
inline std::vector<std::string> missingSteps(TickSteps& t, AlarmTickSteps& a, DetailSteps& d) {
    std::vector<std::string> missing;
    forEachStep(t, a, d, [&](const std::string& name, const auto& step) {
        if (!step) missing.push_back(name);
    });
    return missing;
}

}  // namespace zeadc
