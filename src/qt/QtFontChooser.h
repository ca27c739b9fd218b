#pragma once

// The font-choice dialog: face, size and style from Qt's font dialog, and the colour from
// the sixteen standard colours, as the font dialogs of Windows offer them.

#include "platform/FontDialog.h"

class QWidget;

namespace zeadc {

class QtFontChooser final : public FontChooser {
  public:
    std::optional<Font> chooseFont(const Font& initial) override;
};

}  // namespace zeadc
