#pragma once

// Every service the program is built with, on fakes: boxes that record, virtual time, a
// scripted serial port, a fixed desktop and clock, a recording speaker, canvas and shell,
// scripted dialogs and the picture fakes.

#include "platform/Dispatcher.h"
#include "platform/Services.h"
#include "platform/Timer.h"
#include "support/Dates.h"
#include "support/FakeSerialPort.h"
#include "support/Fakes.h"
#include "support/PictureFakes.h"
#include "support/RecordingCanvas.h"

namespace zeadc::test {

struct FakeServices {
    RecordingBoxes boxView;
    MessageBoxes boxes{boxView};
    EventDispatcher dispatcher{boxes};
    VirtualScheduler scheduler{&dispatcher};
    FakeSerialPort port;
    FixedDesktop desktop{{1920, 1080}};
    FixedClock clock{at(2007, 1, 1)};
    RecordingSpeaker speaker;
    RecordingCanvas canvas;
    FakeShell shell;
    ScriptedPicker picker;
    ScriptedFonts fonts;
    FakePictureServices pictures;
    Services services{port,  scheduler,  desktop, clock, speaker,          canvas,
                      shell, dispatcher, picker,  fonts, pictures.services};
};

}  // namespace zeadc::test
