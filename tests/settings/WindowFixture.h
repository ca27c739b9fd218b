/*
 * Builds a window context from members that depend on one another from top to bottom, so the order
 * of declaration is also the order of construction. A test calls createAll once its windows are on
 * the registry, then sends handlers through run, so creation and handlers both pass through the
 * one event dispatcher. Effects are read back from the fakes: texts from the boxes, opening
 * colours from the picker and redraw counts from the main window.
 */
#pragma once

// The settings windows on their own: a window context over fakes, with a stand-in main
// window that counts chart redraws, and the colour push over the registered windows.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "alarms/AlarmFixture.h"
#include "app/ColourPush.h"
#include "app/MainWindow.h"
#include "app/ShellView.h"
#include "app/Window.h"
#include "chart/RecordingCanvas.h"
#include "core/MeasurementState.h"
#include "core/StripChart.h"
#include "core/TickSteps.h"
#include "device/DeviceLink.h"
#include "device/FakeSerialPort.h"
#include "platform/Clock.h"
#include "platform/Conversions.h"
#include "platform/Dialogs.h"
#include "platform/Dispatcher.h"
#include "platform/Timer.h"

namespace zeadc::test {

class NoShell final : public ShellView {
  public:
    // False tells the caller that no icon was shown, so windows under test meet a desktop without
    // a tray.
    bool showTrayIcon(bool) override { return false; }
    void popupTrayMenu(int, int) override {}
    void bringToFront() override {}
    void minimize() override {}
    void restore() override {}
    void openHelp(const std::string&) override {}
    void quit() override {}
    std::pair<int, int> cursorPos() const override { return {0, 0}; }
};

struct CollectingBoxes final : MessageBoxView {
    // The number handed back is the count of texts so far: the first box gets 1, the second 2.
    // Clearing texts in mid-test makes the numbers start over.
    int open(BoxKind, const std::string& text) override {
        texts.push_back(text);
        return static_cast<int>(texts.size());
    }
    void setRepeatCount(int, int) override {}
    std::vector<std::string> texts;
};

// Answers the colour dialog from a script: each entry a choice, or empty for Cancel.
class ScriptedPicker final : public ColourPicker {
  public:
    std::optional<Color> pick(Color initial) override {
        openedWith.push_back(initial);
        // A used-up script reads as Cancel, not as an error. The opening colour is already
        // recorded by then, so cancelled dialogs count in openedWith too.
        if (answers.empty()) return std::nullopt;
        const std::optional<Color> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<Color>> answers;
    std::vector<Color> openedWith;
};

class StandInMain final : public Form, public Window, public MainWindow {
  public:
    explicit StandInMain(Windows& windows) : Form("Form1", "main"), Window(windows) {}
    Form& form() override { return *this; }
    void colourUses(ColourUses& uses) override { uses.push_back(backOfWindow()); }
    Form& mainForm() override { return *this; }
    StatusBar& statusBar() override { return bar; }
    // Both timer getters hand out the same object, so a change made through one shows through the
    // other.
    Timer& measureTimer() override { return timer; }
    Timer& emulateTimer() override { return timer; }
    Panel& recordingSwitch() override { return panel; }
    void redrawChart() override { ++redraws; }
    void klu4i() override {}

    // Separate from the fixture's scheduler, so advancing that one does not move this timer. It
    // must stay above timer, which takes it on construction.
    VirtualScheduler engine;
    Timer timer{engine, "Timer1", 10, false};
    StatusBar bar{"StatusBar1"};
    Panel panel{"Panel4"};
    int redraws = 0;
};

class WindowFixture : public ::testing::Test {
  protected:
    // Runs after all members, main included, are built, and before a derived fixture's
    // constructor. The separator is set through a free function and not on a member, so each test
    // sets it again.
    WindowFixture() {
        setDecimalSeparator(',');
        state.setDefaultColors();
    }

    // Wires and creates every registered window, as start-up does.
    void createAll(const SettingsRecord* stored = nullptr) {
        // All windows are wired before the first is created, so a create that reaches another
        // window finds it wired already.
        for (Window* w : windows.list()) w->wire();
        for (Window* w : windows.list()) dispatcher.runEvent([&] { w->create(stored); });
    }
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }

    MeasurementState state;
    CollectingBoxes boxView;
    MessageBoxes boxes{boxView};
    EventDispatcher dispatcher{boxes};
    VirtualScheduler scheduler{&dispatcher};
    FakeSerialPort port;
    FixedDesktop desktop{{1920, 1080}};
    // The last field is the weekday: 1 January 2007 was a Monday, which is 2 when Sunday counts as
    // 1.
    FixedClock clock{DateTime{2007, 1, 1, 12, 0, 0, 0, 2}};
    RecordingSpeaker speaker;
    RecordingCanvas canvas;
    NoShell shell;
    ScriptedPicker picker;
    Services services{port, scheduler, desktop, clock, speaker, canvas, shell, dispatcher};
    Windows windows;
    TickSteps tick;
    AlarmTickSteps alarmTick;
    DetailSteps detail;
    // Both callbacks are inert: the first answers false, the second drops its text.
    DeviceLink link{state, port, scheduler, [] { return false; }, [](const std::string&) {}};
    StripChart chart{state, canvas, clock, desktop};
    // Error texts go to the same boxes that the dispatcher was given. The colour lambda captures
    // the fixture and reads state and windows at the time of the push.
    WindowContext ctx{state,
                      services,
                      windows,
                      tick,
                      alarmTick,
                      detail,
                      link,
                      chart,
                      [this](const std::string& text) { boxes.show(BoxKind::Error, text); },
                      [] {},
                      [this](ColourUse::Source source, int channel) {
                          pushColour(state, windows, source, channel);
                      }};
    // Declared last, so it is built after the registry it is given and destroyed before it.
    StandInMain main{windows};
};

}  // namespace zeadc::test
