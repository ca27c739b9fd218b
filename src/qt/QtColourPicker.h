#pragma once

// The colour dialog on Qt: the standard QColorDialog, modal over the window that asked.

#include "platform/Dialogs.h"

namespace zeadc {

class QtColourPicker final : public ColourPicker {
  public:
    std::optional<Color> pick(Color initial) override;
};

}  // namespace zeadc
