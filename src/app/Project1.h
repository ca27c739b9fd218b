#pragma once

// The program's start-up: creates every window and subsystem once, wires them together
// in this one place, and runs the creation handlers in their fixed order.
//
// A window plugs in by one line below: its member, declared in start-up order.

#include <array>
#include <optional>
#include <vector>

#include "alarms/AlarmMonitor.h"
#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "app/Unit9.h"
#include "core/MeasurementState.h"
#include "core/StripChart.h"
#include "core/TickSteps.h"
#include "detail_log/UnitDet.h"
#include "device/DeviceLink.h"
#include "device/Unit2.h"
#include "formula/UnitFX.h"
#include "outputs/Unit10.h"
#include "pictures/Unit4.h"
#include "publish/UnitMqtt.h"
#include "settings/SettingsRecord.h"
#include "settings/Unit11.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"
#include "settings/Unit6.h"
#include "settings/Unit7.h"
#include "window/Window.h"

namespace zeadc {

// Commands whose windows are not part of the program yet: shown, but disabled. Every
// window is built now; a command added to the table before its window goes here, or
// start-up stops naming it.
inline constexpr std::array<Command, 0> kCommandsNotBuiltYet{};

class Project1 {
  public:
    explicit Project1(const Services& services);
    Project1(const Project1&) = delete;
    Project1& operator=(const Project1&) = delete;

    // Reads the settings file once and runs the creation handlers in start-up order; the
    // timers fire only afterwards.
    void create();

    // The settings writer behind the readings window's sohr (its "ОК" and close box) and
    // the exit command: the record as read, with every window's own fields as they are now.
    void sohr();
    SettingsRecord collectSettings() const;

    // The windows, in start-up order.
    const std::vector<Window*>& windows() const { return windows_.list(); }
    std::vector<Form*> forms() const;
    // The handler of a command; empty while its window is not part of the program.
    const std::function<void()>& command(Command c) const { return commands_.handler(c); }

  private:
    Services services_;

  public:
    MeasurementState state;

  private:
    TickSteps tick_;
    AlarmTickSteps alarmTick_;
    DetailSteps detail_;
    Windows windows_;
    CommandHandlers commands_;

  public:
    DeviceLink link;
    StripChart chart;

  private:
    WindowContext ctx_;

  public:
    // The windows, one line each, in start-up order.
    TForm1 Form1{ctx_, commands_};
    TForm2 Form2{ctx_};
    TForm3 Form3{ctx_};
    TForm4 Form4{ctx_};
    TForm5 Form5{ctx_};
    TForm6 Form6{ctx_};
    TForm7 Form7{ctx_};
    TForm8 Form8{ctx_};
    TForm9 Form9{ctx_};
    TForm11 Form11{ctx_, 1};
    TForm11 Form12{ctx_, 2};
    TForm11 Form13{ctx_, 3};
    TForm11 Form14{ctx_, 4};
    TForm11 Form15{ctx_, 5};
    TForm10 Form10{ctx_};
    TFormFX FormFX{ctx_};
    TFormDet FormDet{ctx_};
    TFormMqtt FormMqtt{ctx_};

    AlarmMonitor alarms;

  private:
    void wire();
    void wireSerialEvents();

    // The settings file as read at start-up; nothing when there was none or it could not
    // be read. Fields of windows not built yet are written back as read from here.
    std::optional<SettingsRecord> stored_;
    // The settings file existed at start-up but could not be read: it holds the operator's
    // settings, not ours, and is written over only when the operator says so.
    bool settingsUnreadable_ = false;
};

}  // namespace zeadc
