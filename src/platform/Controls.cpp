/*
 * Holds the state of the controls and reports its changes. Setters store the new value first and
 * then call changed(), which notifies the observers, so a view reading the control back finds the
 * new state. Many return early when nothing differs, which also stops two controls that set each
 * other from looping. Operator handlers run last, after the observers; Edit and CheckBox keep them
 * out of their plain setters, while RadioButton, ComboBox and RangeControl run them from setters
 * too.
 */
#include "platform/Controls.h"

#include <algorithm>

namespace zeadc {

void Control::setBounds(int left, int top, int width, int height) {
    Bounds b{left, top, width, height};
    if (b.left == bounds_.left && b.top == bounds_.top && b.width == bounds_.width &&
        b.height == bounds_.height)
        return;
    bounds_ = b;
    changed();
}

void Control::setHint(std::string hint) {
    if (hint_ == hint) return;
    hint_ = std::move(hint);
    changed();
}

void Control::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    changed();
}

void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    changed();
}

void Control::setColor(Color c) {
    // The same colour still counts while the parent's is shown. Panel's constructor sets
    // clBtnFace, already the default value, and needs this call to give it a background of its
    // own.
    if (color_ == c && !parentColor_) return;
    color_ = c;
    parentColor_ = false;
    changed();
}

void Control::setFont(const Font& f) {
    font_ = f;
    changed();
}

void Control::setFontColor(Color c) {
    if (font_.color == c) return;
    font_.color = c;
    changed();
}

void Control::changed() {
    observers_.notify();
}

void Edit::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    showsEnd_ = false;
    changed();
}

// Does not run onChange, just as setText() does not; only typeText() does.
void Edit::appendText(std::string_view more) {
    if (more.empty()) return;
    text_ += more;
    showsEnd_ = true;
    changed();
}

void Edit::typeText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    changed();
    // A handler may call setText() here without coming back to itself.
    if (onChange) onChange();
}

void Label::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed();
}

void Label::setTransparent(bool t) {
    if (transparent_ == t) return;
    transparent_ = t;
    changed();
}

void Label::setCentred(bool c) {
    if (centred_ == c) return;
    centred_ = c;
    changed();
}

void Image::setPicture(std::shared_ptr<const Picture> picture) {
    picture_ = std::move(picture);
    changed();
}

void Image::setStretch(bool s) {
    if (stretch_ == s) return;
    stretch_ = s;
    changed();
}

void Button::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed();
}

void Button::click() {
    // An empty handler must not be called: std::function would throw.
    if (enabled() && onClick) onClick();
}

void CheckBox::setChecked(bool c) {
    if (checked_ == c) return;
    checked_ = c;
    changed();
}

void CheckBox::clickTo(bool c) {
    if (checked_ == c) return;
    // The state changes before onClick, so the handler reads the new value from checked().
    setChecked(c);
    if (onClick) onClick();
}

void RadioButton::setChecked(bool c) {
    if (checked_ == c) return;
    // Set before the others are cleared, so an observer of a cleared button already finds this one
    // checked.
    checked_ = c;
    if (c && group_) {
        for (RadioButton* other : *group_)
            if (other != this && other->checked_) {
                // Cleared directly, so the loop does not enter setChecked() again for each button.
                // onClick runs only for the button that became checked, once the group is settled.
                other->checked_ = false;
                other->changed();
            }
    }
    changed();
    if (c && onClick) onClick();
}

void Memo::setLines(std::vector<std::string> lines) {
    if (lines == lines_) return;
    lines_ = std::move(lines);
    changed();
}

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // Hints and the index belong to the old list. The text stays and onChange does not run, so
    // hints and a selection have to be set after the items.
    itemHints_.clear();
    itemIndex_ = -1;
    changed();
}

void ComboBox::setItemHints(std::vector<std::string> hints) {
    itemHints_ = std::move(hints);
    changed();
}

void ComboBox::setItemIndex(int index) {
    // With three items, index 3 becomes -1, no selection. Losing the selection leaves the text as
    // it was.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    if (index >= 0) text_ = items_[static_cast<std::size_t>(index)];
    changed();
    if (onChange) onChange();
}

void ComboBox::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    // Typed text selects the item it matches exactly, as a drop-down list does.
    const auto it = std::find(items_.begin(), items_.end(), text_);
    // Among equal items the first one is selected.
    itemIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    changed();
    if (onChange) onChange();
}

void RangeControl::setPosition(int p) {
    // Clamped before the comparison: at 100 in a range of 0..100, asking for 150 changes nothing
    // and runs no handler.
    p = std::clamp(p, min_, max_);
    if (p == position_) return;
    position_ = p;
    changed();
    if (onChange) onChange();
}

void RangeControl::setRange(int min, int max) {
    min_ = min;
    max_ = max;
    // A position of 80 becomes 50 when the range shrinks to 0..50, without running onChange. min
    // must not exceed max, or std::clamp is undefined.
    position_ = std::clamp(position_, min_, max_);
    changed();
}

void Panel::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed();
}

void Panel::setBevelOuter(Bevel b) {
    if (bevelOuter_ == b) return;
    bevelOuter_ = b;
    changed();
}

void Panel::setBevelInner(Bevel b) {
    if (bevelInner_ == b) return;
    bevelInner_ = b;
    changed();
}

void StatusBar::setPanelWidths(const std::vector<int>& widths) {
    // Panels that remain keep their text; added ones start empty.
    panels_.resize(widths.size());
    for (std::size_t i = 0; i < widths.size(); ++i) panels_[i].width = widths[i];
    changed();
}

void StatusBar::setPanelText(std::size_t i, std::string text) {
    // An index past the end is ignored here, while panel() throws for it.
    if (i >= panels_.size()) return;
    if (panels_[i].text == text) return;
    panels_[i].text = std::move(text);
    changed();
}

}  // namespace zeadc
