#pragma once

// Headless control models. A window keeps its state in its controls, other windows
// read them, and one generic view renders any of them. Every setter notifies the
// observers only when the value really changes.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Color.h"
#include "platform/Observers.h"

namespace zeadc {

enum class ControlKind {
    Edit,
    Label,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,
    UpDown,
    TrackBar,
    Panel,
    Button,
    SpeedButton,
    StatusBar,
    Image,
    Memo,
};

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class Bevel { None, Raised, Lowered };

struct Font {
    std::string name = "MS Sans Serif";
    int size = 8;  // points; 0 means use pixelHeight
    int pixelHeight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    Color color = clWindowText;
    bool operator==(const Font&) const = default;
};

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Control {
  public:
    Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    // Layout: position relative to the parent control (or the form's client area).
    Control* parent() const { return parent_; }
    void setParent(Control* parent) { parent_ = parent; }
    const Bounds& bounds() const { return bounds_; }
    void setBounds(int left, int top, int width, int height);
    Align align() const { return align_; }
    void setAlign(Align a) { align_ = a; }
    // Kept at this distance from the parent's right edge when the parent resizes (0: off).
    int rightMargin() const { return rightMargin_; }
    void setRightMargin(int m) { rightMargin_ = m; }
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    Color color() const { return color_; }
    // Setting a colour gives the control a background of its own; until then it shows
    // its parent's.
    void setColor(Color c);
    bool parentColor() const { return parentColor_; }
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    void setFontColor(Color c);
    Color fontColor() const { return font_.color; }

    // Observers are told after any change of the model.
    using Observer = std::function<void()>;
    [[nodiscard]] Subscription subscribe(Observer observer) {
        return observers_.add(std::move(observer));
    }

  protected:
    void changed();

  private:
    ControlKind kind_;
    std::string name_;
    Control* parent_ = nullptr;
    Bounds bounds_;
    Align align_ = Align::None;
    int rightMargin_ = 0;
    std::string hint_;
    bool visible_ = true;
    bool enabled_ = true;
    Color color_ = clBtnFace;
    bool parentColor_ = true;
    Font font_;
    ObserverList observers_;
};

class Edit : public Control {
  public:
    explicit Edit(std::string name, std::string text = {})
        : Control(ControlKind::Edit, std::move(name)), text_(std::move(text)) {
        setColor(clWindow);
    }
    const std::string& text() const { return text_; }
    // A change made by the program: the field shows the start of the text (of a number,
    // its integer part), as a field of the system does, whether or not it has the focus.
    void setText(std::string text);
    // The program adds to the end of the text (the formula keypad): the field shows the
    // end, where the operator goes on.
    void appendText(std::string_view more);
    bool showsEnd() const { return showsEnd_; }
    // A change typed by the operator: also runs onChange.
    void typeText(std::string text);
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    // A password field: the screen shows a mark for each character, and nothing can be
    // copied out of it.
    bool masked() const { return masked_; }
    void setMasked(bool m) { masked_ = m; }
    std::function<void()> onChange;
    // A key released while the field has the focus (auto-repeat excluded).
    std::function<void()> onKeyUp;
    // A mouse button released over the field.
    std::function<void()> onMouseUp;

  private:
    std::string text_;
    bool readOnly_ = false;
    bool showsEnd_ = false;
    bool masked_ = false;
};

class Label : public Control {
  public:
    explicit Label(std::string name, std::string caption = {})
        : Control(ControlKind::Label, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    bool transparent() const { return transparent_; }
    void setTransparent(bool t);
    // The caption centred in the label's width instead of from its left edge.
    bool centred() const { return centred_; }
    void setCentred(bool c);
    // A click is a press and a release on the label; the release comes to the label
    // wherever the mouse is by then.
    std::function<void()> onClick;
    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;

  private:
    std::string caption_;
    bool transparent_ = true;
    bool centred_ = false;
};

class Button : public Control {
  public:
    explicit Button(std::string name, std::string caption = {},
                    ControlKind kind = ControlKind::Button)
        : Control(kind, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    // Runs onClick when enabled, as a press of the operator or a click from code.
    void click();
    std::function<void()> onClick;
    // Picture of a picture button, by the name the front end paints it under; empty: none.
    const std::string& glyph() const { return glyph_; }
    void setGlyph(std::string glyph) { glyph_ = std::move(glyph); }

  private:
    std::string caption_;
    std::string glyph_;
};

class CheckBox : public Control {
  public:
    explicit CheckBox(std::string name, std::string caption = {})
        : Control(ControlKind::CheckBox, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    bool checked() const { return checked_; }
    // Code setting the state (a stored setting restored): the operator's handler does not
    // run.
    void setChecked(bool c);
    // The operator's click, leaving the box checked or not: runs onClick when it changed.
    void clickTo(bool c);
    std::function<void()> onClick;

  private:
    std::string caption_;
    bool checked_ = false;
};

class RadioButton : public Control {
  public:
    explicit RadioButton(std::string name, std::string caption = {})
        : Control(ControlKind::RadioButton, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    bool checked() const { return checked_; }
    // Checking one clears the other buttons of the same group (same parent).
    void setChecked(bool c);
    void setGroup(std::vector<RadioButton*>* group) { group_ = group; }
    std::function<void()> onClick;

  private:
    std::string caption_;
    bool checked_ = false;
    std::vector<RadioButton*>* group_ = nullptr;
};

class ComboBox : public Control {
  public:
    explicit ComboBox(std::string name) : Control(ControlKind::ComboBox, std::move(name)) {
        setColor(clWindow);
    }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    // A hint for each item, shown over it in the open list; setItems clears them.
    const std::vector<std::string>& itemHints() const { return itemHints_; }
    void setItemHints(std::vector<std::string> hints);
    // -1 when no item is selected.
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);
    // The text in the edit part: the selected item, or what the operator typed.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool editable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    std::function<void()> onChange;

  private:
    std::vector<std::string> items_;
    std::vector<std::string> itemHints_;
    int itemIndex_ = -1;
    std::string text_;
    bool editable_ = true;
};

// A position within a range: the up-down and the track bar.
class RangeControl : public Control {
  public:
    RangeControl(ControlKind kind, std::string name, int max)
        : Control(kind, std::move(name)), max_(max) {}
    int position() const { return position_; }
    // Clamped into min..max; runs onChange when the position changes.
    void setPosition(int p);
    int min() const { return min_; }
    int max() const { return max_; }
    void setRange(int min, int max);
    std::function<void()> onChange;

  private:
    int position_ = 0;
    int min_ = 0;
    int max_;
};

class UpDown : public RangeControl {
  public:
    explicit UpDown(std::string name) : RangeControl(ControlKind::UpDown, std::move(name), 100) {}
};

class TrackBar : public RangeControl {
  public:
    explicit TrackBar(std::string name)
        : RangeControl(ControlKind::TrackBar, std::move(name), 10) {}
};

class Panel : public Control {
  public:
    explicit Panel(std::string name, std::string caption = {})
        : Control(ControlKind::Panel, std::move(name)), caption_(std::move(caption)) {
        setColor(clBtnFace);
    }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    Bevel bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(Bevel b);
    Bevel bevelInner() const { return bevelInner_; }
    void setBevelInner(Bevel b);
    bool borderSingle() const { return borderSingle_; }
    void setBorderSingle(bool b) { borderSingle_ = b; }
    std::function<void()> onClick;
    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;

  private:
    std::string caption_;
    Bevel bevelOuter_ = Bevel::Raised;
    Bevel bevelInner_ = Bevel::None;
    bool borderSingle_ = false;
};

class GroupBox : public Control {
  public:
    explicit GroupBox(std::string name, std::string caption = {})
        : Control(ControlKind::GroupBox, std::move(name)), caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }

  private:
    std::string caption_;
};

class StatusBar : public Control {
  public:
    explicit StatusBar(std::string name) : Control(ControlKind::StatusBar, std::move(name)) {}
    struct PanelItem {
        int width = 50;
        std::string text;
    };
    void setPanelWidths(const std::vector<int>& widths);
    std::size_t panelCount() const { return panels_.size(); }
    const PanelItem& panel(std::size_t i) const { return panels_.at(i); }
    void setPanelText(std::size_t i, std::string text);

  private:
    std::vector<PanelItem> panels_;
};

// A multi-line text (the hidden list of detail-log lines, the help text).
class Memo : public Control {
  public:
    explicit Memo(std::string name) : Control(ControlKind::Memo, std::move(name)) {
        setColor(clWindow);
    }
    std::vector<std::string>& lines() { return lines_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // New lines, told to the view.
    void setLines(std::vector<std::string> lines);

  private:
    std::vector<std::string> lines_;
};

class Canvas;
struct Picture;

// A picture surface: either drawn on through its Canvas service (the chart), or showing
// a decoded picture (a picture file, the About window's background).
class Image : public Control {
  public:
    explicit Image(std::string name) : Control(ControlKind::Image, std::move(name)) {}
    Canvas* canvas() const { return canvas_; }
    void setCanvas(Canvas* c) { canvas_ = c; }
    // Tells views that the picture changed and should be repainted (coalesced by the view).
    void invalidate() { changed(); }

    // The decoded picture shown; null for none. Shared, so views keep it cheaply.
    const std::shared_ptr<const Picture>& picture() const { return picture_; }
    void setPicture(std::shared_ptr<const Picture> picture);
    // Drawn scaled to the control's size instead of at its own size from the top left.
    bool stretch() const { return stretch_; }
    void setStretch(bool s);

  private:
    Canvas* canvas_ = nullptr;
    std::shared_ptr<const Picture> picture_;
    bool stretch_ = false;
};

// N controls named prefix + first, prefix + (first + step), ..., each made from its name and
// the same further arguments (a text, a caption).
template <typename C, std::size_t N, typename... Args>
std::array<C, N> numberedControls(int first, int step, const std::string& prefix,
                                  const Args&... args) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<C, N>{
            C{prefix + std::to_string(first + step * static_cast<int>(I)), args...}...};
    }
    (std::make_index_sequence<N>{});
}

// N controls named as numberedControls names them, the k-th of them (from 1) captioned
// captionOf(k).
template <typename C, std::size_t N, typename CaptionOf>
std::array<C, N> numberedControlsCaptioned(int first, int step, const std::string& prefix,
                                           CaptionOf captionOf) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<C, N>{C{prefix + std::to_string(first + step * static_cast<int>(I)),
                                  captionOf(static_cast<int>(I) + 1)}...};
    }
    (std::make_index_sequence<N>{});
}

}  // namespace zeadc
