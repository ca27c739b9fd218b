#pragma once

// The COM-port window "Настройка COM-порта": lists the ports, opens and closes the
// port, and shows LinkStatus in Edit1.

#include <functional>
#include <string>

#include "app/Window.h"
#include "platform/Color.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/SerialPort.h"
#include "platform/Services.h"

namespace zeadc {

class TForm2 : public Form, public Window {
  public:
    explicit TForm2(WindowContext& ctx);

    // Window.
    Form& form() override { return *this; }
    void create(const SettingsRecord*) override { FormCreate(); }
    void offerCommands(CommandHandlers& commands) override;
    void colourUses(ColourUses& uses) override { uses.push_back(backOfWindow()); }

    ComboBox ComboBox1{"ComboBox1"};  // port names, text "Порт"
    ComboBox ComboBox2{"ComboBox2"};  // baud rates, text "Скорость"
    Edit Edit1{"Edit1"};              // LinkStatus
    Button Button1{"Button1", "Опрос портов"};
    Button Button2{"Button2", "Включить порт"};
    Button Button3{"Button3", "Тест АЦП"};

    void FormCreate();
    // Port poll, or port off while the port is open.
    void Button1Click();
    // Port on.
    void Button2Click();
    // Test.
    void Button3Click();

    const std::string& linkStatus() const { return Edit1.text(); }
    void setLinkStatus(const std::string& text) { Edit1.setText(text); }
    // The device went away and the port is already closed: shows "Нет связи", lets the
    // operator open a port again, and raises the line error once.
    [[noreturn]] void portLost(const std::string& message);

  private:
    int chosenBaudIndex() const;

    WindowContext& ctx_;
    SerialPort& port_;
};

}  // namespace zeadc
