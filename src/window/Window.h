#pragma once

// The one way a window plugs into the program. Every window implements Window; the
// start-up object (Project1) builds them from one list in start-up order and loops over
// them for the views, declarations, wiring, creation, settings and colours.
//
// The window API sits below every window folder and above core/: it knows the settings
// record, the link and the chart only by name.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "window/Commands.h"
#include "window/Declarations.h"

namespace zeadc {

class SerialPort;
class TimerEngine;
class Desktop;
class Clock;
class Speaker;
class Canvas;
class FontChooser;
class ShellView;
class ColourPicker;
class EventDispatcher;
struct MeasurementState;
class TickSteps;
class DeviceLink;
class StripChart;
class EventJournal;
struct PictureServices;
struct SettingsRecord;

// The front end's services.
struct Services {
    SerialPort& port;
    TimerEngine& timers;
    Desktop& desktop;
    Clock& clock;
    Speaker& speaker;
    Canvas& canvas;
    ShellView& shell;
    EventDispatcher& dispatcher;
    ColourPicker& colourPicker;
    FontChooser& fonts;
    PictureServices& pictures;
};

// Which shared colour a control shows (font or background). The colours window pushes
// a change through these declarations, so a window that declares its uses is recoloured
// without subscribing to anything.
struct ColourUse {
    enum class Source { Channel, Grid, Back };
    enum class Part { Font, Background };
    Source source = Source::Back;
    int channel = 0;             // 1..5 for Source::Channel
    Control* control = nullptr;  // null: the window itself
    Part part = Part::Background;
};
using ColourUses = std::vector<ColourUse>;

inline ColourUse channelFont(int channel, Control& c) {
    return {ColourUse::Source::Channel, channel, &c, ColourUse::Part::Font};
}
inline ColourUse gridFont(Control& c) {
    return {ColourUse::Source::Grid, 0, &c, ColourUse::Part::Font};
}
inline ColourUse backOf(Control& c) {
    return {ColourUse::Source::Back, 0, &c, ColourUse::Part::Background};
}
inline ColourUse backOfWindow() {
    return {ColourUse::Source::Back, 0, nullptr, ColourUse::Part::Background};
}

class Window;

// Every window by type, for the wiring step, in start-up order. Asking for a window that
// is not registered is a wiring error at start-up, never a silent skip.
class Windows {
  public:
    void add(Window& w) { list_.push_back(&w); }
    const std::vector<Window*>& list() const { return list_; }

    // The nth window of type T (0: the first), in start-up order.
    template <typename T>
    T& get(std::size_t nth = 0) const {
        for (Window* w : list_)
            if (auto* t = dynamic_cast<T*>(w); t && nth-- == 0) return *t;
        throw std::logic_error(std::string("window not registered: ") + typeid(T).name());
    }

  private:
    std::vector<Window*> list_;
};

// What a window may reach. Every member is there from the start; other windows are
// looked up by type in wire(), after all of them exist.
struct WindowContext {
    MeasurementState& state;
    const Services& services;
    Windows& windows;
    // The steps every window declared, by phase: the main window's ticks run them.
    const TickSteps& tick;
    // The commands every window declared, placed in the menus, the tool bar and the tray.
    const CommandSet& commands;
    DeviceLink& link;
    StripChart& chart;
    // What happened while the bench ran: windows note the events they cause.
    EventJournal& journal;
    // Shows an error in the application's box without ending the handler that met it.
    std::function<void(const std::string&)> report;
    // Writes the settings file from every window's fields: the readings window's sohr.
    std::function<void()> sohr;
    // Applies one shared colour of MeasurementState, just changed, to every control that
    // the windows declare in colourUses() for it (window/ColourPush.h); channel is 1..5
    // for a channel colour and ignored otherwise.
    std::function<void(ColourUse::Source source, int channel)> pushColours;
    // Writes the side file of that name, declared in declare(), from its save; a failed
    // write is reported, and the handler goes on.
    std::function<void(std::string_view name)> saveSideFile;
};

class Window {
  public:
    // Registers the window in start-up order, as Project1's list builds it.
    explicit Window(Windows& registry) { registry.add(*this); }
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual Form& form() = 0;
    const Form& form() const { return const_cast<Window*>(this)->form(); }

    // Its commands, its steps in the ticks' phases and its side files; run once after
    // every window exists, before wiring. Only declares: it runs no handler.
    virtual void declare(Declarations&) {}
    // Looks up the other windows it works with; runs once after every window exists and
    // declared, in start-up order, before any creation handler.
    virtual void wire() {}
    // The creation handler (FormCreate): placement, colours and the stored settings.
    // stored is the settings file as read once at start-up, null when there is none.
    // The default loads the stored fields; a window whose creation loads them at a
    // particular point overrides it and calls load itself.
    virtual void create(const SettingsRecord* stored) {
        if (stored) load(*stored);
    }
    // Takes this window's own fields from the settings record (zagr).
    virtual void load(const SettingsRecord&) {}
    // Writes this window's own fields into the record, and no others.
    virtual void save(SettingsRecord&) const {}
    // Every control that shows one of the shared colours. Pure: a window must say.
    virtual void colourUses(ColourUses& uses) = 0;
};

// A window that is one form with its controls: the form is the window itself.
class FormWindow : public Form, public Window {
  public:
    FormWindow(Windows& registry, std::string name, std::string caption)
        : Form(std::move(name), std::move(caption)), Window(registry) {}
    Form& form() override { return *this; }
};

// Another window or part, looked up once in wire(), before any handler runs: from then on
// it is there, so a handler uses it without asking. Used before wiring, it throws.
template <typename T>
class Link {
  public:
    Link& operator=(T& target) {
        target_ = &target;
        return *this;
    }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }

  private:
    T& get() const {
        if (!target_)
            throw std::logic_error(std::string("link used before wiring: ") + typeid(T).name());
        return *target_;
    }
    T* target_ = nullptr;
};

}  // namespace zeadc
