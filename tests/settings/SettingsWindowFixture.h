#pragma once

// The settings windows on their own, on the shared harness, with a stand-in main window
// that counts chart redraws and the real colour push over the registered windows.

#include <gtest/gtest.h>

#include "app/ColourPush.h"
#include "app/MainWindow.h"
#include "platform/Conversions.h"
#include "support/WindowHarness.h"

namespace zeadc::test {

class StandInMain final : public Form, public Window, public MainWindow {
  public:
    explicit StandInMain(Windows& windows) : Form("Form1", "main"), Window(windows) {}
    Form& form() override { return *this; }
    void colourUses(ColourUses& uses) override { uses.push_back(backOfWindow()); }
    Form& mainForm() override { return *this; }
    StatusBar& statusBar() override { return bar; }
    Timer& measureTimer() override { return timer; }
    Timer& emulateTimer() override { return timer; }
    Panel& recordingSwitch() override { return panel; }
    void redrawChart() override { ++redraws; }
    void klu4i() override {}
    void takeHints(std::function<void(const std::string&)>) override {}
    int chartPanelWidth() const override { return 688; }
    int chartPanelHeight() const override { return 311; }
    void N2Click() override { timer.setEnabled(true); }
    void N3Click() override { timer.setEnabled(false); }

    VirtualScheduler engine;
    Timer timer{engine, "Timer1", 10, false};
    StatusBar bar{"StatusBar1"};
    Panel panel{"Panel4"};
    int redraws = 0;
};

class SettingsWindowFixture : public ::testing::Test, public WindowHarness {
  protected:
    SettingsWindowFixture() {
        setDecimalSeparator(',');
        state.setDefaultColors();
        ctx.pushColours = [this](ColourUse::Source source, int channel) {
            pushColour(state, windows, source, channel);
        };
    }

    // Wires and creates every registered window, as start-up does.
    void createAll(const SettingsRecord* stored = nullptr) {
        for (Window* w : windows.list()) w->wire();
        for (Window* w : windows.list()) dispatcher.runEvent([&] { w->create(stored); });
    }
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }

    StandInMain main{windows};
};

}  // namespace zeadc::test
