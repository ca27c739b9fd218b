#pragma once

// A window model: caption, geometry, colour and visibility, plus the list of its
// controls in creation order, which the generic view renders.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Color.h"
#include "platform/Controls.h"
#include "platform/Observers.h"

namespace zeadc {

enum class BorderStyle { Sizeable, Single, ToolWindow, SizeToolWin };

// What the window manager draws around a window (title bar and borders), in pixels.
struct FrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};

class Form {
  public:
    Form(std::string name, std::string caption)
        : name_(std::move(name)), caption_(std::move(caption)) {}
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setBounds(int left, int top, int width, int height);
    void setSize(int width, int height) { setBounds(left_, top_, width, height); }
    void setPosition(int left, int top) { setBounds(left, top, width_, height_); }
    // Client area, as the window system reports it after a resize.
    // The window with its frame, which the placement rules measure: left and top are the
    // frame's already; the frame is nothing until the view learns it from the desktop.
    const FrameMargins& frame() const { return frame_; }
    int outerWidth() const { return width_ + frame_.left + frame_.right; }
    int outerHeight() const { return height_ + frame_.top + frame_.bottom; }
    // Told by the view. `settled`: the frame drawn around this window once shown, after
    // which its placement stays where it is.
    void setFrame(const FrameMargins& frame, bool settled);
    // Places the window by `rule` now, and again each time its frame or what the rule
    // measures becomes known, until its own frame has settled.
    void placeBy(std::function<void()> rule);
    void placeAgain() {
        if (placement_) placement_();
    }
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    void setClientSize(int w, int h) { clientWidth_ = w, clientHeight_ = h; }

    int minWidth() const { return minWidth_; }
    int minHeight() const { return minHeight_; }
    int maxWidth() const { return maxWidth_; }  // 0: no limit
    int maxHeight() const { return maxHeight_; }
    void setSizeLimits(int minW, int minH, int maxW = 0, int maxH = 0);
    // Both limits equal to the size.
    void setFixedSize(int w, int h);

    Color color() const { return color_; }
    void setColor(Color c);
    bool visible() const { return visible_; }
    void show();
    void hide();
    bool stayOnTop() const { return stayOnTop_; }
    void setStayOnTop(bool s) { stayOnTop_ = s; }
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle b) { borderStyle_ = b; }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    // Without title-bar buttons the window is left through its own buttons (onManagerCloseBox).
    bool titleButtons() const { return titleButtons_; }
    void setTitleButtons(bool b) { titleButtons_ = b; }
    // The control that has the input focus within this window, as the view reports it;
    // null when none has. It stays while the window itself is inactive.
    Control* activeControl() const { return activeControl_; }
    void setActiveControl(Control* c) { activeControl_ = c; }

    // Places the window as the settings windows do: its frame above the bottom of the
    // desktop by 60 pixels, centred horizontally (halves to even).
    void placeLowCentre(int desktopWidth, int desktopHeight);

    const std::vector<Control*>& controls() const { return controls_; }
    Control* findControl(const std::string& name) const;

    using Observer = std::function<void()>;
    [[nodiscard]] Subscription subscribe(Observer o) { return observers_.add(std::move(o)); }
    // Told when the frame changed, after the window was placed again.
    [[nodiscard]] Subscription subscribeFrame(Observer o) {
        return frameObservers_.add(std::move(o));
    }

    // Run by the view when the operator closes the window with its close box.
    std::function<void()> onClose;
    // A window without title-bar buttons may still get a close box from the window manager:
    // run in place of a close, it is the window's own way out; the window closes only
    // when that hides it.
    std::function<void()> onManagerCloseBox;
    std::function<void()> onShow;

  protected:
    // Adds a control to the layout, optionally inside a parent, at a position.
    template <typename C>
    C& add(C& control, Control* parent, int left, int top, int width, int height) {
        control.setParent(parent);
        control.setBounds(left, top, width, height);
        controls_.push_back(&control);
        return control;
    }
    void changed();

  private:
    std::string name_;
    std::string caption_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    FrameMargins frame_;
    std::function<void()> placement_;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    Color color_ = clBtnFace;
    bool visible_ = false;
    bool stayOnTop_ = false;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    Font font_;
    bool titleButtons_ = true;
    Control* activeControl_ = nullptr;
    std::vector<Control*> controls_;
    ObserverList observers_;
    ObserverList frameObservers_;
};

}  // namespace zeadc
