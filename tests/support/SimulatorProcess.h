#pragma once

// The converter simulator as a child process on a pseudo-terminal of its own, with its
// link and its command log in a fresh temporary folder.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zeadc::test {

class SimulatorProcess {
  public:
    // Starts the simulator with these options and waits for the port path on its first line.
    // Without the command log (for measuring) the simulator writes nothing per command.
    enum class Log { Commands, None };
    SimulatorProcess(const std::string& program, std::vector<std::string> options,
                     Log log = Log::Commands);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::string& portPath() const { return portPath_; }
    const std::string& folder() const { return folder_; }
    // Every command the simulator has received so far, a line each.
    std::vector<std::string> log() const;
    // True once the process has ended (it ends by itself after a hang-up).
    bool exited();
    void stop();
    // Silences the simulator, or makes a silenced one answer again (SIGUSR1).
    void toggleSilence();

  private:
    std::string folder_;
    std::string logPath_;
    std::string portPath_;
    pid_t pid_ = -1;
};

}  // namespace zeadc::test
