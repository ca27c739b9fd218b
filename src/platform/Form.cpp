/*
 * Keeps a window's state and tells its observers after a change. Size changes meet in setBounds,
 * which applies the limits and stays silent when nothing differs; placement rules reach it through
 * setPosition, so a frame change can move the window and notify both observer lists.
 */
#include "platform/Form.h"

#include "platform/Conversions.h"

namespace zeadc {

void Form::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    changed();
}

void Form::setBounds(int left, int top, int width, int height) {
    // Minimum first, maximum last: where the two conflict, the maximum wins. A limit of 0 or less
    // is off.
    if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
    if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
    if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
    if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed();
}

void Form::setSizeLimits(int minW, int minH, int maxW, int maxH) {
    minWidth_ = minW;
    minHeight_ = minH;
    maxWidth_ = maxW;
    maxHeight_ = maxH;
    setBounds(left_, top_, width_, height_);
}

void Form::setFixedSize(int w, int h) {
    setSizeLimits(w, h, w, h);
    // Matters when w or h is 0: such a limit clamps nothing, so the call above kept the old size.
    setBounds(left_, top_, w, h);
}

void Form::setColor(Color c) {
    if (color_ == c) return;
    color_ = c;
    changed();
}

void Form::show() {
    const bool wasVisible = visible_;
    visible_ = true;
    // Showing a window that is open already brings it up again: tell the view either way.
    changed();
    if (!wasVisible && onShow) onShow();
}

void Form::hide() {
    if (!visible_) return;
    visible_ = false;
    changed();
}

void Form::setFrame(const FrameMargins& frame, bool settled) {
    if (frame != frame_) {
        frame_ = frame;
        placeAgain();
        frameObservers_.notify();
    }
    // Dropped only after placeAgain, so the settled frame still gets its placement.
    if (settled) placement_ = nullptr;
}

void Form::placeBy(std::function<void()> rule) {
    placement_ = std::move(rule);
    placeAgain();
}

void Form::placeLowCentre(int desktopWidth, int desktopHeight) {
    placeBy([this, desktopWidth, desktopHeight] {
        // Outer sizes are read at each run, the desktop size is fixed at the call. Desktop
        // 1920x1080, outer 801x600: top 420, left 559.5, rounded to 560.
        const int top = desktopHeight - outerHeight() - 60;
        const auto left =
            roundHalfEven(static_cast<long double>(desktopWidth - outerWidth()) / 2.0L);
        setPosition(static_cast<int>(left), top);
    });
}

Control* Form::findControl(const std::string& name) const {
    for (Control* c : controls_)
        if (c->name() == name) return c;
    return nullptr;
}

void Form::changed() {
    observers_.notify();
}

}  // namespace zeadc
