/*
 * Builds the windows, joins them to the serial port, the alarms and the journal, and keeps the
 * settings record they share. The constructor builds the windows, then the alarm objects that
 * refer to them, then collects what the windows declare, and wires last, because wiring already
 * uses the assembled commands. create() must follow as a separate call: it reads the settings and
 * hands them to the windows in start-up order. Saving goes the other way, with sohr() gathering
 * the windows' fields into one record.
 */
#include "app/Project1.h"

#include <stdexcept>

#include "alarms/AlarmMonitor.h"
#include "alarms/LinkAlarm.h"
#include "alarms/Unit8.h"
#include "app/Unit1.h"
#include "app/Unit9.h"
#include "detail_log/UnitDet.h"
#include "device/Unit2.h"
#include "formula/UnitFX.h"
#include "history/UnitHistory.h"
#include "journal_window/UnitJournal.h"
#include "outputs/Unit10.h"
#include "pictures/Unit4.h"
#include "platform/Dispatcher.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "publish/UnitMqtt.h"
#include "settings/Unit11.h"
#include "settings/Unit3.h"
#include "settings/Unit5.h"
#include "settings/Unit6.h"
#include "settings/Unit7.h"
#include "window/ColourPush.h"

namespace zeadc {

namespace {

// The pointers lead into the main window's own labels, so they hold only while that window lives.
ExtremeIndicators extremeIndicatorsOf(TForm1& main) {
    return {&main.ExtremeLabel[0], &main.ExtremeLabel[1], &main.ExtremeLabel[2],
            &main.ExtremeLabel[3], &main.ExtremeLabel[4]};
}

}  // namespace

// The windows, one line each, in start-up order.
void Project1::buildWindows() {
    build<TForm1>();
    build<TForm2>();
    build<TForm3>();
    build<TForm4>();
    build<TForm5>();
    build<TForm6>();
    build<TForm7>();
    build<TForm8>();
    build<TForm9>();
    // Channels count from 1 but window<TForm11>(nth) counts from 0, so channel 3 is nth 2.
    for (int channel = 1; channel <= kChannels; ++channel) build<TForm11>(channel);
    build<TForm10>();
    build<TFormFX>();
    build<TFormDet>();
    build<TFormHistory>();
    build<TFormJournal>();
    build<TFormMqtt>();
}

template <typename T, typename... Args>
void Project1::build(Args&&... args) {
    owned_.push_back(std::make_unique<T>(ctx_, std::forward<Args>(args)...));
}

// main_ is still null while the members are built, so nothing may ask the link whether measuring
// is on until the body has set it. The windows receive ctx_ while the command set is still empty;
// their constructors must leave commands, and windows built later, to wire().
Project1::Project1(const Services& services)
    : link(state, services.port, services.timers,
           [this] { return main_->measureTimer().enabled(); }),
      chart(state, services.canvas, services.clock, services.desktop),
      journal(services.clock),
      services_(services),
      ctx_{state,
           services_,
           windows_,
           tick_,
           commands_,
           link,
           chart,
           journal,
           [this](const std::string& text) {
               services_.dispatcher.boxes().show(BoxKind::Error, text);
           },
           [this] { sohr(); },
           [this](ColourUse::Source source, int channel) {
               pushColour(state, windows_, source, channel);
           },
           [this](std::string_view name) { declared_.saveSideFile(name, ctx_.report); }} {
    buildWindows();
    main_ = &windows_.get<MainWindow>();
    alarms_ = std::make_unique<AlarmMonitor>(state, windows_.get<TForm8>(),
                                             extremeIndicatorsOf(windows_.get<TForm1>()),
                                             services.speaker, journal);
    linkAlarm_ = std::make_unique<LinkAlarm>(
        windows_.get<TForm8>(), link, services.port, services.speaker, journal,
        LinkAlarm::Sources{[this] { return main_->measureTimer().enabled(); },
                           [this] { return windows_.get<TForm2>().reconnecting(); },
                           [this] { return main_->emulateTimer().enabled(); }});
    declare();
    wire();
}

Project1::~Project1() {
    // The alarm objects refer to windows, so they go first. The windows are then popped from the
    // back one by one, since std::vector promises no order of destruction for its elements.
    linkAlarm_.reset();
    alarms_.reset();
    while (!owned_.empty()) owned_.pop_back();
}

void Project1::declare() {
    tick_.add(TickPhase::Bands, [this] {
        alarms_->check();
        linkAlarm_->check();
    });
    declared_ = Declarations::of(windows_.list());
    commands_ = declared_.assemble(tick_, commandLayout());
}

void Project1::wire() {
    for (Window* w : windows_.list()) w->wire();
    wireSerialEvents();
}

void Project1::wireSerialEvents() {
    SerialPort& port = services_.port;
    EventDispatcher& d = services_.dispatcher;
    // The inner lambda refers to the handler's own argument, so runEvent has to finish it before
    // returning; it could not be queued for later.
    port.onRxChar = [this, &d](int count) { d.runEvent([&] { link.SerialPort1RxChar(count); }); };
    port.onCtsChange = [this, &d](bool on) { d.runEvent([&] { link.SerialPort1CTSChange(on); }); };
    port.onDsrChange = [this, &d](bool on) { d.runEvent([&] { link.SerialPort1DSRChange(on); }); };
    port.onRlsdChange = [this, &d](bool on) {
        d.runEvent([&] { link.SerialPort1RLSDChange(on); });
    };
    port.onLineError = [&comPort = windows_.get<TForm2>(), &d](const std::string& message) {
        d.runEvent([&] { comPort.portLost(message); });
    };
}

void Project1::create() {
    EventDispatcher& d = services_.dispatcher;
    d.runEvent([this] { journal.start(); });
    // Read once for every window. One that cannot be read is reported, and every window
    // is still created, with its defaults.
    d.runEvent([this] {
        // r reaches stored_ only when the read returns true. On false the windows start with
        // defaults and settingsUnreadable_ stays false, so a later save asks nothing.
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
    for (Window* w : windows_.list())
        d.runEvent([this, w, stored] {
            // Both calls share one event: if create() throws, this window's side files are not
            // loaded, and the loop goes on with the next window.
            w->create(stored);
            declared_.loadSideFiles(*w);
        });
    main_->mainForm().show();
}

SettingsRecord Project1::collectSettings() const {
    // Every window writes its own fields; the record as read only fills what none writes.
    SettingsRecord r = stored_ ? *stored_ : defaultSettingsRecord();
    // Runs in start-up order, so if two windows wrote the same field, the later one would win.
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
        // No returns normally, so an exit under way goes on and the file is left alone. An answer
        // other than Yes or No throws Cancelled, which stops N11Click before it closes the port.
        if (answer == Answer::No) return;
        if (answer != Answer::Yes) throw Cancelled();
    }
    try {
        writeSettingsFile(kSettingsFileName, collectSettings());
    } catch (const FileError& e) {
        // Journalled and then passed on, so that the exit command stops instead of quitting with
        // unsaved settings.
        journal.noteFailure(events::settingsWriteFailed(journal.now(), e.what()));
        throw;
    }
    // Reached only after a successful write; after a failed one the question is asked again next
    // time.
    settingsUnreadable_ = false;
}

std::vector<Form*> Project1::forms() const {
    std::vector<Form*> forms;
    for (Window* w : windows_.list()) forms.push_back(&w->form());
    return forms;
}

}  // namespace zeadc
