#include "app/Project1.h"

#include <stdexcept>

#include "platform/Dispatcher.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "window/ColourPush.h"

namespace zeadc {

namespace {

ExtremeIndicators extremeIndicatorsOf(TForm1& main) {
    return {&main.ExtremeLabel[0], &main.ExtremeLabel[1], &main.ExtremeLabel[2],
            &main.ExtremeLabel[3], &main.ExtremeLabel[4]};
}

}  // namespace

Project1::Project1(const Services& services)
    : services_(services),
      link(state, services.port, services.timers, [this] { return Form1.Timer1.enabled(); }),
      chart(state, services.canvas, services.clock, services.desktop),
      journal(services.clock),
      ctx_{state,
           services_,
           windows_,
           tick_,
           alarmTick_,
           detail_,
           link,
           chart,
           journal,
           [this](const std::string& text) {
               services_.dispatcher.boxes().show(BoxKind::Error, text);
           },
           [this] { sohr(); },
           [this](ColourUse::Source source, int channel) {
               pushColour(state, windows_, source, channel);
           }},
      alarms(state, Form8, extremeIndicatorsOf(Form1), services.speaker, journal),
      linkAlarm(
          Form8, link, services.port, services.speaker, journal,
          {[this] { return Form1.Timer1.enabled(); }, [this] { return Form2.reconnecting(); }}) {
    wire();
}

void Project1::wire() {
    for (Window* w : windows_.list()) w->wire();
    alarmTick_.bandCheck = [this] {
        alarms.check();
        linkAlarm.check();
    };
    if (const auto missing = missingSteps(tick_, alarmTick_, detail_); !missing.empty())
        throw std::logic_error("tick step not wired: " + missing.front());
    for (Window* w : windows_.list()) w->offerCommands(commands_);
    commands_.checkEveryCommandOffered(kCommandsNotBuiltYet);
    wireSerialEvents();
}

void Project1::wireSerialEvents() {
    SerialPort& port = services_.port;
    EventDispatcher& d = services_.dispatcher;
    port.onRxChar = [this, &d](int count) { d.runEvent([&] { link.SerialPort1RxChar(count); }); };
    port.onCtsChange = [this, &d](bool on) { d.runEvent([&] { link.SerialPort1CTSChange(on); }); };
    port.onDsrChange = [this, &d](bool on) { d.runEvent([&] { link.SerialPort1DSRChange(on); }); };
    port.onRlsdChange = [this, &d](bool on) {
        d.runEvent([&] { link.SerialPort1RLSDChange(on); });
    };
    port.onLineError = [this, &d](const std::string& message) {
        d.runEvent([&] { Form2.portLost(message); });
    };
}

void Project1::create() {
    EventDispatcher& d = services_.dispatcher;
    d.runEvent([this] { journal.start(); });
    // Read once for every window. One that cannot be read is reported, and every window
    // is still created, with its defaults.
    d.runEvent([this] {
        SettingsRecord r;
        try {
            if (readSettingsFile(kSettingsFileName, r)) stored_ = r;
        } catch (const FileError& e) {
            settingsUnreadable_ = true;
            throw FileError(std::string("Файл настроек не удалось прочитать; программа начинает "
                                        "с настройками по умолчанию, а файл без вашего согласия "
                                        "не перезапишет.\n\n") +
                            e.what());
        }
    });
    const SettingsRecord* stored = stored_ ? &*stored_ : nullptr;
    for (Window* w : windows_.list()) d.runEvent([w, stored] { w->create(stored); });
    Form1.show();
}

SettingsRecord Project1::collectSettings() const {
    // Every window writes its own fields; the record as read only fills what none writes.
    SettingsRecord r = stored_ ? *stored_ : defaultSettingsRecord();
    for (const Window* w : windows_.list()) w->save(r);
    return r;
}

void Project1::sohr() {
    // A file that could not be read at start-up holds the operator's settings, not ours:
    // it is written over only when the operator says so.
    if (settingsUnreadable_ && fileExists(kSettingsFileName)) {
        const Answer answer = services_.dispatcher.boxes().ask(
            "Файл настроек \"" + absolutePath(kSettingsFileName) +
            "\" не удалось прочитать при запуске, и программа работает не с его настройками.\n\n"
            "Записать поверх него нынешние настройки?\n"
            "«Нет» — оставить файл как есть, «Отмена» — ничего не делать.");
        if (answer == Answer::No) return;
        if (answer != Answer::Yes) throw Cancelled();
    }
    try {
        writeSettingsFile(kSettingsFileName, collectSettings());
    } catch (const FileError& e) {
        journal.noteFailure(events::settingsWriteFailed(journal.now(), e.what()));
        throw;
    }
    settingsUnreadable_ = false;
}

std::vector<Form*> Project1::forms() const {
    std::vector<Form*> forms;
    for (Window* w : windows_.list()) forms.push_back(&w->form());
    return forms;
}

}  // namespace zeadc
