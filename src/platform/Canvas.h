#pragma once

// Drawing on a picture with pen, brush and font, with the window system's rules:
// a line's end point is not painted; pen width 0 draws 1 pixel; text is drawn
// opaque on the brush colour in the picture's default font.

#include <string>

#include "platform/Color.h"

namespace zeadc {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void setPenColor(Color c) = 0;
    virtual void setPenWidth(int w) = 0;
    virtual void setBrushColor(Color c) = 0;
    virtual void setFontColor(Color c) = 0;

    virtual void moveTo(int x, int y) = 0;
    // Draws from the pen position to (x, y), leaving (x, y) unpainted; the pen moves there.
    virtual void lineTo(int x, int y) = 0;
    // Fills the rectangle with the brush colour.
    virtual void fillRect(const Rect& r) = 0;
    // UTF-8 text with its top-left corner at (x, y).
    virtual void textOut(int x, int y, const std::string& text) = 0;
    // Copies a rectangle of this picture onto another place of the same picture
    // (overlapping allowed); both rectangles have the same size.
    virtual void copyRect(const Rect& dest, const Rect& source) = 0;
};

}  // namespace zeadc
