#pragma once

// A scripted serial port: bytes the device "sends" wait in an input buffer until the
// link reads them; everything written is recorded.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/SerialPort.h"

namespace zeadc::test {

class FakeSerialPort final : public SerialPort {
  public:
    void open() override {
        if (open_) return;
        if (!openError.empty()) throw SerialError(openError);
        if (!accessDenied.empty()) throw PortAccessDenied(accessDenied);
        open_ = true;
        ++openCount;
    }
    void close() override {
        if (!open_) return;
        open_ = false;
        input.clear();
    }
    bool isOpen() const override { return open_; }
    std::string port() const override { return port_; }
    void setPort(const std::string& name) override { port_ = name; }
    int baudIndex() const override { return baud_; }
    void setBaudIndex(int index) override { baud_ = index; }

    void write(std::string_view bytes) override {
        if (failWrites) throw SerialError("Ошибка записи в порт");
        if (loseLineOnWrite) throw LineLost();
        written += bytes;
    }
    std::string read(int count) override {
        if (failReads) throw SerialError("Ошибка чтения из порта");
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), input.size());
        std::string out = input.substr(0, n);
        input.erase(0, n);
        return out;
    }
    void discardInput() override {
        discarded += input;
        input.clear();
    }
    std::vector<std::string> listPorts() override { return ports; }
    PortDevice device(const std::string& name) override {
        const auto it = devices.find(name);
        return it == devices.end() ? PortDevice{} : it->second;
    }
    std::string stableName(const std::string& name) override {
        for (const auto& [stable, behind] : stableNames)
            if (behind == name) return stable;
        return {};
    }
    std::string portBehind(const std::string& stable) override {
        const auto it = stableNames.find(stable);
        return it == stableNames.end() ? std::string() : it->second;
    }

    // The device sends bytes: they join the buffer and the receive event fires with
    // everything waiting.
    void arrive(const std::string& bytes) {
        input += bytes;
        if (onRxChar) onRxChar(static_cast<int>(input.size()));
    }
    // Takes what has been written since the last call.
    std::string takeWritten() {
        std::string out;
        out.swap(written);
        return out;
    }

    std::string input;
    std::string written;
    // Everything dropped unread.
    std::string discarded;
    std::vector<std::string> ports{"ttyS0", "ttyUSB0"};
    // What the system tells of the device behind each port name.
    std::map<std::string, PortDevice> devices;
    // Each stable name and the port name its device has now; a device gone has no entry.
    std::map<std::string, std::string> stableNames;
    std::string openError;
    // Opening fails for want of rights, with this message.
    std::string accessDenied;
    bool failWrites = false;
    bool failReads = false;
    // The device went away: the next write finds the line gone.
    bool loseLineOnWrite = false;
    int openCount = 0;

  private:
    bool open_ = false;
    std::string port_ = "COM2";
    int baud_ = kDefaultBaudIndex;
};

}  // namespace zeadc::test
