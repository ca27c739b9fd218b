#include "device/Unit2.h"

#include <sstream>
#include <utility>

#include "core/MeasurementState.h"
#include "device/DeviceLink.h"
#include "journal/EventJournal.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/SerialPortNames.h"
#include "platform/Services.h"
#include "window/ColourPush.h"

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
    : FormWindow(ctx.windows, "Form2", "Настройка COM-порта"),
      ReconnectTimer(ctx.services.timers, "ReconnectTimer", kReconnectIntervalMs, false),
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
    ReconnectTimer.onTimer = [this] { tryReconnect(); };
    ComboBox1.onChange = [this] { showPortDevice(); };
    // The field shows the link's status, and what the operator types there is the status.
    statusShown_ = ctx.link.subscribeStatus([this] { Edit1.setText(ctx_.link.status()); });
    Edit1.onChange = [this] { ctx_.link.setStatus(Edit1.text()); };
}

void TForm2::setLinkStatus(const std::string& text) {
    ctx_.link.setStatus(text);
}

void TForm2::wire() {
    main_ = ctx_.windows.get<MainWindow>();
}

void TForm2::create(const SettingsRecord*) {
    FormCreate();
}

void TForm2::FormCreate() {
    const DesktopSize size = ctx_.services.desktop.size();
    placeLowCentre(size.width, size.height);
    applyColours(ctx_.state, *this);
}

void TForm2::declare(Declarations& d) {
    d.sideFile({.name = kPortMemoryFileName,
                .load = [this](const std::string& bytes) { loadPortMemory(bytes); },
                .save = [this] { return portMemory(); }});
    d.command({.name = "COM1Click",
               .menu = "Настройка",
               .menuItem = "COM-порт",
               .toolHint = "Настройка порта",
               .glyph = "Port",
               .run = [this] { show(); }});
}

void TForm2::portLost(const std::string& message) {
    resumeMeasuring_ = main_->measureTimer().enabled();
    if (resumeMeasuring_) main_->N3Click();
    ctx_.journal.note(events::portClosed(ctx_.journal.now(), port_.port(), message));
    // The port object keeps its name and speed: the same device is opened again at the same
    // rate when it comes back, by its stable name where it has one, else by its path.
    setLinkStatus(kStatusNoLink);
    deniedTries_ = 0;
    deniedReported_ = false;
    Button1.setCaption("Выключить порт");  // gives up waiting
    Button2.setEnabled(false);
    Button3.setEnabled(false);
    ReconnectTimer.setEnabled(true);
    show();
    throw SerialError(message + ". Порт «" + port_.port() +
                      "» закрыт и будет открыт снова на той же скорости, как только "
                      "устройство вернётся");
}

// Said once when the port was lost; until it is back each try fails quietly.
void TForm2::tryReconnect() {
    if (port_.isOpen()) {
        stopReconnecting();
        return;
    }
    if (!findLostDevice()) return;
    try {
        port_.open();
    } catch (const PortAccessDenied& e) {
        accessDeniedOnReconnect(e);
        return;
    } catch (const SerialError&) {
        deniedTries_ = 0;
        return;
    }
    stopReconnecting();
    if (stableName_.empty()) stableName_ = stableNameOfOpenPort();
    portOpened();
    setLinkStatus(kStatusPortOn);
    // Resumed only when the operator has not chosen otherwise meanwhile.
    const bool idle = !main_->measureTimer().enabled() && !main_->emulateTimer().enabled();
    if (std::exchange(resumeMeasuring_, false) && idle) main_->N2Click();
}

// Adapters of one kind that report no serial number share one stable name, which the system
// gives to whichever was plugged in last: followed, it could lead to another instrument.
std::string TForm2::stableNameOfOpenPort() {
    const PortDevice device = port_.device(port_.port());
    const bool known = !device.maker.empty() || !device.product.empty();
    if (known && device.serialNumber.empty()) return {};
    return port_.stableName(port_.port());
}

// A device with a stable name is looked for by it, under whatever plain name it has now:
// what has the old plain name meanwhile is another device, and gets no output commands.
bool TForm2::findLostDevice() {
    if (stableName_.empty()) return true;
    const std::string now = port_.portBehind(stableName_);
    if (now.empty()) return false;
    if (now != port_.port()) {
        port_.setPort(now);
        ComboBox1.setText(now);
    }
    return true;
}

// A device file may be there a moment before udev gives the user the right to open it: said
// when a second try in a row is refused, and once until the port is lost again.
void TForm2::accessDeniedOnReconnect(const PortAccessDenied& e) {
    if (++deniedTries_ < 2 || std::exchange(deniedReported_, true)) return;
    ctx_.report(e.what());
}

void TForm2::stopReconnecting() {
    ReconnectTimer.setEnabled(false);
}

void TForm2::portOpened() {
    ctx_.journal.note(
        events::portOpened(ctx_.journal.now(), port_.port(), kBaudRates[port_.baudIndex()]));
    Button1.setCaption("Выключить порт");
    Button2.setEnabled(false);
    Button3.setEnabled(true);
    rememberPort();
}

// Bytes that are not ours leave the window as it starts.
void TForm2::loadPortMemory(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string name, rate, stable;
    if (!std::getline(in, name) || !std::getline(in, rate) || name.empty()) return;
    std::getline(in, stable);
    const int baud = strToIntDef(rate, 0);
    for (int i = 0; i < static_cast<int>(std::size(kBaudRates)); ++i) {
        if (kBaudRates[i] != baud) continue;
        stableName_ = stable;
        // The device may be back under another plain name since the last run.
        if (!stable.empty())
            if (std::string now = port_.portBehind(stable); !now.empty()) name = std::move(now);
        ComboBox1.setText(name);
        ComboBox1.setHint(describeDevice(port_.device(name)));
        ComboBox2.setItemIndex(i);
        Button2.setEnabled(true);
        return;
    }
}

std::string TForm2::portMemory() const {
    std::string text = port_.port() + "\n" + std::to_string(kBaudRates[port_.baudIndex()]) + "\n";
    if (!stableName_.empty()) text += stableName_ + "\n";
    return text;
}

// Opening succeeded whatever becomes of this note: a failed write is only reported.
void TForm2::rememberPort() {
    ctx_.saveSideFile(kPortMemoryFileName);
}

void TForm2::Button1Click() {
    stopReconnecting();
    if (port_.isOpen()) {
        ctx_.link.allOff();
        port_.close();
        ctx_.journal.note(events::portClosed(ctx_.journal.now(), port_.port(), ""));
    }
    port_.close();
    listPortDevices();
    ComboBox1.setItemIndex(0);
    showPortDevice();
    ComboBox2.setItemIndex(kDefaultBaudIndex);
    Button2.setEnabled(true);
    Button3.setEnabled(false);
    Button1.setCaption("Опрос портов");
}

// The list's texts are the port names; each item's hint names the device behind it.
void TForm2::listPortDevices() {
    std::vector<std::string> names = port_.listPorts();
    std::vector<std::string> devices;
    for (const std::string& name : names) devices.push_back(describeDevice(port_.device(name)));
    ComboBox1.setItems(std::move(names));
    ComboBox1.setItemHints(std::move(devices));
}

// The field's hint names the device behind the listed port in it.
void TForm2::showPortDevice() {
    const auto& hints = ComboBox1.itemHints();
    const auto index = static_cast<std::size_t>(ComboBox1.itemIndex());
    ComboBox1.setHint(index < hints.size() ? hints[index] : std::string());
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
    stopReconnecting();
    if (!port_.isOpen()) port_.setPort(ComboBox1.text());
    port_.setBaudIndex(baudIndex);
    port_.open();
    stableName_ = stableNameOfOpenPort();
    portOpened();
}

void TForm2::Button3Click() {
    if (port_.isOpen()) setLinkStatus(kStatusPortOn);
}

}  // namespace zeadc
