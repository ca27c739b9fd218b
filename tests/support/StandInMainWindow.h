#pragma once

// A stand-in for the main window, for windows tested without the whole program: its two
// measurement timers, status bar, recording switch and the application's hint event.

#include <functional>
#include <string>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "window/MainWindow.h"
#include "window/Window.h"

namespace zeadc::test {

// What the windows tested alone use of the main window.
class StandInMainWindow final : public Form, public Window, public MainWindow {
  public:
    explicit StandInMainWindow(WindowContext& ctx)
        : Form("Form1", "main"),
          Window(ctx.windows),
          Timer1(ctx.services.timers, "Timer1", 50, false),
          Timer2(ctx.services.timers, "Timer2", 50, false) {
        StatusBar1.setPanelWidths({200, 200, 50, 50, 50, 50, 50, 50, 50});
        // The recording switch toggles as the main window's does.
        Panel4.onClick = [this] {
            Panel4.setBevelOuter(Panel4.bevelOuter() == Bevel::Lowered ? Bevel::Raised
                                                                       : Bevel::Lowered);
        };
    }
    Form& form() override { return *this; }
    // The window background, as the main window's own.
    void colourUses(ColourUses& uses) override { uses.push_back(backOfWindow()); }
    Form& mainForm() override { return *this; }
    StatusBar& statusBar() override { return StatusBar1; }
    Timer& measureTimer() override { return Timer1; }
    Timer& emulateTimer() override { return Timer2; }
    Panel& recordingSwitch() override { return Panel4; }
    void redrawChart() override { ++redraws; }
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
    int redraws = 0;
};

}  // namespace zeadc::test
