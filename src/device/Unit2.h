#pragma once

// The COM-port window "Настройка COM-порта": lists the ports, opens and closes the
// port, and shows the link's status (LinkStatus) in Edit1.

#include <functional>
#include <string>

#include "platform/Color.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Form.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"
#include "platform/Timer.h"
#include "window/MainWindow.h"
#include "window/Window.h"

namespace zeadc {

// The last port and speed that opened, beside the settings file: the port name on the first
// line, the rate in baud on the second, and on a third the device's stable name where the
// system offers one (a file without it is read as before).
inline constexpr const char* kPortMemoryFileName = "ZE_adcPort.txt";
// How often a lost port is tried again.
inline constexpr int kReconnectIntervalMs = 500;

class TForm2 : public FormWindow {
  public:
    explicit TForm2(WindowContext& ctx);

    // Window.
    void wire() override;
    void create(const SettingsRecord*) override;
    void declare(Declarations& d) override;
    void colourUses(ColourUses& uses) override { uses.push_back(backOfWindow()); }

    ComboBox ComboBox1{"ComboBox1"};  // port names, text "Порт"
    ComboBox ComboBox2{"ComboBox2"};  // baud rates, text "Скорость"
    Edit Edit1{"Edit1"};              // LinkStatus
    Button Button1{"Button1", "Опрос портов"};
    Button Button2{"Button2", "Включить порт"};
    Button Button3{"Button3", "Тест АЦП"};
    // Tries a lost port again until it is back or the operator gives up.
    Timer ReconnectTimer;

    void FormCreate();
    // Port poll, or port off while the port is open.
    void Button1Click();
    // Port on.
    void Button2Click();
    // Test.
    void Button3Click();

    // LinkStatus as this window shows it; writing it writes the link's status.
    const std::string& linkStatus() const { return Edit1.text(); }
    void setLinkStatus(const std::string& text);
    // The device went away and the port is already closed: stops measuring, shows
    // "Нет связи", keeps the port's name and speed, starts trying it again and raises the
    // line error once.
    [[noreturn]] void portLost(const std::string& message);
    bool reconnecting() const { return ReconnectTimer.enabled(); }
    // The stable name of the device last opened (or remembered from the last run), empty
    // where the system offers none: a lost port is looked for by it.
    const std::string& stableName() const { return stableName_; }

  private:
    int chosenBaudIndex() const;
    void portOpened();
    void tryReconnect();
    bool findLostDevice();
    void accessDeniedOnReconnect(const PortAccessDenied& e);
    void showPortDevice();
    void listPortDevices();
    void stopReconnecting();
    void loadPortMemory(const std::string& bytes);
    std::string stableNameOfOpenPort();
    std::string portMemory() const;
    void rememberPort();

    WindowContext& ctx_;
    SerialPort& port_;
    Link<MainWindow> main_;
    Subscription statusShown_;
    // Measuring ran when the port was lost: it resumes when the port is back.
    bool resumeMeasuring_ = false;
    std::string stableName_;
    // Tries in a row since the port was lost that found the device but had no right to
    // open it, and whether that has been said.
    int deniedTries_ = 0;
    bool deniedReported_ = false;
};

}  // namespace zeadc
