#pragma once

// Windows tested on their own: the window harness with a stand-in main window (its two
// measurement timers, its status bar and the application's hint event), in a fresh
// working directory.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Conversions.h"
#include "settings/SettingsRecord.h"
#include "support/StandInMainWindow.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"
#include "window/MainWindow.h"
#include "window/Window.h"

namespace zeadc::test {

class WindowFixture : public ::testing::Test, protected WindowHarness {
  protected:
    WindowFixture() {
        setDecimalSeparator(',');
        state.setDefaultColors();
    }

    // Collects every registered window's declarations and wires them, then runs their
    // creation handlers, each followed by the loads of its side files, as start-up does.
    void createAll(const SettingsRecord* stored = nullptr) {
        declareAll();
        for (Window* w : windows.list()) w->wire();
        for (Window* w : windows.list())
            dispatcher.runEvent([&] {
                w->create(stored);
                declared.loadSideFiles(*w);
            });
    }
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }
    const std::vector<std::string>& boxTexts() const { return boxView.texts; }

    TempWorkDir dir;
    StandInMainWindow main{ctx};
};

}  // namespace zeadc::test
