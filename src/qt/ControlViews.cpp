/*
 * Builds the Qt widget for each control of the program's own form model and keeps the two in step.
 * makeControlView picks a view by the control's kind; the view makes its widget and connects it,
 * so that what the operator does runs through the EventRunner into the model. The other way,
 * sync() copies place, font and then the kind's own state from the model to the widget. Most
 * setters are called only on a difference, which keeps a repeated sync cheap and leaves the cursor
 * and the scroll position alone. The views and their handlers hold references to the controls, so
 * a control must outlive its view and widget.
 */
#include "qt/ControlViews.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <initializer_list>

#include "qt/DecodedPictureView.h"
#include "qt/Icons.h"
#include "qt/PictureView.h"
#include "qt/QtCanvas.h"
#include "qt/QtFonts.h"

namespace zeadc {

namespace {

using Roles = std::initializer_list<QPalette::ColorRole>;

// The font colour on the roles the widget draws its text with. A disabled control keeps
// the style's grey, as a disabled control of the system does.
void showFontColour(QWidget* w, Color colour, Roles roles) {
    // All roles are changed in one copy of the palette and handed over once, because setPalette
    // sends change events and repaints even for a single role.
    const QColor c = toQColor(colour);
    QPalette p = w->palette();
    bool differs = false;
    for (QPalette::ColorRole role : roles)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            if (p.color(group, role) != c) {
                p.setColor(group, role, c);
                differs = true;
            }
    if (differs) w->setPalette(p);
}

// The control's own colour on the role the widget fills its background with, and on the
// roles its frame fills a field with; a control without a colour of its own lets its
// parent show through.
void showBackground(QWidget* w, const Control& control, Roles fieldRoles = {}) {
    // A widget that paints its own field, such as a line edit given Base, is not filled behind it
    // as well. A label with its own colour passes no field roles and is filled; with the parent's
    // colour nothing is filled and the palette is left as it is.
    const bool fill = fieldRoles.size() == 0 && !control.parentColor();
    if (w->autoFillBackground() != fill) w->setAutoFillBackground(fill);
    if (control.parentColor()) return;
    const QColor c = toQColor(control.color());
    QPalette p = w->palette();
    bool differs = false;
    auto show = [&](QPalette::ColorRole role) {
        if (p.color(role) == c) return;
        // setColor without a group writes the role for the active, inactive and disabled states
        // together, so unlike the font colour this one also shows on a disabled control.
        p.setColor(role, c);
        differs = true;
    };
    show(w->backgroundRole());
    for (QPalette::ColorRole role : fieldRoles) show(role);
    if (differs) w->setPalette(p);
}

// The up-down's spin box and the track bar's slider show a range control alike.
template <typename RangeWidget>
void syncRange(const RangeControl& range, RangeWidget* w) {
    // setRange can clamp the old value, and without the blocker valueChanged would carry that
    // passing value into the model. The range goes first because setValue clamps too: a new widget
    // spans 0 to 99, so for a model of 0 to 500 at 300, setting the value first would leave 99.
    const QSignalBlocker block(w);
    if (w->minimum() != range.min() || w->maximum() != range.max())
        w->setRange(range.min(), range.max());
    if (w->value() != range.position()) w->setValue(range.position());
}

template <typename W>
void showText(W* w, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (w->text() != t) w->setText(t);
}

// A check box and a radio button show their caption, state and colours alike.
template <typename Checkable>
void showCheckable(QAbstractButton* b, const Checkable& model) {
    // No signal blocker is needed here: setChecked emits toggled, while the views listen to
    // clicked, which only a real click or a call of click() emits.
    showText(b, model.caption());
    if (b->isChecked() != model.checked()) b->setChecked(model.checked());
    showFontColour(b, model.fontColor(), {QPalette::WindowText});
    showBackground(b, model);
}

// Lets a view see its widget's events without taking any.
class EventHook : public QObject {
  public:
    // The watched widget becomes the hook's parent and deletes it, so callers create one with new
    // and keep no pointer. The callback runs before the widget handles the event itself; returning
    // false from the filter lets the event go on to the widget.
    EventHook(QObject* watched, std::function<void(QEvent*)> onEvent)
        : QObject(watched), onEvent_(std::move(onEvent)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        onEvent_(event);
        return false;
    }

  private:
    std::function<void(QEvent*)> onEvent_;
};

class EditView final : public ControlView {
  public:
    EditView(Edit& edit, QWidget* parent, const EventRunner& run)
        : ControlView(edit, new QLineEdit(parent)), edit_(edit) {
        auto* w = lineEdit();
        w->setFrame(true);
        // textEdited is emitted for the operator's changes and not for setText, so a sync does not
        // come back as typing. The runner is copied into the lambda, since the constructor's
        // argument may be gone by the time a key is pressed.
        QObject::connect(w, &QLineEdit::textEdited, w, [&edit, run](const QString& text) {
            run([&edit, t = text.toStdString()] { edit.typeText(t); });
        });
        new EventHook(w, [&edit, run](QEvent* event) {
            if (event->type() == QEvent::KeyRelease) {
                // A key held down can produce a stream of auto-repeated releases; only the real
                // one at the end runs the handler. The handlers are looked up at each event, so
                // they may be assigned after the view is made.
                if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() && edit.onKeyUp)
                    run(edit.onKeyUp);
            } else if (event->type() == QEvent::MouseButtonRelease && edit.onMouseUp) {
                run(edit.onMouseUp);
            }
        });
    }

  private:
    QLineEdit* lineEdit() const { return static_cast<QLineEdit*>(widget()); }
    void syncKind() override {
        QLineEdit* e = lineEdit();
        const QString text = QString::fromStdString(edit_.text());
        // setText drops the selection and the undo history and moves the cursor. While the model
        // takes the typed text unchanged, both sides are equal here and the operator's cursor
        // stays put.
        if (e->text() != text) {
            e->setText(text);
            // A narrow field shows the start of a number, as the operator reads it, focused
            // or not; the keypad's formula shows its end, where the next key goes.
            e->setCursorPosition(edit_.showsEnd() ? static_cast<int>(text.size()) : 0);
        }
        if (e->isReadOnly() != edit_.readOnly()) e->setReadOnly(edit_.readOnly());
        const auto echo = edit_.masked() ? QLineEdit::Password : QLineEdit::Normal;
        if (e->echoMode() != echo) e->setEchoMode(echo);
        showFontColour(e, edit_.fontColor(), {QPalette::Text});
        showBackground(e, edit_, {QPalette::Base});
    }
    Edit& edit_;
};

// QLabel has no click signal of its own, so the mouse events are overridden to feed the label's
// three handlers. Each is tested before it is run, as a label may have none of them.
class ClickLabel : public QLabel {
  public:
    ClickLabel(Label& label, EventRunner run, QWidget* parent)
        : QLabel(parent), label_(label), run_(std::move(run)) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && label_.onMouseDown) run_(label_.onMouseDown);
    }
    // The release comes to the label wherever the mouse is; it is a click only over the label.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // The release handler runs before the click. A press on the label followed by a release
        // outside it gives onMouseDown and onMouseUp but no onClick, so whatever a press started
        // can still be ended.
        if (label_.onMouseUp) run_(label_.onMouseUp);
        if (rect().contains(e->position().toPoint()) && label_.onClick) run_(label_.onClick);
    }

  private:
    Label& label_;
    EventRunner run_;
};

class LabelView final : public ControlView {
  public:
    LabelView(Label& label, QWidget* parent, const EventRunner& run)
        : ControlView(label, new ClickLabel(label, run, parent)), label_(label) {}

  private:
    void syncKind() override {
        auto* l = static_cast<QLabel*>(widget());
        showText(l, label_.caption());
        const Qt::Alignment align =
            (label_.centred() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        if (l->alignment() != align) l->setAlignment(align);
        showFontColour(l, label_.fontColor(), {QPalette::WindowText});
        // A transparent label shows what lies under it, whatever its colour.
        if (!label_.transparent())
            showBackground(l, label_);
        else if (l->autoFillBackground())
            l->setAutoFillBackground(false);
    }
    Label& label_;
};

// The push button and the speed button, which never takes the focus.
class ButtonView final : public ControlView {
  public:
    ButtonView(Button& button, QWidget* parent, const EventRunner& run)
        : ControlView(button, makeWidget(button, parent)), button_(button) {
        QObject::connect(static_cast<QAbstractButton*>(widget()), &QAbstractButton::clicked,
                         widget(), [&button, run] { run([&] { button.click(); }); });
    }

  private:
    // Static, because it runs while the base class is being constructed, before button_ is set.
    // Both widgets it can return are QAbstractButtons, which is what the cast in the constructor
    // and in syncKind relies on.
    static QWidget* makeWidget(Button& button, QWidget* parent) {
        if (button.kind() == ControlKind::Button) return new QPushButton(parent);
        auto* w = new QToolButton(parent);
        w->setAutoRaise(true);
        if (!button.glyph().empty()) {
            w->setIcon(glyphIcon(button.glyph()));
            // The icon leaves 9 pixels of the shorter side free but is never smaller than 16: a 40
            // by 30 button gets 21, a 20 by 22 one would get 11 and so gets 16. Glyph and size are
            // read once, when the widget is made.
            const int side =
                std::max(16, std::min(button.bounds().width, button.bounds().height) - 9);
            w->setIconSize(QSize(side, side));
        }
        // A speed button never takes the focus: the keypad works on the field that has it.
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
    void syncKind() override {
        auto* a = static_cast<QAbstractButton*>(widget());
        showText(a, button_.caption());
        // Its face is the desktop's, as the system's buttons are: no colour of its own.
        showFontColour(a, button_.fontColor(), {QPalette::ButtonText});
    }
    Button& button_;
};

class CheckBoxView final : public ControlView {
  public:
    CheckBoxView(CheckBox& box, QWidget* parent, const EventRunner& run)
        : ControlView(box, new QCheckBox(parent)), box_(box) {
        auto* w = static_cast<QCheckBox*>(widget());
        // clicked brings the state the box has just taken, and the model is given that state
        // rather than told to toggle, so the two cannot end up opposite.
        QObject::connect(w, &QCheckBox::clicked, w,
                         [&box, run](bool on) { run([&box, on] { box.clickTo(on); }); });
    }

  private:
    void syncKind() override { showCheckable(static_cast<QCheckBox*>(widget()), box_); }
    CheckBox& box_;
};

class RadioButtonView final : public ControlView {
  public:
    RadioButtonView(RadioButton& radio, QWidget* parent, const EventRunner& run)
        : ControlView(radio, new QRadioButton(parent)), radio_(radio) {
        auto* w = static_cast<QRadioButton*>(widget());
        // Qt would otherwise clear the sibling buttons under the same parent by itself, without
        // the model hearing of it. With that off, a click on a chosen button toggles it off on
        // screen, which is why the handler below sets the widget back from the model after the
        // event has run.
        w->setAutoExclusive(false);
        QObject::connect(w, &QRadioButton::clicked, w, [&radio, run, w](bool) {
            run([&radio] { radio.setChecked(true); });
            // A click on the chosen button must not clear it on screen only.
            const QSignalBlocker block(w);
            w->setChecked(radio.checked());
        });
    }

  private:
    void syncKind() override { showCheckable(static_cast<QRadioButton*>(widget()), radio_); }
    RadioButton& radio_;
};

// Takes no runner: the box only shows its title and colours and sends nothing to the model.
class GroupBoxView final : public ControlView {
  public:
    GroupBoxView(GroupBox& box, QWidget* parent)
        : ControlView(box, new QGroupBox(parent)), box_(box) {}

  private:
    void syncKind() override {
        auto* g = static_cast<QGroupBox*>(widget());
        const QString title = QString::fromStdString(box_.caption());
        if (g->title() != title) g->setTitle(title);
        showFontColour(g, box_.fontColor(), {QPalette::WindowText});
        showBackground(g, box_);
    }
    GroupBox& box_;
};

// The open list is as wide as its longest item, however narrow the box: a port's full path
// shows there whole.
void fitListToItems(QComboBox* c) {
    // The scroll bar's width is added whether or not one appears, so that it cannot cover the end
    // of the longest item. An item 180 wide with a frame of 1 and a scroll bar of 16 gives 180 + 2
    // + 16 = 198. This has to be called again whenever the items change.
    QAbstractItemView* list = c->view();
    const int scrollBar = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
}

class ComboBoxView final : public ControlView {
  public:
    ComboBoxView(ComboBox& combo, QWidget* parent, const EventRunner& run)
        : ControlView(combo, new QComboBox(parent)), combo_(combo) {
        auto* w = static_cast<QComboBox*>(widget());
        w->setEditable(combo.editable());
        // By default Enter in an editable box adds the typed text to the widget's list, which
        // would then differ from the model's items.
        w->setInsertPolicy(QComboBox::NoInsert);
        // activated comes from the operator's choice only, also when the same item is chosen
        // again; setCurrentIndex does not emit it.
        QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [&combo, run](int index) {
            run([&combo, index] { combo.setItemIndex(index); });
        });
        if (combo.editable())
            QObject::connect(w, &QComboBox::editTextChanged, w, [&combo, run](const QString& text) {
                // The edit text also changes when an item is picked from the list; a text the
                // model already holds is not sent to it again.
                if (text.toStdString() != combo.text())
                    run([&combo, t = text.toStdString()] { combo.setText(t); });
            });
    }

  private:
    void syncKind() override {
        auto* c = static_cast<QComboBox*>(widget());
        QStringList items;
        for (const auto& i : combo_.items()) items << QString::fromStdString(i);
        QStringList shown;
        for (int i = 0; i < c->count(); ++i) shown << c->itemText(i);
        const QSignalBlocker block(c);
        // The list is refilled only when it differs, since clear() loses the current item and
        // addItems then selects the first one. The blocker above keeps these passing states from
        // the model, and the steps below put the index and the text right.
        if (shown != items) {
            c->clear();
            c->addItems(items);
            fitListToItems(c);
        }
        const auto& hints = combo_.itemHints();
        // Items beyond the end of the hints get an empty one: with three items and one hint, the
        // second and third show no tooltip. This also clears hints left from an earlier, longer
        // list.
        for (int i = 0; i < c->count(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const QString hint = at < hints.size() ? QString::fromStdString(hints[at]) : QString();
            if (c->itemData(i, Qt::ToolTipRole).toString() != hint)
                c->setItemData(i, hint, Qt::ToolTipRole);
        }
        // The index goes before the text, because setCurrentIndex overwrites the edit field. With
        // index -1 and the typed text "abc", the field is emptied first and "abc" is then put
        // back; in the other order it would be lost.
        if (c->currentIndex() != combo_.itemIndex()) c->setCurrentIndex(combo_.itemIndex());
        const QString text = QString::fromStdString(combo_.text());
        if (c->isEditable() && c->currentText() != text) c->setEditText(text);
        // Depending on the style and on whether it is editable, a combo box is drawn as a field or
        // as a button, so the colours are set on the roles of both.
        showFontColour(c, combo_.fontColor(), {QPalette::Text, QPalette::ButtonText});
        showBackground(c, combo_, {QPalette::Base, QPalette::Button});
    }
    ComboBox& combo_;
};

class UpDownView final : public ControlView {
  public:
    UpDownView(UpDown& updown, QWidget* parent, const EventRunner& run)
        : ControlView(updown, new QSpinBox(parent)), updown_(updown) {
        auto* w = static_cast<QSpinBox*>(widget());
        QObject::connect(w, qOverload<int>(&QSpinBox::valueChanged), w, [&updown, run](int v) {
            // Reports only a value the model does not have yet. If the model settles on another
            // position than the one given, the next sync brings the spin box back to it.
            if (v != updown.position()) run([&updown, v] { updown.setPosition(v); });
        });
    }

  private:
    void syncKind() override {
        auto* s = static_cast<QSpinBox*>(widget());
        syncRange(updown_, s);
        showFontColour(s, updown_.fontColor(), {QPalette::Text});
        showBackground(s, updown_, {QPalette::Base});
    }
    UpDown& updown_;
};

class TrackBarView final : public ControlView {
  public:
    TrackBarView(TrackBar& bar, QWidget* parent, const EventRunner& run)
        : ControlView(bar, new QSlider(Qt::Horizontal, parent)), bar_(bar) {
        auto* w = static_cast<QSlider*>(widget());
        w->setTickPosition(QSlider::TicksBelow);
        // A slider tracks the mouse by default, so each step of a drag reaches the model, not just
        // the place where it is let go.
        QObject::connect(w, &QSlider::valueChanged, w, [&bar, run](int v) {
            if (v != bar.position()) run([&bar, v] { bar.setPosition(v); });
        });
    }

  private:
    // A track bar has no caption; the font colour is the text colour the style may draw with.
    void syncKind() override {
        auto* s = static_cast<QSlider*>(widget());
        syncRange(bar_, s);
        showFontColour(s, bar_.fontColor(), {QPalette::WindowText});
        showBackground(s, bar_);
    }
    TrackBar& bar_;
};

// A panel that reports presses and clicks, for the square switches.
class PanelFrame : public QFrame {
  public:
    // QFrame has a Panel of its own.
    PanelFrame(zeadc::Panel& panel, EventRunner run, QWidget* parent)
        : QFrame(parent), panel_(panel), run_(std::move(run)) {
        // The caption is a child label that covers most of the frame. A QLabel with plain text
        // leaves mouse events unhandled, so they pass on to the frame with the position converted
        // to its coordinates, and a click on the caption counts as a click on the panel.
        caption_ = new QLabel(this);
        caption_->setAlignment(Qt::AlignCenter);
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(1, 1, 1, 1);
        l->addWidget(caption_);
    }
    QLabel* caption() const { return caption_; }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && panel_.onMouseDown) run_(panel_.onMouseDown);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (panel_.onMouseUp) run_(panel_.onMouseUp);
        if (rect().contains(e->pos()) && panel_.onClick) run_(panel_.onClick);
    }

  private:
    zeadc::Panel& panel_;
    EventRunner run_;
    QLabel* caption_;
};

class PanelView final : public ControlView {
  public:
    PanelView(Panel& panel, QWidget* parent, const EventRunner& run)
        : ControlView(panel, new PanelFrame(panel, run, parent)), panel_(panel) {}

  private:
    void syncKind() override {
        auto* f = static_cast<PanelFrame*>(widget());
        const int shadow = panel_.bevelOuter() == Bevel::Lowered  ? QFrame::Sunken
                           : panel_.bevelOuter() == Bevel::Raised ? QFrame::Raised
                                                                  : QFrame::Plain;
        // The single border wins over the bevel for the shape, while the bevel still gives the
        // shadow. A lowered panel with a border becomes Box and Sunken with a line of 2, a raised
        // one without a border Panel and Raised, and one with neither gets no frame.
        const int shape = panel_.borderSingle()                ? QFrame::Box
                          : panel_.bevelOuter() == Bevel::None ? QFrame::NoFrame
                                                               : QFrame::Panel;
        if (f->frameStyle() != (shape | shadow)) f->setFrameStyle(shape | shadow);
        if (panel_.borderSingle()) f->setLineWidth(panel_.bevelOuter() == Bevel::Lowered ? 2 : 1);
        showText(f->caption(), panel_.caption());
        // On the caption only: the frame's single border keeps the style's line colour.
        showFontColour(f->caption(), panel_.fontColor(), {QPalette::WindowText});
        showBackground(f, panel_);
    }
    Panel& panel_;
};

class StatusBarWidget : public QFrame {
  public:
    StatusBarWidget(StatusBar& bar, QWidget* parent) : QFrame(parent) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        // The last panel takes the width that is left over: of three panels the first two are
        // fixed with stretch 0, and the third has its width as a minimum with stretch 1. The
        // labels are made once, from the panels the bar has at this moment.
        for (std::size_t i = 0; i < bar.panelCount(); ++i) {
            auto* label = new QLabel(this);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setContentsMargins(2, 0, 2, 0);
            if (i + 1 < bar.panelCount())
                label->setFixedWidth(bar.panel(i).width);
            else
                label->setMinimumWidth(bar.panel(i).width);
            l->addWidget(label, i + 1 < bar.panelCount() ? 0 : 1);
            labels_.push_back(label);
        }
    }
    const std::vector<QLabel*>& labels() const { return labels_; }

  protected:
    // A panel of fixed width takes the bar's whole height; fixed in height as well, a new
    // text in it (the formula results, every tick) no longer lays the bar out again.
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        const int h = contentsRect().height();
        // Written as i + 1 < size, since size - 1 would wrap round to a huge number for a bar
        // without panels. The last label is left out. Heights are compared first because
        // setFixedHeight asks for a new layout, which could lead back here.
        for (std::size_t i = 0; i + 1 < labels_.size(); ++i)
            if (labels_[i]->minimumHeight() != h || labels_[i]->maximumHeight() != h)
                labels_[i]->setFixedHeight(h);
    }

  private:
    std::vector<QLabel*> labels_;
};

class StatusBarView final : public ControlView {
  public:
    StatusBarView(StatusBar& bar, QWidget* parent)
        : ControlView(bar, new StatusBarWidget(bar, parent)), bar_(bar) {}

  private:
    void syncKind() override {
        auto* s = static_cast<StatusBarWidget*>(widget());
        const auto& labels = s->labels();
        // Bounded by both counts, as the labels are not added to or removed after construction.
        for (std::size_t i = 0; i < labels.size() && i < bar_.panelCount(); ++i)
            showText(labels[i], bar_.panel(i).text);
        showFontColour(s, bar_.fontColor(), {QPalette::WindowText});
        showBackground(s, bar_);
    }
    StatusBar& bar_;
};

// Every picture drawn on gets a view of its own canvas, which repaints it at most once a
// frame; an image without a canvas shows its decoded picture. The picture covers the whole
// control: it has no caption and no background to show.
class ImageView final : public ControlView {
  public:
    ImageView(Image& image, QWidget* parent, FramePacer& pacer)
        : ControlView(image, makeWidget(image, parent, pacer)) {}

  private:
    static QWidget* makeWidget(Image& image, QWidget* parent, FramePacer& pacer) {
        // An image without a canvas gives a null pointer here, and dynamic_cast passes null
        // through, so it takes the decoded view as well. The choice is made once, when the view is
        // built.
        auto* canvas = dynamic_cast<QtCanvas*>(image.canvas());
        if (!canvas) return new DecodedPictureView(image, parent);
        // The canvas tells its view of every drawing; the image's own changes come here.
        return new PictureView(*canvas, pacer, parent);
    }
    void syncKind() override {
        // For a PictureView the cast gives null and nothing is done. update() only schedules a
        // repaint, so several syncs in a row are merged into one.
        if (auto* decoded = qobject_cast<DecodedPictureView*>(widget())) decoded->update();
    }
};

class MemoView final : public ControlView {
  public:
    // The program's lines, for reading: what is typed there would reach no model.
    MemoView(Memo& memo, QWidget* parent)
        : ControlView(memo, new QPlainTextEdit(parent)), memo_(memo) {
        auto* t = static_cast<QPlainTextEdit*>(widget());
        t->setReadOnly(true);
        t->setLineWrapMode(QPlainTextEdit::NoWrap);
    }

  private:
    void syncKind() override {
        auto* t = static_cast<QPlainTextEdit*>(widget());
        QStringList lines;
        for (const auto& line : memo_.lines()) lines << QString::fromStdString(line);
        const QString text = lines.join('\n');
        // setPlainText resets the cursor and the scroll position, so an unchanged text is left
        // alone and the operator keeps their place in it.
        if (t->toPlainText() != text) t->setPlainText(text);
        showFontColour(t, memo_.fontColor(), {QPalette::Text});
        showBackground(t, memo_, {QPalette::Base});
    }
    Memo& memo_;
};

}  // namespace

void ControlView::sync() {
    syncPlace();
    syncFont();
    syncKind();
}

void ControlView::syncPlace() {
    QWidget* w = widget_;
    const Bounds& b = control_.bounds();
    // An aligned control's geometry is not touched here. With a right margin the left edge is
    // counted from the parent's present width and b.left is ignored: parent 500, margin 10, width
    // 80 gives 410. Such a control must therefore be synced again after its parent is resized.
    if (control_.align() == Align::None) {
        int left = b.left;
        if (control_.rightMargin() > 0 && w->parentWidget())
            left = w->parentWidget()->width() - control_.rightMargin() - b.width;
        const QRect r(left, b.top, b.width, b.height);
        if (w->geometry() != r) w->setGeometry(r);
    }
    // isVisibleTo asks whether the widget would show if its parent did. isVisible is false for
    // everything in a hidden window, so comparing with it would find a difference at each sync
    // until the window opens.
    if (w->isVisibleTo(w->parentWidget()) != control_.visible()) w->setVisible(control_.visible());
    if (w->isEnabled() != control_.enabled()) w->setEnabled(control_.enabled());
    const QString hint = QString::fromStdString(control_.hint());
    if (w->toolTip() != hint) w->setToolTip(hint);
}

void ControlView::syncFont() {
    // The model's font is remembered and compared, not the widget's, because QWidget::font()
    // returns a font merged with inherited properties that may never equal the one set. shownFont_
    // starts empty, so the first sync always sets the font.
    if (shownFont_ && *shownFont_ == control_.font()) return;
    widget_->setFont(toQFont(control_.font()));
    shownFont_ = control_.font();
}

std::unique_ptr<ControlView> makeControlView(Control& control, QWidget* parent,
                                             const EventRunner& run, FramePacer& pacer) {
    // The casts are unchecked, so kind() must agree with the control's real class; a control that
    // reports another kind would be undefined behaviour, not an exception. Both button kinds share
    // one view, which tells them apart itself.
    switch (control.kind()) {
        case ControlKind::Edit:
            return std::make_unique<EditView>(static_cast<Edit&>(control), parent, run);
        case ControlKind::Label:
            return std::make_unique<LabelView>(static_cast<Label&>(control), parent, run);
        case ControlKind::Button:
        case ControlKind::SpeedButton:
            return std::make_unique<ButtonView>(static_cast<Button&>(control), parent, run);
        case ControlKind::CheckBox:
            return std::make_unique<CheckBoxView>(static_cast<CheckBox&>(control), parent, run);
        case ControlKind::RadioButton:
            return std::make_unique<RadioButtonView>(static_cast<RadioButton&>(control), parent,
                                                     run);
        case ControlKind::GroupBox:
            return std::make_unique<GroupBoxView>(static_cast<GroupBox&>(control), parent);
        case ControlKind::ComboBox:
            return std::make_unique<ComboBoxView>(static_cast<ComboBox&>(control), parent, run);
        case ControlKind::UpDown:
            return std::make_unique<UpDownView>(static_cast<UpDown&>(control), parent, run);
        case ControlKind::TrackBar:
            return std::make_unique<TrackBarView>(static_cast<TrackBar&>(control), parent, run);
        case ControlKind::Panel:
            return std::make_unique<PanelView>(static_cast<Panel&>(control), parent, run);
        case ControlKind::StatusBar:
            return std::make_unique<StatusBarView>(static_cast<StatusBar&>(control), parent);
        case ControlKind::Image:
            return std::make_unique<ImageView>(static_cast<Image&>(control), parent, pacer);
        case ControlKind::Memo:
            return std::make_unique<MemoView>(static_cast<Memo&>(control), parent);
    }
    // Reached when kind() holds a value without a case above. Throwing with the control's name
    // stops a new kind from being left off its window unnoticed.
    throw std::logic_error("a control of no known kind: " + control.name());
}

}  // namespace zeadc
