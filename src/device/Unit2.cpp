#include "device/Unit2.h"

#include <utility>

#include "core/MeasurementState.h"
#include "device/DeviceLink.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Services.h"

namespace zeadc {

namespace {
constexpr int kWidth = 214;
constexpr int kHeight = 132;
constexpr int kFieldWidth = 89;
constexpr int kButtonHeight = 25;
constexpr int kFieldHeight = 21;

std::vector<std::string> baudItems() {
    std::vector<std::string> items;
    for (int rate : kBaudRates) items.push_back(intToStr(rate));
    return items;
}
}  // namespace

TForm2::TForm2(WindowContext& ctx)
    : Form("Form2", "Настройка COM-порта"),
      Window(ctx.windows),
      ctx_(ctx),
      port_(ctx.services.port) {
    setBorderStyle(BorderStyle::Single);
    setSize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    add(ComboBox1, nullptr, 8, 8, kFieldWidth, kFieldHeight);
    add(ComboBox2, nullptr, 8, 40, kFieldWidth, kFieldHeight);
    add(Edit1, nullptr, 8, 72, kFieldWidth, kFieldHeight);
    add(Button1, nullptr, 112, 8, kFieldWidth, kButtonHeight);
    add(Button2, nullptr, 112, 40, kFieldWidth, kButtonHeight);
    add(Button3, nullptr, 112, 72, kFieldWidth, kButtonHeight);
    ComboBox1.setText("Порт");
    ComboBox2.setItems(baudItems());
    ComboBox2.setText("Скорость");
    Button2.setEnabled(false);
    Button3.setEnabled(false);
    Button1.onClick = [this] { Button1Click(); };
    Button2.onClick = [this] { Button2Click(); };
    Button3.onClick = [this] { Button3Click(); };
}

void TForm2::FormCreate() {
    const DesktopSize size = ctx_.services.desktop.size();
    placeLowCentre(size.width, size.height);
    setColor(ctx_.state.BackColor);
}

void TForm2::offerCommands(CommandHandlers& commands) {
    commands.offer(Command::COM1Click, [this] { show(); });
}

void TForm2::portLost(const std::string& message) {
    setLinkStatus(kStatusNoLink);
    Button1.setCaption("Опрос портов");
    Button2.setEnabled(true);
    Button3.setEnabled(false);
    throw SerialError(message);
}

void TForm2::Button1Click() {
    if (port_.isOpen()) ctx_.link.allOff();
    port_.close();
    ComboBox1.setItems(port_.listPorts());
    ComboBox1.setItemIndex(0);
    ComboBox2.setItemIndex(kDefaultBaudIndex);
    Button2.setEnabled(true);
    Button3.setEnabled(false);
    Button1.setCaption("Опрос портов");
}

// A rate the operator typed that is not in the list names no rate: opening at some other
// rate would read garbage counts and switch outputs from them, so the port is not opened.
int TForm2::chosenBaudIndex() const {
    const int index = ComboBox2.itemIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kBaudRates)))
        throw SerialError("Скорость «" + ComboBox2.text() +
                          "» не из списка: выберите скорость обмена из списка");
    return index;
}

void TForm2::Button2Click() {
    const int baudIndex = chosenBaudIndex();
    if (!port_.isOpen()) port_.setPort(ComboBox1.text());
    port_.setBaudIndex(baudIndex);
    port_.open();
    Button1.setCaption("Выключить порт");
    Button2.setEnabled(false);
    Button3.setEnabled(true);
}

void TForm2::Button3Click() {
    if (port_.isOpen()) setLinkStatus(kStatusPortOn);
}

}  // namespace zeadc
