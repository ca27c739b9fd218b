#pragma once

// The printer as the print commands use it: a print dialog made for each print, then one
// document drawn in device units from the top left of the printable area.

#include <string>

#include "platform/Canvas.h"
#include "platform/Picture.h"

namespace zeadc {

class Printer {
  public:
    virtual ~Printer() = default;
    // Shows the print dialog (printer and its settings); true when the operator confirms.
    virtual bool printDialog() = 0;
    virtual void beginDoc() = 0;
    virtual void endDoc() = 0;
    // Drops a document begun but not ended (an error while drawing it).
    virtual void abortDoc() = 0;
    virtual int pageWidth() const = 0;
    // The picture scaled into dest.
    virtual void stretchDraw(const Rect& dest, const Picture& picture) = 0;
    // Text in the printer's default font with its top-left corner at (x, y).
    virtual void textOut(int x, int y, const std::string& text) = 0;
};

}  // namespace zeadc
