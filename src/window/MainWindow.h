#pragma once

// What other windows may use of the main window, looked up in their wire() as
// windows.get<MainWindow>(): the main window itself lives above every window folder.

#include <functional>
#include <string>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/Timer.h"

namespace zeadc {

// The main window's caption, which the application's boxes and the tray carry too.
inline constexpr const char* kMainCaption = "ЗЕ-VED1 зелонский АЦП";

class MainWindow {
  public:
    virtual ~MainWindow() = default;
    virtual Form& mainForm() = 0;
    // Panels 0..8: hint, link state, outputs 1..6, date line.
    virtual StatusBar& statusBar() = 0;
    // The measurement tick's timer (Timer1) and the emulation timer (Timer2).
    virtual Timer& measureTimer() = 0;
    virtual Timer& emulateTimer() = 0;
    // The detail-recording switch (Panel4): lowered while recording is on.
    virtual Panel& recordingSwitch() = 0;
    // Clicks the hidden "Перерисовка" button: clears and redraws the chart.
    virtual void redrawChart() = 0;
    // Sends the six output commands (klu4i).
    virtual void klu4i() = 0;
    // The chart panel's size as the window shows it now (the chart snapshot).
    virtual int chartPanelWidth() const = 0;
    virtual int chartPanelHeight() const = 0;
    // From now on the application's hints go to the receiver instead of the main window's
    // status bar, for the rest of the run.
    virtual void takeHints(std::function<void(const std::string&)> receiver) = 0;
    // Start and Stop of the measurement.
    virtual void N2Click() = 0;
    virtual void N3Click() = 0;
};

}  // namespace zeadc
