#pragma once

// The front end's picture services, handed to the windows as one group.

#include "platform/Picture.h"
#include "platform/PictureDialogs.h"
#include "platform/Printer.h"

namespace zeadc {

struct PictureServices {
    // The chart picture as drawn, for the snapshot.
    const PixelSource& chart;
    PictureDialogs& dialogs;
    Printer& printer;
    PictureCodecs& codecs;
};

}  // namespace zeadc
