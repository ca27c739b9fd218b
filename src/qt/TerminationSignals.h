#pragma once

// SIGTERM, SIGHUP and SIGINT end the program the way its exit command does. The signal
// handler only writes a byte into a pipe (the one thing it may safely do); the GUI thread
// reads it through a socket notifier and runs the exit there.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace zeadc {

class TerminationSignals final : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; one object per process.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void readSignal();

    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zeadc
