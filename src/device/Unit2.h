#pragma once

// The COM-port window "Настройка COM-порта": lists the ports, opens and closes the
// port, and shows LinkStatus in Edit1.

#include <functional>
#include <string>

#include "platform/Color.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"

namespace zeadc {

class TForm2 : public Form {
  public:
    // allOff: the all-off sequence (DeviceLink::allOff), sent before the port is closed.
    TForm2(SerialPort& port, std::function<void()> allOff);

    ComboBox ComboBox1{"ComboBox1"};  // port names, text "Порт"
    ComboBox ComboBox2{"ComboBox2"};  // baud rates, text "Скорость"
    Edit Edit1{"Edit1"};              // LinkStatus
    Button Button1{"Button1", "Опрос портов"};
    Button Button2{"Button2", "Включить порт"};
    Button Button3{"Button3", "Тест АЦП"};

    void FormCreate(const Desktop& desktop, Color backColor);
    // Port poll, or port off while the port is open.
    void Button1Click();
    // Port on.
    void Button2Click();
    // Test.
    void Button3Click();

    const std::string& linkStatus() const { return Edit1.text(); }
    void setLinkStatus(const std::string& text) { Edit1.setText(text); }

  private:
    int chosenBaudIndex() const;

    SerialPort& port_;
    std::function<void()> allOff_;
};

}  // namespace zeadc
