#include "qt/QtSerialPort.h"

#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/Errors.h"

namespace zeadc {

namespace {
constexpr const char* kNoSuchPort = "Попытка открыть несуществующий COM-порт";
constexpr const char* kPortBusy = "Порт занят другой программой";
constexpr const char* kSetupFailed = "Ошибка функции SetCommState";
constexpr const char* kWriteError = "Ошибка записи в порт";
constexpr const char* kReadError = "Ошибка чтения из порта";
constexpr const char* kLineLost =
    "Связь с портом потеряна: устройство отключено или линия оборвана";
// Sizes of the line's buffers: more pending output than this waits for the line.
constexpr qint64 kOutputBufferBytes = 2048;
constexpr int kWriteTimeoutPerByteMs = 100;
constexpr int kWriteTimeoutPerWriteMs = 1000;

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool lessCaseInsensitive(const std::string& a, const std::string& b) {
    const std::string la = lowered(a), lb = lowered(b);
    return la != lb ? la < lb : a < b;
}

PortDevice deviceOf(const QSerialPortInfo& info) {
    return {info.manufacturer().toStdString(), info.description().toStdString(),
            info.serialNumber().toStdString()};
}

// The group whose members may open the device file: its own group when that group may read
// and write it, dialout (Debian's group for serial ports) otherwise.
std::string groupToJoin(const std::string& path) {
    struct stat st {};
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    if (::stat(path.c_str(), &st) == 0 && st.st_gid != 0 &&
        (st.st_mode & kGroupReadWrite) == kGroupReadWrite)
        if (const group* g = ::getgrgid(st.st_gid)) return g->gr_name;
    return "dialout";
}

std::string accessDeniedMessage(const std::string& path) {
    const std::string group = groupToJoin(path);
    return "Нет прав на открытие порта " + path +
           ". Правило udev из пакета zeadc открывает USB-адаптеры тому, кто работает за "
           "компьютером: установите пакет и подключите адаптер заново; если пакет уже "
           "установлен, добавьте микросхему адаптера в его правило (см. справку). Или "
           "добавьте пользователя в группу «" +
           group + "» командой «sudo usermod -aG " + group + " $USER» и войдите в систему заново";
}

// Links in the simulator folders whose pseudo-terminal is still there.
void addSimulatorPorts(const std::string& folder, std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statEc;
        if (fs::is_character_file(it->path(), statEc)) names.push_back(it->path().string());
    }
}
}  // namespace

QtSerialPort::QtSerialPort(std::vector<std::string> simulatorFolders, std::string stableFolder)
    : simulatorFolders_(std::move(simulatorFolders)), stableNames_(std::move(stableFolder)) {
    QObject::connect(&serial_, &QSerialPort::readyRead, &serial_, [this] {
        if (isOpen() && onRxChar) onRxChar(static_cast<int>(serial_.bytesAvailable()));
    });
    QObject::connect(&serial_, &QSerialPort::errorOccurred, &serial_,
                     [this](QSerialPort::SerialPortError e) { errorOccurred(e); });
    modemTimer_.setInterval(kModemPollMs);
    QObject::connect(&modemTimer_, &QTimer::timeout, &serial_, [this] { pollModemLines(); });
}

QtSerialPort::~QtSerialPort() {
    close();
}

void QtSerialPort::setPort(const std::string& name) {
    if (!serial_.isOpen()) port_ = name;
}

void QtSerialPort::setBaudIndex(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kBaudRates))) return;
    baudIndex_ = index;
    if (serial_.isOpen()) applyBaudRate();
}

void QtSerialPort::applyBaudRate() {
    if (!serial_.setBaudRate(kBaudRates[baudIndex_])) throw SerialError(kSetupFailed);
}

bool QtSerialPort::isOpen() const {
    return serial_.isOpen() && !failed_;
}

void QtSerialPort::open() {
    if (serial_.isOpen()) return;
    failed_ = false;
    ++generation_;
    serial_.setPortName(QString::fromStdString(serialDevicePath(port_)));
    serial_.setBaudRate(kBaudRates[baudIndex_]);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setParity(QSerialPort::NoParity);
    serial_.setStopBits(QSerialPort::OneStop);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial_.open(QIODevice::ReadWrite)) failOpen();
    // A pseudo-terminal has no modem lines: those calls fail harmlessly.
    serial_.setDataTerminalReady(true);
    serial_.setRequestToSend(true);
    serial_.clear();
    serial_.clearError();
    startModemWatch();
}

void QtSerialPort::failOpen() {
    const auto error = serial_.error();
    serial_.clearError();
    const std::string path = serialDevicePath(port_);
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            throw SerialError(kNoSuchPort);
        case QSerialPort::PermissionError:
            if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
                throw PortAccessDenied(accessDeniedMessage(path));
            throw SerialError(kPortBusy);
        case QSerialPort::OpenError:
            throw SerialError(kPortBusy);
        default:
            if (::access(path.c_str(), F_OK) != 0) throw SerialError(kNoSuchPort);
            throw SerialError(kSetupFailed);
    }
}

void QtSerialPort::close() {
    modemTimer_.stop();
    if (!serial_.isOpen()) return;
    ++generation_;
    // What was written goes out first (the all-off sequence precedes a close); only what
    // arrived unread is discarded.
    if (!failed_) {
        if (serial_.bytesToWrite() > 0) serial_.waitForBytesWritten(kWriteTimeoutPerWriteMs);
        ::tcdrain(serial_.handle());
    }
    serial_.setDataTerminalReady(false);
    serial_.setRequestToSend(false);
    serial_.clear(QSerialPort::Input);
    serial_.close();
    serial_.clearError();
    failed_ = false;
}

void QtSerialPort::write(std::string_view bytes) {
    if (failed_) throw LineLost();
    if (!isOpen()) throw SerialError(kWriteError);
    if (serial_.bytesToWrite() == 0) {
        // Straight to the line when nothing waits before it: QSerialPort's buffered path
        // arms a write notifier and wakes the event loop for every byte, which cost more
        // than the exchange itself. The descriptor is non-blocking.
        const ssize_t n = ::write(serial_.handle(), bytes.data(), bytes.size());
        if (n == static_cast<ssize_t>(bytes.size())) return;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            lineFailed(kLineLost);
            throw LineLost();
        }
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    inWrite_ = true;
    writeFailed_ = false;
    const auto size = static_cast<qint64>(bytes.size());
    bool ok = serial_.write(bytes.data(), size) == size;
    // Out at once, not at the next turn of the event loop: the reply comes sooner.
    if (ok) serial_.flush();
    ok = ok && !writeFailed_;
    if (ok && serial_.bytesToWrite() > kOutputBufferBytes)
        ok = serial_.waitForBytesWritten(kWriteTimeoutPerWriteMs +
                                         kWriteTimeoutPerByteMs * static_cast<int>(size));
    inWrite_ = false;
    if (!ok || writeFailed_) {
        // The line is lost: the port is closed and the loss reported once, as for a failed read.
        lineFailed(kLineLost);
        throw LineLost();
    }
}

std::string QtSerialPort::read(int count) {
    if (failed_) throw LineLost();
    if (!isOpen()) throw SerialError(kReadError);
    const QByteArray data = serial_.read(std::max(count, 0));
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// Only what the port has taken in: asking the line for more would cost a system call on
// every request, and whatever is still on its way counts as part of the reply.
void QtSerialPort::discardInput() {
    if (!isOpen()) return;
    if (const qint64 waiting = serial_.bytesAvailable(); waiting > 0) serial_.skip(waiting);
}

std::vector<std::string> QtSerialPort::listPorts() {
    std::vector<std::string> names;
    devices_.clear();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names.push_back(info.portName().toStdString());
        devices_[deviceFileOf(info.systemLocation().toStdString())] = deviceOf(info);
    }
    for (const std::string& folder : simulatorFolders_) addSimulatorPorts(folder, names);
    std::sort(names.begin(), names.end(), lessCaseInsensitive);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// From the last listing; a port not listed then (plugged in since, or typed) is asked for.
PortDevice QtSerialPort::device(const std::string& name) {
    const std::string file = deviceFileOf(name);
    if (file.empty()) return {};
    if (const auto it = devices_.find(file); it != devices_.end()) return it->second;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (deviceFileOf(info.systemLocation().toStdString()) == file)
            return devices_[file] = deviceOf(info);
    return {};
}

std::string QtSerialPort::stableName(const std::string& name) {
    return stableNames_.stableNameOf(name);
}

std::string QtSerialPort::portBehind(const std::string& stableName) {
    return stableNames_.portBehind(stableName);
}

void QtSerialPort::errorOccurred(QSerialPort::SerialPortError error) {
    switch (error) {
        // A line that fails is lost, however it shows it: one report, with one text, so a
        // loss that shows twice is counted on the box of the first.
        case QSerialPort::ReadError:
        case QSerialPort::ResourceError:
            lineFailed(kLineLost);
            break;
        case QSerialPort::WriteError:
            if (inWrite_)
                writeFailed_ = true;
            else
                lineFailed(kLineLost);
            break;
        case QSerialPort::UnsupportedOperationError:
        case QSerialPort::TimeoutError:
            if (serial_.isOpen()) serial_.clearError();
            break;
        default:
            break;  // open errors are read in open()
    }
}

// After a hang-up QSerialPort keeps the port open and raises read errors in a tight loop:
// mark the line dead at the first one and close it on the next turn of the event loop,
// outside QSerialPort's own notification code. An empty message closes without a report.
void QtSerialPort::lineFailed(const std::string& message) {
    if (!serial_.isOpen() || failed_) return;
    failed_ = true;
    modemTimer_.stop();
    const unsigned generation = generation_;
    QTimer::singleShot(0, &serial_, [this, generation, message] {
        if (generation != generation_) return;
        close();
        if (!message.empty() && onLineError) onLineError(message);
    });
}

void QtSerialPort::startModemWatch() {
    lines_ = serial_.pinoutSignals();
    if (serial_.error() == QSerialPort::UnsupportedOperationError) {
        serial_.clearError();
        return;
    }
    modemTimer_.start();
}

void QtSerialPort::pollModemLines() {
    if (!isOpen()) return;
    const QSerialPort::PinoutSignals now = serial_.pinoutSignals();
    if (serial_.error() == QSerialPort::UnsupportedOperationError) {
        serial_.clearError();
        modemTimer_.stop();
        return;
    }
    const QSerialPort::PinoutSignals before = std::exchange(lines_, now);
    const auto changed = [&](QSerialPort::PinoutSignal line) {
        return before.testFlag(line) != now.testFlag(line);
    };
    if (changed(QSerialPort::ClearToSendSignal) && onCtsChange)
        onCtsChange(now.testFlag(QSerialPort::ClearToSendSignal));
    if (changed(QSerialPort::DataSetReadySignal) && onDsrChange)
        onDsrChange(now.testFlag(QSerialPort::DataSetReadySignal));
    if (changed(QSerialPort::DataCarrierDetectSignal) && onRlsdChange)
        onRlsdChange(now.testFlag(QSerialPort::DataCarrierDetectSignal));
}

}  // namespace zeadc
