#include "platform/SerialPortNames.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zeadc {

namespace fs = std::filesystem;

namespace {
// The device file behind a path, links followed; empty when there is none.
fs::path deviceFile(const fs::path& path) {
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    if (ec || fs::is_directory(target, ec)) return {};
    return target;
}
}  // namespace

std::string describeDevice(const PortDevice& device) {
    std::string text = device.product;
    // Some adapters repeat their maker at the start of the product's name.
    if (!device.maker.empty() && device.product.rfind(device.maker, 0) != 0)
        text = device.product.empty() ? device.maker : device.maker + " " + device.product;
    if (!device.serialNumber.empty())
        text += (text.empty() ? "" : ", ") + std::string("серийный номер ") + device.serialNumber;
    return text;
}

std::string serialDevicePath(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    return "/dev/" + name;
}

std::string deviceFileOf(const std::string& port) {
    return deviceFile(serialDevicePath(port)).string();
}

std::string portNameOf(const std::string& path) {
    const fs::path p(path);
    if (p.parent_path() == "/dev") return p.filename().string();
    return path;
}

std::string StableSerialNames::stableNameOf(const std::string& port) const {
    const fs::path path = fs::path(serialDevicePath(port)).lexically_normal();
    const fs::path device = deviceFile(path);
    if (device.empty()) return {};
    if (path.parent_path() == fs::path(folder_).lexically_normal()) return path.string();
    // Sorted, so that a device with two names in the folder always gets the same one.
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (deviceFile(it->path()) == device) names.push_back(it->path().string());
    if (names.empty()) return {};
    return *std::min_element(names.begin(), names.end());
}

std::string StableSerialNames::portBehind(const std::string& stableName) const {
    const fs::path device = deviceFile(stableName);
    return device.empty() ? std::string() : portNameOf(device.string());
}

}  // namespace zeadc
