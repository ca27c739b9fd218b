#pragma once

// The alarm part of the 500 ms alarm tick: judges the five channel values against
// the limits of the alarm window, paints the main window's extreme-value indicators
// and sounds the channels whose speaker is on.

#include <array>

#include "alarms/Unit8.h"
#include "core/MeasurementState.h"
#include "core/MeasurementTick.h"
#include "journal/EventJournal.h"
#include "platform/Controls.h"
#include "platform/Services.h"
#include "platform/Timer.h"

namespace zeadc {

enum class ExtremeState { Start, Normal, Below, Above };

// The main window's Label1..Label5 ("Индикатор крайних значений").
using ExtremeIndicators = std::array<Label*, kChannels>;

// Gives the indicators their font (Courier New, bold, 19 px, blue), opaque background,
// hint and the grey start state. The main window calls it once when it builds them.
void setUpExtremeIndicators(const ExtremeIndicators& indicators);
// Background and caption of one state.
void showExtremeState(Label& indicator, ExtremeState state);
// The state an indicator shows, read back from its colour (Start for anything else).
ExtremeState extremeStateOf(const Label& indicator);

// Step 3 of the alarm tick, shared with the measurement tick, is applyPollInterval.

class AlarmMonitor {
  public:
    static constexpr int kAlarmToneMs = 10;

    AlarmMonitor(MeasurementState& state, const TForm8& alarmWindow,
                 const ExtremeIndicators& indicators, Speaker& speaker, EventJournal& journal)
        : state_(state),
          window_(alarmWindow),
          indicators_(indicators),
          speaker_(speaker),
          journal_(journal) {}

    // Step 4 of the alarm tick, channels in order. A value equal to a limit is normal;
    // below MIN and above MAX are judged independently, so a channel may sound twice.
    // The journal then hears what each channel showed.
    void check();

  private:
    ExtremeState judgeChannel(int k, BandSample& seen);

    MeasurementState& state_;
    const TForm8& window_;
    ExtremeIndicators indicators_;
    Speaker& speaker_;
    EventJournal& journal_;
};

}  // namespace zeadc
