#pragma once

// The program's own pictures (tool buttons, menu items, the tray and the program's icon),
// drawn by the front end. Every one of them is painted: a test walks this list.

namespace zeadc {

enum class Glyph : int {
    None,  // no picture
    Start,
    Stop,
    Save,
    View,
    Print,
    Exit,
    Port,
    Inputs,
    Outputs,
    Emulation,
    Offsets,
    Readings,
    Alarm,
    Detail,
    Publish,
    Colours,
    Tray,
    Channel1,  // the indicator toggles, channels 1..5 in order
    Channel2,
    Channel3,
    Channel4,
    Channel5,
    Help,
    About,
    Restore,
    App,
    Count,
};

}  // namespace zeadc
