#pragma once

// The settings windows on the window fixture, with the real colour push over the
// registered windows.

#include "support/WindowFixture.h"
#include "window/ColourPush.h"

namespace zeadc::test {

class SettingsWindowFixture : public WindowFixture {
  protected:
    SettingsWindowFixture() {
        ctx.pushColours = [this](ColourUse::Source source, int channel) {
            pushColour(state, windows, source, channel);
        };
    }
};

}  // namespace zeadc::test
