#pragma once

// The settings windows on their own, on the shared harness, with a stand-in main window
// that counts chart redraws and the real colour push over the registered windows.

#include <gtest/gtest.h>

#include "app/ColourPush.h"
#include "platform/Conversions.h"
#include "support/StandInMainWindow.h"
#include "support/WindowHarness.h"

namespace zeadc::test {

class SettingsWindowFixture : public ::testing::Test, public WindowHarness {
  protected:
    SettingsWindowFixture() {
        setDecimalSeparator(',');
        state.setDefaultColors();
        ctx.pushColours = [this](ColourUse::Source source, int channel) {
            pushColour(state, windows, source, channel);
        };
    }

    // Wires and creates every registered window, as start-up does.
    void createAll(const SettingsRecord* stored = nullptr) {
        for (Window* w : windows.list()) w->wire();
        for (Window* w : windows.list()) dispatcher.runEvent([&] { w->create(stored); });
    }
    void run(const std::function<void()>& handler) { dispatcher.runEvent(handler); }

    StandInMainWindow main{ctx};
};

}  // namespace zeadc::test
