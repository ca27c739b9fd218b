#pragma once

// The output and formula windows on fakes, without the rest of the program: a stand-in
// main window with its two measurement timers and status bar, a scripted serial port,
// virtual time and recorded message boxes, in a fresh working directory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alarms/AlarmFixture.h"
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
#include "platform/Dispatcher.h"
#include "platform/Timer.h"
#include "support/TempWorkDir.h"

namespace zeadc::test {

class NullShell final : public ShellView {
  public:
    bool showTrayIcon(bool) override { return true; }
    void popupTrayMenu(int, int) override {}
    void bringToFront() override {}
    void minimize() override {}
    void restore() override {}
    void openHelp(const std::string&) override {}
    void quit() override {}
    std::pair<int, int> cursorPos() const override { return {0, 0}; }
};

struct BoxRecord {
    BoxKind kind;
    std::string text;
};

// Boxes stay open until closeAll(), as an operator who has not answered yet.
struct OpenBoxes final : MessageBoxView {
    int open(BoxKind kind, const std::string& text) override {
        opened.push_back({kind, text});
        return static_cast<int>(opened.size());
    }
    void setRepeatCount(int id, int count) override { repeats[id] = count; }
    std::vector<BoxRecord> opened;
    std::map<int, int> repeats;
};

// What the formula and output windows use of the main window.
class StandInMainWindow final : public Form, public Window, public MainWindow {
  public:
    explicit StandInMainWindow(WindowContext& ctx)
        : Form("Form1", "main"),
          Window(ctx.windows),
          Timer1(ctx.services.timers, "Timer1", 50, false),
          Timer2(ctx.services.timers, "Timer2", 50, false) {
        StatusBar1.setPanelWidths({200, 200, 50, 50, 50, 50, 50, 50, 50});
    }
    Form& form() override { return *this; }
    void colourUses(ColourUses&) override {}
    Form& mainForm() override { return *this; }
    StatusBar& statusBar() override { return StatusBar1; }
    Timer& measureTimer() override { return Timer1; }
    Timer& emulateTimer() override { return Timer2; }
    Panel& recordingSwitch() override { return Panel4; }
    void redrawChart() override {}
    void klu4i() override {}
    void takeHints(std::function<void(const std::string&)> receiver) override {
        hintReceiver = std::move(receiver);
    }
    // A hint of any window, as the application's hint event delivers it.
    void hint(const std::string& text) {
        if (hintReceiver)
            hintReceiver(text);
        else
            StatusBar1.setPanelText(0, text);
    }

    StatusBar StatusBar1{"StatusBar1"};
    Panel Panel4{"Panel4"};
    Timer Timer1;
    Timer Timer2;
    std::function<void(const std::string&)> hintReceiver;
};

class WindowFixture : public ::testing::Test {
  protected:
    WindowFixture() {
        setDecimalSeparator(',');
        state.setDefaultColors();
    }

    // Wires every registered window, then runs their creation handlers.
    void createAll(const SettingsRecord* stored = nullptr) {
        for (Window* w : windows.list()) w->wire();
        for (Window* w : windows.list()) dispatcher.runEvent([&] { w->create(stored); });
    }
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxView.opened) out.push_back(b.text);
        return out;
    }

    TempWorkDir dir;
    OpenBoxes boxView;
    MessageBoxes boxes{boxView};
    EventDispatcher dispatcher{boxes};
    VirtualScheduler scheduler{&dispatcher};
    FakeSerialPort port;
    FixedDesktop desktop{{1920, 1080}};
    FixedClock clock{DateTime{2007, 1, 1, 12, 0, 0, 0, 2}};
    RecordingSpeaker speaker;
    RecordingCanvas canvas;
    NullShell shell;
    Services services{port, scheduler, desktop, clock, speaker, canvas, shell, dispatcher};
    MeasurementState state;
    Windows windows;
    TickSteps tick;
    AlarmTickSteps alarmTick;
    DetailSteps detail;
    DeviceLink link{state, port, scheduler, [] { return false; }, [](const std::string&) {}};
    StripChart chart{state, canvas, clock, desktop};
    WindowContext ctx{
        state, services,  windows,
        tick,  alarmTick, detail,
        link,  chart,     [this](const std::string& text) { boxes.show(BoxKind::Error, text); },
        [] {}, [] {}};
    StandInMainWindow main{ctx};
};

}  // namespace zeadc::test
