#pragma once

// For the Qt tests that run the event loop by hand, with no windows: one QCoreApplication
// for the whole test program, and waits that turn the loop until something happens.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <memory>

namespace zeadc::test {

// A wait, not a time limit: only a failing test waits this long.
inline constexpr int kEventWaitMs = 20000;

class QtCoreEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "zeadc_qt_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = kEventWaitMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs the event loop for a while: for checks that something does NOT happen.
inline void keepRunning(int ms) {
    waitFor([] { return false; }, ms);
}

}  // namespace zeadc::test
