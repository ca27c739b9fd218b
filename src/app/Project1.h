#pragma once

// The program's start-up: builds every window from one list (Project1.cpp), collects and
// checks what they declare, wires them together, and runs the creation handlers in their
// fixed order. Nothing here names a window: tests and the front end find them by type.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/MeasurementState.h"
#include "core/StripChart.h"
#include "core/TickSteps.h"
#include "device/DeviceLink.h"
#include "journal/EventJournal.h"
#include "settings/SettingsRecord.h"
#include "window/Commands.h"
#include "window/Declarations.h"
#include "window/Window.h"

namespace zeadc {

class AlarmMonitor;
class LinkAlarm;
class MainWindow;

class Project1 {
  public:
    explicit Project1(const Services& services);
    ~Project1();
    Project1(const Project1&) = delete;
    Project1& operator=(const Project1&) = delete;

    // Reads the settings file once and runs the creation handlers in start-up order, each
    // window's side files loaded right after its own; the timers fire only afterwards.
    void create();

    // The settings writer behind the readings window's sohr (its "ОК" and close box) and
    // the exit command: the record as read, with every window's own fields as they are now.
    void sohr();
    SettingsRecord collectSettings() const;

    // The windows, in start-up order.
    const std::vector<Window*>& windows() const { return windows_.list(); }
    std::vector<Form*> forms() const;
    // The nth window of type T (0: the first) in start-up order.
    template <typename T>
    T& window(std::size_t nth = 0) const {
        return windows_.get<T>(nth);
    }
    // Every command the windows declared, placed in the menus, the tool bar and the tray.
    const CommandSet& commands() const { return commands_; }
    // The handler of a command; throws naming one that no window declared.
    const std::function<void()>& command(std::string_view name) const {
        return commands_.handler(name);
    }
    const Declarations& declarations() const { return declared_; }

    MeasurementState state;
    DeviceLink link;
    StripChart chart;
    EventJournal journal;

  private:
    void buildWindows();
    template <typename T, typename... Args>
    void build(Args&&... args);
    void declare();
    void wire();
    void wireSerialEvents();

    Services services_;
    TickSteps tick_;
    Windows windows_;
    Declarations declared_;
    CommandSet commands_;
    WindowContext ctx_;
    // Destroyed last to first, so that no window outlives one it watches.
    std::vector<std::unique_ptr<Window>> owned_;
    MainWindow* main_ = nullptr;
    std::unique_ptr<AlarmMonitor> alarms_;
    std::unique_ptr<LinkAlarm> linkAlarm_;

    // The settings file as read at start-up; nothing when there was none or it could not
    // be read. Fields no window writes are written back as read from here.
    std::optional<SettingsRecord> stored_;
    // The settings file existed at start-up but could not be read: it holds the operator's
    // settings, not ours, and is written over only when the operator says so.
    bool settingsUnreadable_ = false;
};

}  // namespace zeadc
