#pragma once

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "alarms/AlarmMonitor.h"
#include "alarms/Unit8.h"
#include "core/MeasurementState.h"
#include "platform/Controls.h"
#include "platform/Conversions.h"
#include "platform/Services.h"
#include "settings/SettingsRecord.h"
#include "support/TempWorkDir.h"
#include "support/WindowHarness.h"

namespace zeadc::test {

// The alarm window created as at start-up with no settings file, the main window's
// five indicators set up, and a monitor over them.
class AlarmFixture : public ::testing::Test {
  protected:
    AlarmFixture() {
        setDecimalSeparator(',');
        state.setDefaultColors();
        setUpExtremeIndicators(indicators);
    }

    // Channel n (1..5): its value text, limits, speaker switch and tone position.
    void setChannel(int n, const char* value, const char* min, const char* max, bool beeps = true,
                    int position = 0) {
        state.ChannelEdit[n - 1].setText(value);
        form.MinEdit[n - 1].setText(min);
        form.MaxEdit[n - 1].setText(max);
        form.SpeakerBox[n - 1].setChecked(beeps);
        form.ToneBar[n - 1].setPosition(position);
    }
    ExtremeState stateOf(int n) const { return extremeStateOf(labels[n - 1]); }
    // Creates the window as start-up does, with the settings file of the working folder.
    static void create(TForm8& window, WindowHarness& harness, DesktopSize desktop = {}) {
        harness.desktop.set(desktop);
        SettingsRecord stored;
        const bool have = readSettingsFile(kSettingsFileName, stored);
        window.create(have ? &stored : nullptr);
    }
    void create(DesktopSize desktop = {}) { create(form, h, desktop); }

    TempWorkDir dir;
    WindowHarness h;
    MeasurementState& state = h.state;
    RecordingSpeaker& speaker = h.speaker;
    TForm8 form{h.ctx};
    std::array<Label, kChannels> labels{Label{"Label1"}, Label{"Label2"}, Label{"Label3"},
                                        Label{"Label4"}, Label{"Label5"}};
    ExtremeIndicators indicators{&labels[0], &labels[1], &labels[2], &labels[3], &labels[4]};
    AlarmMonitor monitor{state, form, indicators, speaker, h.journal};
};

}  // namespace zeadc::test
