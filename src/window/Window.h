#pragma once

// The one way a window plugs into the program. Every window implements Window; the
// start-up object (Project1) keeps them in one list in start-up order and loops over
// it for the views, creation, settings, commands and colours.
//
// The window API sits below every window folder and above core/: it knows the settings
// record, the link and the chart only by name.

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Controls.h"
#include "platform/Form.h"
#include "window/Commands.h"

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
struct TickSteps;
struct AlarmTickSteps;
struct DetailSteps;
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

// The handlers the windows offer for the commands of the command table. Each command
// has exactly one handler: one offered twice, or by no window, stops start-up by its name.
class CommandHandlers {
  public:
    void offer(Command c, std::function<void()> handler);
    // Throws naming the first command no window offered, unless it is one of those whose
    // window is not part of the program yet.
    void checkEveryCommandOffered(std::span<const Command> notBuiltYet) const;
    // Empty only for a command whose window is not part of the program yet.
    const std::function<void()>& handler(Command c) const { return handlers_.at(index(c)); }

  private:
    static std::size_t index(Command c) { return static_cast<std::size_t>(c); }
    std::vector<std::function<void()>> handlers_ =
        std::vector<std::function<void()>>(static_cast<std::size_t>(Command::Count));
};

class Window;

// Every window by type, for the wiring step, in start-up order. Asking for a window that
// is not registered is a wiring error at start-up, never a silent skip.
class Windows {
  public:
    void add(Window& w) { list_.push_back(&w); }
    const std::vector<Window*>& list() const { return list_; }

    template <typename T>
    T& get() const {
        for (Window* w : list_)
            if (auto* t = dynamic_cast<T*>(w)) return *t;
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
    // Named steps of the measurement tick, the alarm tick and the detail log. Every step
    // must be filled by the end of wiring; one left empty stops start-up.
    TickSteps& tick;
    AlarmTickSteps& alarmTick;
    DetailSteps& detail;
    DeviceLink& link;
    StripChart& chart;
    // What happened while the bench ran: windows note the events they cause.
    EventJournal& journal;
    // Shows an error in the application's box without ending the handler that met it.
    std::function<void(const std::string&)> report;
    // Writes the settings file from every window's fields: the readings window's sohr.
    std::function<void()> sohr;
    // Applies one shared colour of MeasurementState, just changed, to every control that
    // the windows declare in colourUses() for it (app/ColourPush.h); channel is 1..5 for
    // a channel colour and ignored otherwise.
    std::function<void(ColourUse::Source source, int channel)> pushColours;
};

class Window {
  public:
    // Registers the window in start-up order: declaring it in Project1 is the one line
    // that plugs it in.
    explicit Window(Windows& registry) { registry.add(*this); }
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    virtual Form& form() = 0;
    const Form& form() const { return const_cast<Window*>(this)->form(); }

    // Looks up the other windows it works with and fills its tick steps; runs once after
    // every window exists, in start-up order, before any creation handler.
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
    // The commands of the command table this window carries out.
    virtual void offerCommands(CommandHandlers&) {}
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
