#pragma once

// Everything a window needs to be built on its own, on fakes: the services, the state,
// the tick steps (each a no-op until a test fills it), a device link and a chart.
// Windows built with `ctx` register in `windows`; wire() them before use when they look
// up others.

#include <string>
#include <type_traits>

#include "core/MeasurementState.h"
#include "core/StripChart.h"
#include "core/TickSteps.h"
#include "device/DeviceLink.h"
#include "journal/EventJournal.h"
#include "platform/Clock.h"
#include "support/FakeServices.h"
#include "window/Window.h"

namespace zeadc::test {

struct WindowHarness : FakeServices {
    WindowHarness() {
        forEachStep(tick, alarmTick, detail, [](const std::string&, auto& step) {
            using Step = std::decay_t<decltype(step)>;
            step = Step([](auto&&...) { return typename Step::result_type(); });
        });
        tick.inputOn = [](int) { return true; };
    }

    MeasurementState state;
    TickSteps tick;
    AlarmTickSteps alarmTick;
    DetailSteps detail;
    Windows windows;
    bool measuring = false;
    std::string linkStatus;
    DeviceLink link{state, port, scheduler, [this] { return measuring; },
                    [this](const std::string& s) { linkStatus = s; }};
    StripChart chart{state, canvas, clock, desktop};
    EventJournal journal{clock};
    std::vector<std::string> reports;
    int sohrCount = 0;
    int pushCount = 0;
    WindowContext ctx{state,
                      services,
                      windows,
                      tick,
                      alarmTick,
                      detail,
                      link,
                      chart,
                      journal,
                      [this](const std::string& text) { reports.push_back(text); },
                      [this] { ++sohrCount; },
                      [this](ColourUse::Source, int) { ++pushCount; }};
};

}  // namespace zeadc::test
