#pragma once

// The named phases of the measurement tick, the alarm tick and the ends of a run, where
// windows add the steps they declare. Each phase runs its steps in start-up order. A
// step declared for a phase that does not exist, or a phase that must have a step and
// has none, stops start-up by its name, never a silent skip.

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeadc {

enum class TickPhase : int {
    // The measurement tick, after the channel volts are written: the formula editor
    // evaluates F1..F5 and publishes the results.
    Formulas,
    // The chart step with the chart panel's current size.
    Chart,
    // After the emulator: the readings window turns every channel's volts into its reading.
    Readings,
    // Indicator k shows its reading in its channel colour.
    Indicators,
    // After every step above: the tick's values are final. May stay empty.
    TickDone,
    // The alarm tick, every 500 ms: the output decision, then the detail rate.
    Outputs,
    DetailRate,
    // After the poll interval is read afresh into both measurement timers: the band check.
    Bands,
    // After every alarm step above. May stay empty.
    AlarmDone,
    // A run ends: "Стоп" and the start-up.
    RunEnd,
    // Emulation switched off while nothing else measures.
    EmulationEnd,
    Count,
};

struct TickPhaseInfo {
    std::string_view name;
    bool needsStep;
};

// Row i describes TickPhase(i).
inline constexpr std::array<TickPhaseInfo, static_cast<std::size_t>(TickPhase::Count)> kTickPhases{{
    {"tick.formulas", true},
    {"tick.chart", true},
    {"tick.readings", true},
    {"tick.indicators", true},
    {"tick.done", false},
    {"alarmTick.outputs", true},
    {"alarmTick.detailRate", true},
    {"alarmTick.bands", true},
    {"alarmTick.done", false},
    {"run.end", true},
    {"run.emulationEnd", true},
}};

class TickSteps {
  public:
    // Adds a step to the phase of that name; owner names the declaring window in the
    // error when there is no such phase.
    void add(std::string_view phase, const std::string& owner, std::function<void()> step) {
        for (std::size_t i = 0; i < kTickPhases.size(); ++i)
            if (kTickPhases[i].name == phase) {
                steps_[i].push_back(std::move(step));
                return;
            }
        throw std::logic_error("tick step in no phase: \"" + std::string(phase) + "\" of " + owner);
    }
    void add(TickPhase phase, std::function<void()> step) {
        steps_[index(phase)].push_back(std::move(step));
    }
    void run(TickPhase phase) const {
        for (const auto& step : steps_[index(phase)]) step();
    }
    std::size_t count(TickPhase phase) const { return steps_[index(phase)].size(); }
    // Names of the phases that need a step and have none.
    std::vector<std::string> emptyPhases() const {
        std::vector<std::string> empty;
        for (std::size_t i = 0; i < kTickPhases.size(); ++i)
            if (kTickPhases[i].needsStep && steps_[i].empty())
                empty.emplace_back(kTickPhases[i].name);
        return empty;
    }

  private:
    static std::size_t index(TickPhase p) { return static_cast<std::size_t>(p); }
    std::array<std::vector<std::function<void()>>, kTickPhases.size()> steps_;
};

}  // namespace zeadc
