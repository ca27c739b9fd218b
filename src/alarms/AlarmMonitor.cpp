/*
 * Turns the five channel values into what the operator sees and hears on an alarm tick. The check
 * walks the channels, and for each one the judging step reads the value and the limit texts, beeps
 * if the speaker is on and fills a sample; the verdict goes to the channel's label, and the
 * samples go to the journal together at the end. No verdict is kept here: the label's colour and
 * caption are the only record, and they can be read back into a state.
 */
#include "alarms/AlarmMonitor.h"

#include "platform/Color.h"
#include "platform/Conversions.h"

namespace zeadc {

namespace {

struct StateLook {
    Color background;
    const char* caption;
};

// Both painting and reading back go through this table, so each state must keep a look of its own.
StateLook lookOf(ExtremeState state) {
    switch (state) {
        case ExtremeState::Normal:
            return {rgb(0, 128, 0), " nor "};
        case ExtremeState::Below:
            return {rgb(255, 255, 0), " min "};
        case ExtremeState::Above:
            return {rgb(255, 0, 0), " max "};
        case ExtremeState::Start:
            break;
    }
    return {rgb(128, 128, 128), "     "};
}

// A text that is not a number counts as 0.
long double numberOrZero(const std::string& text) {
    return strToFloatDef(text, 0.0L);
}

}  // namespace

void setUpExtremeIndicators(const ExtremeIndicators& indicators) {
    Font font;
    font.name = "Courier New";
    font.size = 0;
    font.pixelHeight = 19;
    font.bold = true;
    font.color = rgb(0, 0, 255);
    for (Label* indicator : indicators) {
        indicator->setFont(font);
        indicator->setTransparent(false);
        indicator->setHint("Индикатор крайних значений");
        showExtremeState(*indicator, ExtremeState::Start);
    }
}

void showExtremeState(Label& indicator, ExtremeState state) {
    const StateLook look = lookOf(state);
    indicator.setColor(look.background);
    indicator.setCaption(look.caption);
}

ExtremeState extremeStateOf(const Label& indicator) {
    for (ExtremeState s : {ExtremeState::Normal, ExtremeState::Below, ExtremeState::Above})
        if (indicator.color() == lookOf(s).background && indicator.caption() == lookOf(s).caption)
            return s;
    return ExtremeState::Start;
}

void AlarmMonitor::check() {
    std::array<BandSample, kJournalChannels> seen;
    for (int k = 0; k < kChannels; ++k) {
        // Only the final state of a tick is ever shown, so the label is set once.
        showExtremeState(*indicators_[k], judgeChannel(k, seen[static_cast<std::size_t>(k)]));
    }
    journal_.bands(seen);
}

ExtremeState AlarmMonitor::judgeChannel(int k, BandSample& seen) {
    const bool speakerOn = window_.SpeakerBox[k].checked();
    const long double value = state_.channelVoltsOrZero(k + 1);
    seen = {BandSample::State::Normal, value, window_.MinEdit[k].text(), window_.MaxEdit[k].text()};
    ExtremeState state = ExtremeState::Normal;
    // Negated so that a NaN value counts as below MIN; a plain less-than would let it pass as
    // normal.
    if (!(value >= numberOrZero(seen.min))) {
        state = ExtremeState::Below;
        seen.state = BandSample::State::Below;
        if (speakerOn) speaker_.beep(state_.AlarmTone[k], kAlarmToneMs);
    }
    // Not an else: with MIN 5 and MAX 3 a value of 4 fails both tests, beeps twice and ends as
    // Above in label and sample alike.
    if (value > numberOrZero(seen.max)) {
        state = ExtremeState::Above;
        seen.state = BandSample::State::Above;
        if (speakerOn) speaker_.beep(state_.AlarmTone[k], kAlarmToneMs);
    }
    return state;
}

}  // namespace zeadc
