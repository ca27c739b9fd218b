#pragma once

// Port names and the names that stay with a device. A USB adapter plugged in again, or
// after another one, may come back under another plain name (/dev/ttyUSB1 for
// /dev/ttyUSB0); udev also gives it a name made of its maker, product and serial number
// (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234-if00-port0), a link to the plain one.

#include <string>
#include <utility>

#include "platform/SerialPort.h"

namespace zeadc {

// Where udev puts the stable names of serial devices.
inline constexpr const char* kStableSerialFolder = "/dev/serial/by-id";

// The device as the COM-port window names it: "FTDI FT232R USB UART, серийный номер A1234",
// empty when nothing is known.
std::string describeDevice(const PortDevice& device);

// The file a port name stands for: a full path as it is, a bare name under /dev.
std::string serialDevicePath(const std::string& name);
// The device file a port name stands for, links followed, or empty when there is none.
std::string deviceFileOf(const std::string& port);
// The port name of a device file as the port list shows it: a file right in /dev by its
// bare name, any other by its full path.
std::string portNameOf(const std::string& path);

class StableSerialNames {
  public:
    explicit StableSerialNames(std::string folder = kStableSerialFolder)
        : folder_(std::move(folder)) {}

    // The stable name (a full path in the folder) of the device a port name stands for, or
    // empty when the folder has none for it. A name in the folder is its own stable name.
    std::string stableNameOf(const std::string& port) const;
    // The port name of the device behind a stable name now, or empty when it is gone.
    std::string portBehind(const std::string& stableName) const;

  private:
    std::string folder_;
};

}  // namespace zeadc
