#pragma once

// Everything a window needs to be built on its own, on fakes: the services, the state,
// the ticks' phases, a device link and a chart. Windows built with `ctx` register in
// `windows`; declareAll() collects what they declare (their steps into `tick`, their
// commands and side files into `declared`), and wire() them before use when they look up
// others. Nothing is checked against the whole program's menus here: AppFixture does.

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "core/MeasurementState.h"
#include "core/StripChart.h"
#include "core/TickSteps.h"
#include "device/DeviceLink.h"
#include "journal/EventJournal.h"
#include "platform/Clock.h"
#include "support/FakeServices.h"
#include "window/Declarations.h"
#include "window/Window.h"

namespace zeadc::test {

struct WindowHarness : FakeServices {
    // Collects the declarations of every window built so far, afresh.
    void declareAll() {
        declared = Declarations::of(windows.list());
        tick = TickSteps();
        for (const Declarations::Step& s : declared.steps()) tick.add(s.phase, "harness", s.run);
    }

    // What a test brings of its own in place of the harness's: a real port or real
    // pictures, a state and a link of its own. What it leaves null stays the harness's.
    struct Own {
        SerialPort* port = nullptr;
        PictureServices* pictures = nullptr;
        MeasurementState* state = nullptr;
        DeviceLink* link = nullptr;
    };
    // A context for windows on the test's own parts, valid as long as the harness.
    WindowContext& contextWith(Own own) {
        const Services& s = ownServices_.emplace_back(
            Services{own.port ? *own.port : services.port, services.timers, services.desktop,
                     services.clock, services.speaker, services.canvas, services.shell,
                     services.dispatcher, services.colourPicker, services.fonts,
                     own.pictures ? *own.pictures : services.pictures});
        return ownContexts_.emplace_back(WindowContext{
            own.state ? *own.state : state, s, windows, tick, commands, own.link ? *own.link : link,
            chart, journal, ctx.report, ctx.sohr, ctx.pushColours, ctx.saveSideFile});
    }

    MeasurementState state;
    TickSteps tick;
    Declarations declared;
    CommandSet commands;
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
    WindowContext ctx{state, services, windows, tick, commands, link, chart, journal,
                      [this](const std::string& text) { reports.push_back(text); },
                      [this] { ++sohrCount; }, [this](ColourUse::Source, int) { ++pushCount; },
                      // From what the windows declare now, collected or not yet.
                      [this](std::string_view name) {
                          Declarations::of(windows.list()).saveSideFile(name, ctx.report);
                      }};

  private:
    std::list<Services> ownServices_;
    std::list<WindowContext> ownContexts_;
};

}  // namespace zeadc::test
