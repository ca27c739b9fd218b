#pragma once

// The program's own pictures for tool buttons, menu items and the tray, drawn in code.

#include <QIcon>

#include "platform/Glyph.h"

namespace zeadc {

// No icon for Glyph::None.
QIcon glyphIcon(Glyph glyph);
QIcon applicationIcon();

}  // namespace zeadc
