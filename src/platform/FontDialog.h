#pragma once

// The font-choice dialog: the service the front end provides, and the dialog component a
// window keeps (FontDialog1), which remembers the font last chosen in it.

#include <optional>

#include "platform/Controls.h"

namespace zeadc {

class FontChooser {
  public:
    virtual ~FontChooser() = default;
    // Shows the dialog modally, starting from initial: face, size, style and colour. The
    // font the operator confirmed, or nothing when the dialog was cancelled.
    virtual std::optional<Font> chooseFont(const Font& initial) = 0;
};

class FontDialog {
  public:
    explicit FontDialog(FontChooser& chooser) : chooser_(chooser) {}

    // Opens with the dialog's own last font; true when the operator confirmed, and font()
    // is then the choice.
    bool Execute() {
        auto chosen = chooser_.chooseFont(font_);
        if (!chosen) return false;
        font_ = *chosen;
        return true;
    }
    const Font& font() const { return font_; }

  private:
    FontChooser& chooser_;
    Font font_;  // "MS Sans Serif" 8 pt until the first choice
};

}  // namespace zeadc
