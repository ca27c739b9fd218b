#include "alarms/LinkAlarm.h"

#include <algorithm>

namespace zeadc {

void LinkAlarm::check() {
    measuring_ = sources_.measuring() || (measuring_ && sources_.reconnecting());
    journal_.link({measuring_, link_.repliesFiled(), port_.port(), window_.linkLimitMs()});
    if (!journal_.linkAlarm()) return;
    const auto& boxes = window_.SpeakerBox;
    if (std::none_of(boxes.begin(), boxes.end(), [](const CheckBox& b) { return b.checked(); }))
        return;
    speaker_.beep(kHighToneHz, kToneMs);
    speaker_.beep(kLowToneHz, kToneMs);
}

}  // namespace zeadc
