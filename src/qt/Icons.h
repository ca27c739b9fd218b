#pragma once

// The program's own pictures for tool buttons, menu items and the tray, drawn in code.

#include <QIcon>
#include <string>

namespace zeadc {

QIcon glyphIcon(const std::string& glyph);
QIcon applicationIcon();

}  // namespace zeadc
