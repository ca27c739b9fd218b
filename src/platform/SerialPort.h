#pragma once

// The serial line to the converter, as the device link uses it. The program's
// implementation runs on QSerialPort; tests use a scripted fake or a real
// pseudo-terminal.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zeadc {

// Baud rates by the index of the COM-port window's list.
inline constexpr int kBaudRates[15] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                       19200, 38400, 56000, 57600, 115200, 128000, 256000};
inline constexpr int kDefaultBaudIndex = 6;  // 9600

// What the system tells of the device behind a port; what it does not know stays empty.
struct PortDevice {
    std::string maker;
    std::string product;
    std::string serialNumber;
    bool operator==(const PortDevice&) const = default;
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;

    // Opens the named port exclusively at 8N1 with DTR and RTS on and no flow control.
    // Throws SerialError with a Russian message and leaves the port closed on failure;
    // does nothing when already open.
    virtual void open() = 0;
    // Drops DTR and RTS, discards both buffers, releases the port; nothing when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual std::string port() const = 0;
    virtual void setPort(const std::string& name) = 0;  // only while closed
    virtual int baudIndex() const = 0;
    virtual void setBaudIndex(int index) = 0;  // 0..14

    // Writes all bytes; throws SerialError "Ошибка записи в порт" on failure.
    virtual void write(std::string_view bytes) = 0;
    // Up to count bytes that have already arrived, at once; throws
    // SerialError "Ошибка чтения из порта" on failure.
    virtual std::string read(int count) = 0;
    // Drops the bytes that have arrived and were not read; nothing when closed.
    virtual void discardInput() = 0;
    // Port names sorted as case-insensitive text.
    virtual std::vector<std::string> listPorts() = 0;
    // The device behind a port name, as far as the system knows it.
    virtual PortDevice device(const std::string& name) = 0;
    // The name that stays with the device behind a port name when it is plugged in again
    // (/dev/serial/by-id/...), or empty where the system offers none.
    virtual std::string stableName(const std::string& name) = 0;
    // The port name of the device behind a stable name now, or empty while it is gone.
    virtual std::string portBehind(const std::string& stableName) = 0;

    // Events, delivered on the GUI thread.
    std::function<void(int count)> onRxChar;
    std::function<void(bool on)> onCtsChange;
    std::function<void(bool on)> onDsrChange;
    std::function<void(bool on)> onRlsdChange;
    // The line failed (hang-up, device gone): the port has been closed already and this
    // is reported once.
    std::function<void(const std::string& message)> onLineError;
};

}  // namespace zeadc
