#pragma once

// Applies the shared colours of MeasurementState to the controls the windows declare.
// Header only, so a window's creation handler can colour itself the same way.

#include "core/MeasurementState.h"
#include "window/Window.h"

namespace zeadc {

inline Color colourOf(const MeasurementState& state, const ColourUse& use) {
    switch (use.source) {
        case ColourUse::Source::Channel:
            return state.ChannelColor.at(static_cast<std::size_t>(use.channel - 1));
        case ColourUse::Source::Grid:
            return state.GridColor;
        case ColourUse::Source::Back:
            break;
    }
    return state.BackColor;
}

inline void applyColour(const MeasurementState& state, Form& window, const ColourUse& use) {
    const Color c = colourOf(state, use);
    if (!use.control) {
        window.setColor(c);
    } else if (use.part == ColourUse::Part::Font) {
        use.control->setFontColor(c);
    } else {
        use.control->setColor(c);
    }
}

// One window's declared colours (its creation handler's colouring).
inline void applyColours(const MeasurementState& state, Window& window) {
    ColourUses uses;
    window.colourUses(uses);
    for (const ColourUse& use : uses) applyColour(state, window.form(), use);
}

// One colour, newly set, to every control of every registered window that declares it.
// Channel is 1..5 for Source::Channel and ignored otherwise.
inline void pushColour(const MeasurementState& state, const Windows& windows,
                       ColourUse::Source source, int channel) {
    for (Window* w : windows.list()) {
        ColourUses uses;
        w->colourUses(uses);
        for (const ColourUse& use : uses)
            if (use.source == source &&
                (source != ColourUse::Source::Channel || use.channel == channel))
                applyColour(state, w->form(), use);
    }
}

}  // namespace zeadc
