#pragma once

// Fonts and colours of the window models as Qt's, and back.

#include <QColor>
#include <QFont>

#include "platform/Color.h"
#include "platform/Controls.h"

namespace zeadc {

QColor toQColor(Color c);
Color fromQColor(const QColor& c);
// The Windows faces the layouts were designed with are shown by their Linux stand-ins.
QFont toQFont(const Font& f);
// The face, size and style of a Qt font with the given colour; sizes in points.
Font fromQFont(const QFont& q, Color color);

}  // namespace zeadc
