/*
 * Resolves the link /proc/self/exe to find the running executable's folder and builds the paths of
 * shipped files from it, looking the folder up again on each call.
 */
#include "platform/ProgramDir.h"

#include <filesystem>
#include <system_error>

namespace zeadc {

std::string programDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return ".";
    return exe.parent_path().string();
}

std::string shippedPath(const std::string& name) {
    const std::string beside = programDirectory() + "/" + name;
    const std::string installed = programDirectory() + "/../share/zeadc/" + name;
    std::error_code ec;
    // With ec passed in, a failed check counts as absent instead of throwing.
    const bool useInstalled =
        !std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec);
    return useInstalled ? installed : beside;
}

}  // namespace zeadc
