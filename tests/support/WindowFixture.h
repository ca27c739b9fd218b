#pragma once

// The output and formula windows on the window harness, with a stand-in main window
// (its two measurement timers, its status bar and the application's hint event), in a
// fresh working directory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/Window.h"
#include "platform/Conversions.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {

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
    // Start and Stop as far as the timers show them.
    void N2Click() override { Timer1.setEnabled(true); }
    void N3Click() override { Timer1.setEnabled(false); }
    int chartPanelWidth() const override { return 688; }
    int chartPanelHeight() const override { return 311; }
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

class WindowFixture : public ::testing::Test, protected WindowHarness {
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
    const std::vector<std::string>& boxTexts() const { return boxView.texts; }

    TempWorkDir dir;
    StandInMainWindow main{ctx};
};

}  // namespace zeadc::test
