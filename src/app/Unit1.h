#pragma once

// The main window: tool bar, field panel, chart panel, status bar, the three timers,
// and the handlers under the names the rest of the program knows them by. The work
// is done by the subsystem objects the start-up wiring attaches.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/MeasurementState.h"
#include "core/MeasurementTick.h"
#include "core/TickSteps.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "platform/Timer.h"
#include "window/MainWindow.h"
#include "window/ShellView.h"
#include "window/Window.h"

namespace zeadc {

class DeviceLink;
class StripChart;
class TForm2;
class TForm3;

inline constexpr const char* kHelpFile = "ZEadc.html";

std::string dateLine(const DateTime& today);

class TForm1 : public FormWindow, public MainWindow {
  public:
    explicit TForm1(WindowContext& ctx);

    // Window.
    void wire() override;
    void create(const SettingsRecord* stored) override { FormCreate(stored); }
    void load(const SettingsRecord& r) override { zagr(r); }
    void save(SettingsRecord& r) const override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override;

    // MainWindow.
    Form& mainForm() override { return *this; }
    StatusBar& statusBar() override { return StatusBar1; }
    Timer& measureTimer() override { return Timer1; }
    Timer& emulateTimer() override { return Timer2; }
    Panel& recordingSwitch() override { return Panel4; }
    void redrawChart() override { Button3.click(); }

    // Creation and settings.
    void FormCreate(const SettingsRecord* stored);
    void zagr(const SettingsRecord& r);

    // The hidden buttons' handlers.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    void klu4i() override;
    void takeHints(std::function<void(const std::string&)> receiver) override {
        hintReceiver_ = std::move(receiver);
    }

    // Commands.
    void N2Click() override;  // Старт
    void N3Click() override;  // Стоп
    void N23Click();          // Эмуляция
    void N11Click();          // Выход
    void COM1Click();
    void N7Click();   // to the tray
    void razvern();   // back from the tray
    void N17Click();  // help

    // Tray and hints.
    void Ic(int type);
    void TrayCallback(int mouseMessage);
    void ApplicationEvents1Hint(const std::string& hint);
    // Status-bar panel 1: "Состояние: " + LinkStatus.
    void showLinkStatus();
    // The link alarm's mark, while the converter does not answer.
    void showLinkAlarm();
    bool inTray() const { return inTray_; }

    void Panel4Click();
    void Panel5MouseDown();
    void Panel5MouseUp();

    bool RecordingOn() const { return Panel4.bevelOuter() == Bevel::Lowered; }
    // The chart panel's size, which the view reports as the window is resized.
    void setChartPanelSize(int w, int h) { chartW_ = w, chartH_ = h; }
    int chartPanelWidth() const override { return chartW_; }
    int chartPanelHeight() const override { return chartH_; }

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
    Label LinkAlarmMark{"Label13", "НЕТ СВЯЗИ"};
    static constexpr Color kLinkAlarmMarkBack = rgb(255, 0, 0);
    static constexpr Color kLinkAlarmMarkText = rgb(255, 255, 255);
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
    void layOutLinkAlarmMark();
    void layOutToolBar();
    void runCommand(std::string_view command) const;

    WindowContext& ctx_;
    // The application's hint event, once another window took it over.
    std::function<void(const std::string&)> hintReceiver_;
    MeasurementState& st_;
    SerialPort& port_;
    const Desktop& desktop_;
    const Clock& clock_;
    MeasurementTick tick_;
    Link<TForm2> comPort_;
    Link<TForm3> inputs_;
    Subscription linkStatusShown_;
    Subscription linkAlarmShown_;
    bool inTray_ = false;
    bool trayIsMinimize_ = false;
    int chartW_ = 0;
    int chartH_ = 0;
};

}  // namespace zeadc
