#pragma once

// How each kind of control is shown. One class per kind makes the kind's widget and brings
// it in line with the model: its text and state, its font colour and its background; the
// place, font and hint are brought in line for every kind alike. A colour the model holds
// therefore reaches the screen for every kind, or is dropped in one visible place.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Controls.h"

namespace zeadc {

class FramePacer;

// Runs a handler of the model as an operator's event (through the dispatcher).
using EventRunner = std::function<void(const std::function<void()>&)>;

class ControlView {
  public:
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    Control& control() const { return control_; }
    QWidget* widget() const { return widget_; }
    // Brings the widget in line with the model, setting only what differs from it, so the
    // field the operator is typing into is never clobbered.
    void sync();

  protected:
    ControlView(Control& control, QWidget* widget) : control_(control), widget_(widget) {}
    // The kind's own part: text, state, font colour and background.
    virtual void syncKind() = 0;

  private:
    void syncPlace();
    void syncFont();

    Control& control_;
    QWidget* widget_;
    // Building a QFont is dear and value fields change every tick: only when the model's did.
    std::optional<Font> shownFont_;
};

// The view of a control, its widget made inside parent.
// A picture's view repaints on the pacer's frames.
std::unique_ptr<ControlView> makeControlView(Control& control, QWidget* parent,
                                             const EventRunner& run, FramePacer& pacer);

}  // namespace zeadc
