#pragma once

// The serial line on QSerialPort. It absorbs what QSerialPort (Qt 6.4, Linux) does not
// do as the link needs: a hung-up line is closed on its first read or resource error and
// reported once; modem-line operations a pseudo-terminal lacks are ignored; CTS, DSR and
// RLSD are watched with a timer; simulator ports are added to the port list.

#include <QSerialPort>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/SerialPortNames.h"

namespace zeadc {

class QtSerialPort final : public SerialPort {
  public:
    // The simulator publishes its ports as links in this folder; they join the port list.
    static std::string defaultSimulatorFolder() { return "/tmp/zeadc-sim"; }
    static constexpr int kModemPollMs = 100;

    // stableFolder: where the system keeps the names that stay with a device.
    explicit QtSerialPort(std::vector<std::string> simulatorFolders = {defaultSimulatorFolder()},
                          std::string stableFolder = kStableSerialFolder);
    ~QtSerialPort() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    std::string port() const override { return port_; }
    void setPort(const std::string& name) override;
    int baudIndex() const override { return baudIndex_; }
    void setBaudIndex(int index) override;
    void write(std::string_view bytes) override;
    std::string read(int count) override;
    void discardInput() override;
    std::vector<std::string> listPorts() override;
    PortDevice device(const std::string& name) override;
    std::string stableName(const std::string& name) override;
    std::string portBehind(const std::string& stableName) override;

  private:
    void applyBaudRate();
    [[noreturn]] void failOpen();
    void errorOccurred(QSerialPort::SerialPortError error);
    void lineFailed(const std::string& message);
    void startModemWatch();
    void pollModemLines();

    QSerialPort serial_;
    QTimer modemTimer_;
    std::vector<std::string> simulatorFolders_;
    StableSerialNames stableNames_;
    // What the system told of each device at the last listing, by device file.
    std::map<std::string, PortDevice> devices_;
    std::string port_ = "COM2";
    int baudIndex_ = kDefaultBaudIndex;
    // The line failed; the port is closed at the next turn of the event loop.
    bool failed_ = false;
    // Inside our own write: a failure there is thrown to the caller, not reported again.
    bool inWrite_ = false;
    bool writeFailed_ = false;
    unsigned generation_ = 0;
    QSerialPort::PinoutSignals lines_;
};

}  // namespace zeadc
