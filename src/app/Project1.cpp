#include "app/Project1.h"

#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace zeadc {

Project1::Project1(const Services& services)
    : Form1(state, services.port, services.timers, services.desktop, services.clock),
      Form2(services.port, [this] { link.allOff(); }),
      Form8(state, services.speaker),
      link(
          state, services.port, services.timers, [this] { return Form1.Timer1.enabled(); },
          [this](const std::string& text) { Form2.setLinkStatus(text); }),
      chart(state, services.canvas, services.clock, services.desktop),
      alarms(state, Form8,
             {&Form1.ExtremeLabel[0], &Form1.ExtremeLabel[1], &Form1.ExtremeLabel[2],
              &Form1.ExtremeLabel[3], &Form1.ExtremeLabel[4]},
             services.speaker),
      services_(services),
      carried_(defaultSettingsRecord()) {
    TForm1::Links links;
    links.link = &link;
    links.comPort = &Form2;
    links.chart = &chart;
    links.alarmWindow = &Form8;
    links.alarms = &alarms;
    links.shell = &services.shell;
    links.sohr = [this] { sohr(); };
    links.report = [this](const std::string& text) {
        services_.dispatcher.boxes().show(BoxKind::Error, text);
    };
    Form1.attach(links);
    Form1.Image1.setCanvas(&services.canvas);
    wireSerialEvents();
}

void Project1::wireSerialEvents() {
    SerialPort& port = services_.port;
    EventDispatcher& d = services_.dispatcher;
    port.onRxChar = [this, &d](int count) { d.runEvent([&] { Form1.SerialPort1RxChar(count); }); };
    port.onCtsChange = [this, &d](bool on) { d.runEvent([&] { Form1.SerialPort1CTSChange(on); }); };
    port.onDsrChange = [this, &d](bool on) { d.runEvent([&] { Form1.SerialPort1DSRChange(on); }); };
    port.onRlsdChange = [this, &d](bool on) {
        d.runEvent([&] { Form1.SerialPort1RLSDChange(on); });
    };
    port.onLineError = [this, &d](const std::string& message) {
        d.runEvent([&] {
            // The device is gone and the port already closed: stop measuring, let the
            // operator open a port again, and say why once.
            Form1.N3Click();
            Form2.setLinkStatus(kStatusNoLink);
            Form2.Button1.setCaption("Опрос портов");
            Form2.Button2.setEnabled(true);
            Form2.Button3.setEnabled(false);
            throw SerialError(message);
        });
    };
}

void Project1::create() {
    // Each window is created even when an earlier one met an error (an unreadable settings
    // file): the error is shown and start-up goes on.
    EventDispatcher& d = services_.dispatcher;
    d.runEvent([this] {
        // The file as it stands now, for the fields whose windows are not built yet.
        SettingsRecord loaded;
        try {
            if (readSettingsFile(kSettingsFileName, loaded)) carried_ = loaded;
        } catch (const FileError& e) {
            settingsUnreadable_ = true;
            throw FileError(std::string("Файл настроек не удалось прочитать; программа начинает "
                                        "с настройками по умолчанию, а файл без вашего согласия "
                                        "не перезапишет.\n\n") +
                            e.what());
        }
    });
    // The formula editor sets this when it is created; until it exists nothing blocks Start.
    state.FormulasChecked = 1;

    d.runEvent([this] { Form1.FormCreate(); });
    d.runEvent([this] { Form2.FormCreate(services_.desktop, state.BackColor); });
    d.runEvent([this] { Form8.FormCreate(services_.desktop, kSettingsFileName); });
    Form1.show();
}

SettingsRecord Project1::collectSettings() const {
    SettingsRecord r = carried_;
    r.PlotStep = strToIntDef(state.PlotStepEdit.text(), 1);
    r.PollInterval = strToIntDef(state.PollIntervalEdit.text(), 10);
    r.GridLineCount = strToIntDef(state.GridLinesEdit.text(), 10);
    r.FullScaleVolts = strToIntDef(state.FullScaleEdit.text(), 10);
    for (std::size_t k = 0; k < kChannels; ++k)
        r.ChannelColor[k] = static_cast<std::int32_t>(state.ChannelColor[k]);
    r.GridColor = static_cast<std::int32_t>(state.GridColor);
    r.BackColor = static_cast<std::int32_t>(state.BackColor);
    // The offsets window's up-downs hold 16-bit positions.
    for (std::size_t k = 0; k < kChannels; ++k)
        r.OffsetStep[k] = static_cast<std::int16_t>(state.OffsetStep[k]);
    r.RecordingOn = Form1.RecordingOn() ? 1 : 0;
    Form8.fillRecord(r);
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
    writeSettingsFile(kSettingsFileName, collectSettings());
    settingsUnreadable_ = false;
}

std::vector<Form*> Project1::forms() {
    return {&Form1, &Form2, &Form8};
}

}  // namespace zeadc
