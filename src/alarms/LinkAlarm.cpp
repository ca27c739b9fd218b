#include "alarms/LinkAlarm.h"

#include <algorithm>

namespace zeadc {

void LinkAlarm::check() {
    // A port the operator switched off leaves nothing to wait for, whatever the timer does.
    measuring_ = (sources_.measuring() && port_.isOpen()) ||
                 (measuring_ && sources_.reconnecting() && !sources_.emulating());
    journal_.link({measuring_, link_.repliesFiled(), port_.port(), window_.linkLimitMs()});
    if (!journal_.linkAlarm()) return;
    const auto& boxes = window_.SpeakerBox;
    if (std::none_of(boxes.begin(), boxes.end(), [](const CheckBox& b) { return b.checked(); }))
        return;
    speaker_.beep(kHighToneHz, kToneMs);
    speaker_.beep(kLowToneHz, kToneMs);
}

}  // namespace zeadc
