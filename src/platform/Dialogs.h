#pragma once

// The standard colour-choice dialog: a service the front end implements, and the
// component a window holds, which remembers the colour last chosen in it.

#include <optional>
#include <string>
#include <utility>

#include "platform/Color.h"

namespace zeadc {

class ColourPicker {
  public:
    virtual ~ColourPicker() = default;
    // Lets the operator choose a colour, starting from initial; empty when cancelled.
    virtual std::optional<Color> pick(Color initial) = 0;
};

class ColorDialog {
  public:
    ColorDialog(std::string name, ColourPicker& picker)
        : name_(std::move(name)), picker_(&picker) {}

    const std::string& name() const { return name_; }
    // The colour last chosen in this dialog; black until the first choice.
    Color color() const { return color_; }
    // Opens the dialog at color(); true, with color() the choice, when confirmed.
    bool execute() {
        const std::optional<Color> chosen = picker_->pick(color_);
        if (!chosen) return false;
        color_ = *chosen;
        return true;
    }

  private:
    std::string name_;
    ColourPicker* picker_;
    Color color_ = clBlack;
};

}  // namespace zeadc
