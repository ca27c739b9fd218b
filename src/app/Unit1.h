#pragma once

// The main window: tool bar, field panel, chart panel, status bar, the three timers,
// and the handlers under the names the rest of the program knows them by. The work
// is done by the subsystem objects the start-up wiring attaches.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/MeasurementState.h"
#include "core/MeasurementTick.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "platform/Timer.h"

namespace zeadc {

class DeviceLink;
class StripChart;
class TForm2;
class TForm8;
class AlarmMonitor;

inline constexpr const char* kMainCaption = "ЗЕ-VED1 зелонский АЦП";
inline constexpr const char* kHelpFile = "ZEadc.html";

// What the main window needs of the front end beyond its form model.
class ShellView {
  public:
    virtual ~ShellView() = default;
    // The tray icon: add with the caption as tip, or remove. False when the desktop has no tray.
    virtual bool showTrayIcon(bool on) = 0;
    virtual void popupTrayMenu(int x, int y) = 0;
    virtual void bringToFront() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // Opens the help page; throws AppError when it cannot.
    virtual void openHelp(const std::string& path) = 0;
    // Ends the program (the main window closes).
    virtual void quit() = 0;
    // Cursor position on the screen.
    virtual std::pair<int, int> cursorPos() const = 0;
};

std::string dateLine(const DateTime& today);

class TForm1 : public Form {
  public:
    TForm1(MeasurementState& state, SerialPort& port, TimerEngine& engine, const Desktop& desktop,
           const Clock& clock);

    // Subsystems, attached once by the start-up wiring before FormCreate.
    struct Links {
        DeviceLink* link = nullptr;
        TForm2* comPort = nullptr;
        StripChart* chart = nullptr;
        TForm8* alarmWindow = nullptr;
        AlarmMonitor* alarms = nullptr;
        ShellView* shell = nullptr;
        // Writes the settings file (the readings window's sohr).
        std::function<void()> sohr;
        // Steps of the alarm tick owned by windows built later: output decision and detail rate.
        std::function<void()> proverka;
        std::function<void()> skorost;
        // Closing the detail block (checked and unchecked variants).
        std::function<void()> closeDetailBlock;
        std::function<void()> closeDetailBlockUnchecked;
        // Shows an error without ending the handler that met it.
        std::function<void(const std::string&)> report;
        // Showing other windows by handler name ("N13Click", ...).
        std::map<std::string, std::function<void()>> showWindow;
    };
    void attach(const Links& links);

    // Creation and settings.
    void FormCreate();
    void zagr(const std::string& settingsPath);

    // The hidden buttons' handlers.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // Serial events.
    void SerialPort1RxChar(int count);
    void SerialPort1CTSChange(bool on);
    void SerialPort1DSRChange(bool on);
    void SerialPort1RLSDChange(bool on);
    void klu4i();

    // Commands.
    void N2Click();   // Старт
    void N3Click();   // Стоп
    void N23Click();  // Эмуляция
    void N11Click();  // Выход
    void COM1Click();
    void N36Click();
    void N7Click();   // to the tray
    void razvern();   // back from the tray
    void N17Click();  // help
    // The handler of a command by name; empty when its window is not part of the program yet.
    std::function<void()> command(std::string_view handler);

    // Tray and hints.
    void Ic(int type);
    void TrayCallback(int mouseMessage);
    void ApplicationEvents1Hint(const std::string& hint);
    // Status-bar panel 1: "Состояние: " + LinkStatus.
    void showLinkStatus();
    bool inTray() const { return inTray_; }

    void Panel4Click();
    void Panel5MouseDown();
    void Panel5MouseUp();

    bool RecordingOn() const { return Panel4.bevelOuter() == Bevel::Lowered; }
    // The chart panel's size, which the view reports as the window is resized.
    void setChartPanelSize(int w, int h) { chartW_ = w, chartH_ = h; }
    int chartPanelWidth() const { return chartW_; }
    int chartPanelHeight() const { return chartH_; }

    MeasurementState& state() { return st_; }
    MeasurementTick& tick() { return tick_; }

    // Controls.
    Panel Panel1{"Panel1"};  // tool bar
    std::vector<std::unique_ptr<Button>> ToolButtons;
    StatusBar StatusBar1{"StatusBar1"};
    Panel Panel2{"Panel2"};  // field panel
    Panel Panel3{"Panel3"};  // chart panel
    Image Image1{"Image1"};
    Label Label6{"Label6"};  // time ruler strip
    std::array<Label, kChannels> ExtremeLabel{Label{"Label1"}, Label{"Label2"}, Label{"Label3"},
                                              Label{"Label4"}, Label{"Label5"}};
    std::array<Button, kChannels> IndicatorToggle{
        Button{"SpeedButton1", {}, ControlKind::SpeedButton},
        Button{"SpeedButton2", {}, ControlKind::SpeedButton},
        Button{"SpeedButton3", {}, ControlKind::SpeedButton},
        Button{"SpeedButton4", {}, ControlKind::SpeedButton},
        Button{"SpeedButton5", {}, ControlKind::SpeedButton}};
    Label Label7{"Label7", "Шаг по Х, пикс."};
    Label Label8{"Label8", "Скорость, мкс."};
    Label Label9{"Label9", "Кол-во линий"};
    Label Label10{"Label10", "Напряжение, max"};
    Label Label11{"Label11", "Детализация"};
    Label Label12{"Label12", "Перерисовка"};
    Panel Panel4{"Panel4"};  // detail switch
    Panel Panel5{"Panel5"};  // clear switch
    Button Button1{"Button1", "Запуск АЦП"};
    Button Button2{"Button2", "Запуск граф."};
    Button Button3{"Button3", "Перерисовка"};
    Button Button4{"Button4", "Сигнализац."};

    Timer Timer1;
    Timer Timer2;
    Timer Timer3;

  private:
    void layOut();
    void layOutFieldPanel();
    void layOutToolBar();

    MeasurementState& st_;
    SerialPort& port_;
    const Desktop& desktop_;
    const Clock& clock_;
    MeasurementTick tick_;
    Links links_;
    bool inTray_ = false;
    bool trayIsMinimize_ = false;
    int chartW_ = 0;
    int chartH_ = 0;
};

}  // namespace zeadc
