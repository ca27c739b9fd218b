#pragma once

// The program's start-up: creates every window and subsystem once, wires them
// together in this one place, and runs the creation handlers in their fixed order.

#include <memory>
#include <vector>

#include "alarms/AlarmMonitor.h"
#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "core/MeasurementState.h"
#include "core/StripChart.h"
#include "device/DeviceLink.h"
#include "device/Unit2.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Dispatcher.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "platform/Timer.h"
#include "settings/SettingsRecord.h"

namespace zeadc {

struct Services {
    SerialPort& port;
    TimerEngine& timers;
    Desktop& desktop;
    Clock& clock;
    Speaker& speaker;
    Canvas& canvas;
    ShellView& shell;
    EventDispatcher& dispatcher;
};

class Project1 {
  public:
    explicit Project1(const Services& services);
    Project1(const Project1&) = delete;
    Project1& operator=(const Project1&) = delete;

    // Runs the creation handlers in start-up order; the timers fire only afterwards.
    void create();

    // The settings writer: every field from the control or variable that holds it now.
    void sohr();
    SettingsRecord collectSettings() const;

    // The windows, in creation order.
    std::vector<Form*> forms();

    MeasurementState state;
    TForm1 Form1;
    TForm2 Form2;
    TForm8 Form8;
    DeviceLink link;
    StripChart chart;
    AlarmMonitor alarms;

  private:
    void wireSerialEvents();

    Services services_;
    // Fields of windows that are not part of the program yet, as the file had them, so
    // that saving never loses them.
    SettingsRecord carried_;
    // The settings file existed at start-up but could not be read.
    bool settingsUnreadable_ = false;
};

}  // namespace zeadc
