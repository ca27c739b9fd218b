#include "qt/FormView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt/DecodedPictureView.h"
#include "qt/Icons.h"
#include "qt/PictureView.h"
#include "qt/QtCanvas.h"
#include "qt/QtFonts.h"

namespace zeadc {

namespace {

// A panel that reports presses and clicks, for the square switches.
class PanelFrame : public QFrame {
  public:
    PanelFrame(zeadc::Panel& panel, std::function<void(const std::function<void()>&)> run,
               QWidget* parent)
        : QFrame(parent), panel_(panel), run_(std::move(run)) {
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
    std::function<void(const std::function<void()>&)> run_;
    QLabel* caption_;
};

class ClickLabel : public QLabel {
  public:
    ClickLabel(Label& label, std::function<void(const std::function<void()>&)> run, QWidget* parent)
        : QLabel(parent), label_(label), run_(std::move(run)) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && label_.onMouseDown) run_(label_.onMouseDown);
    }
    // The release comes to the label wherever the mouse is; it is a click only over the label.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (label_.onMouseUp) run_(label_.onMouseUp);
        if (rect().contains(e->position().toPoint()) && label_.onClick) run_(label_.onClick);
    }

  private:
    Label& label_;
    std::function<void(const std::function<void()>&)> run_;
};

class StatusBarWidget : public QFrame {
  public:
    StatusBarWidget(StatusBar& bar, QWidget* parent) : QFrame(parent), bar_(bar) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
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
    void sync() {
        for (std::size_t i = 0; i < labels_.size() && i < bar_.panelCount(); ++i) {
            const QString text = QString::fromStdString(bar_.panel(i).text);
            if (labels_[i]->text() != text) labels_[i]->setText(text);
        }
    }

  private:
    StatusBar& bar_;
    std::vector<QLabel*> labels_;
};

// The up-down's spin box and the track bar's slider show a range control alike.
template <typename RangeWidget>
void syncRange(const RangeControl& range, RangeWidget* w) {
    const QSignalBlocker block(w);
    if (w->minimum() != range.min() || w->maximum() != range.max())
        w->setRange(range.min(), range.max());
    if (w->value() != range.position()) w->setValue(range.position());
}

void setPaletteColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    if (p.color(role) == c) return;
    p.setColor(role, c);
    w->setPalette(p);
}

}  // namespace

FormView::FormView(Form& form, EventDispatcher& dispatcher, FramePacer& pacer, HintSink hints,
                   QWidget* parent)
    : QWidget(parent),
      form_(form),
      dispatcher_(dispatcher),
      hints_(std::move(hints)),
      pacer_(pacer),
      frames_(pacer.join([this] { syncPending(); }, FramePacer::kTextMs)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    content_ = new QWidget(this);
    content_->setAutoFillBackground(true);
    content_->installEventFilter(this);
    layout_->addWidget(content_);
    setFont(toQFont(form.font()));
    if (!form.titleButtons())
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    for (Control* control : form.controls()) {
        QWidget* parentWidget = control->parent() ? widgetFor(*control->parent()) : content_;
        if (!parentWidget) parentWidget = content_;
        QWidget* w = makeWidget(*control, parentWidget);
        widgets_[control] = w;
        controlsByWidget_[w] = control;
        w->installEventFilter(this);
        bind(*control, w);
        syncControl(*control, w);
    }
    subscriptions_.push_back(form.subscribe([this] { syncForm(); }));
    syncForm();
}

FormView::~FormView() = default;

QWidget* FormView::widgetFor(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

void FormView::setMenuBar(QMenuBar* bar) {
    layout_->setMenuBar(bar);
}

QWidget* FormView::makeWidget(Control& control, QWidget* parent) {
    auto runner = [this](const std::function<void()>& h) { run(h); };
    switch (control.kind()) {
        case ControlKind::Edit: {
            auto& edit = static_cast<Edit&>(control);
            auto* w = new QLineEdit(parent);
            w->setFrame(true);
            connect(w, &QLineEdit::textEdited, this, [this, &edit](const QString& text) {
                run([&edit, t = text.toStdString()] { edit.typeText(t); });
            });
            return w;
        }
        case ControlKind::Label:
            return new ClickLabel(static_cast<Label&>(control), runner, parent);
        case ControlKind::Button: {
            auto& button = static_cast<Button&>(control);
            auto* w = new QPushButton(parent);
            connect(w, &QPushButton::clicked, this,
                    [this, &button] { run([&] { button.click(); }); });
            return w;
        }
        case ControlKind::SpeedButton: {
            auto& button = static_cast<Button&>(control);
            auto* w = new QToolButton(parent);
            w->setAutoRaise(true);
            if (!button.glyph().empty()) {
                w->setIcon(glyphIcon(button.glyph()));
                const int side =
                    std::max(16, std::min(button.bounds().width, button.bounds().height) - 9);
                w->setIconSize(QSize(side, side));
            }
            // A speed button never takes the focus: the keypad works on the field that has it.
            w->setFocusPolicy(Qt::NoFocus);
            connect(w, &QToolButton::clicked, this,
                    [this, &button] { run([&] { button.click(); }); });
            return w;
        }
        case ControlKind::CheckBox: {
            auto& box = static_cast<CheckBox&>(control);
            auto* w = new QCheckBox(QString::fromStdString(box.caption()), parent);
            connect(w, &QCheckBox::clicked, this,
                    [this, &box](bool on) { run([&box, on] { box.setChecked(on); }); });
            return w;
        }
        case ControlKind::RadioButton: {
            auto& radio = static_cast<RadioButton&>(control);
            auto* w = new QRadioButton(QString::fromStdString(radio.caption()), parent);
            w->setAutoExclusive(false);
            connect(w, &QRadioButton::clicked, this, [this, &radio, w](bool) {
                run([&radio] { radio.setChecked(true); });
                // A click on the chosen button must not clear it on screen only.
                const QSignalBlocker block(w);
                w->setChecked(radio.checked());
            });
            return w;
        }
        case ControlKind::ComboBox: {
            auto& combo = static_cast<ComboBox&>(control);
            auto* w = new QComboBox(parent);
            w->setEditable(combo.editable());
            w->setInsertPolicy(QComboBox::NoInsert);
            connect(w, qOverload<int>(&QComboBox::activated), this, [this, &combo](int index) {
                run([&combo, index] { combo.setItemIndex(index); });
            });
            if (combo.editable())
                connect(w, &QComboBox::editTextChanged, this, [this, &combo](const QString& text) {
                    if (text.toStdString() != combo.text())
                        run([&combo, t = text.toStdString()] { combo.setText(t); });
                });
            return w;
        }
        case ControlKind::UpDown: {
            auto& updown = static_cast<UpDown&>(control);
            auto* w = new QSpinBox(parent);
            connect(w, qOverload<int>(&QSpinBox::valueChanged), this, [this, &updown](int v) {
                if (v != updown.position()) run([&updown, v] { updown.setPosition(v); });
            });
            return w;
        }
        case ControlKind::TrackBar: {
            auto& bar = static_cast<TrackBar&>(control);
            auto* w = new QSlider(Qt::Horizontal, parent);
            w->setTickPosition(QSlider::TicksBelow);
            connect(w, &QSlider::valueChanged, this, [this, &bar](int v) {
                if (v != bar.position()) run([&bar, v] { bar.setPosition(v); });
            });
            return w;
        }
        case ControlKind::Panel:
            return new PanelFrame(static_cast<Panel&>(control), runner, parent);
        case ControlKind::GroupBox:
            return new QGroupBox(QString::fromStdString(static_cast<GroupBox&>(control).caption()),
                                 parent);
        case ControlKind::StatusBar:
            return new StatusBarWidget(static_cast<StatusBar&>(control), parent);
        case ControlKind::Image:
            return makePictureView(static_cast<Image&>(control), parent);
        case ControlKind::Memo:
            return new QPlainTextEdit(parent);
    }
    return new QWidget(parent);
}

// Every picture drawn on gets a view of its own canvas; repaints are coalesced by the view.
// An image without a canvas shows its decoded picture.
QWidget* FormView::makePictureView(Image& image, QWidget* parent) {
    auto* canvas = dynamic_cast<QtCanvas*>(image.canvas());
    if (!canvas) return new DecodedPictureView(image, parent);
    // The canvas tells its view of every drawing; the image's own changes go through bind.
    return new PictureView(*canvas, pacer_, parent);
}

void FormView::bind(Control& control, QWidget* widget) {
    subscriptions_.push_back(
        control.subscribe([this, &control, widget] { controlChanged(control, widget); }));
}

void FormView::controlChanged(Control& control, QWidget* widget) {
    if (pending_.count(&control)) return;
    const qint64 now = pacer_.now();
    auto last = lastSync_.find(&control);
    if (last == lastSync_.end() || now - last->second >= FramePacer::kTextMs) {
        lastSync_[&control] = now;
        syncControl(control, widget);
        return;
    }
    // Changed again soon after (a field the 1 ms tick rewrites): shown with the last value
    // at the next text frame, so text layout and painting keep pace.
    pending_[&control] = widget;
    frames_->request();
}

void FormView::syncPending() {
    const qint64 now = pacer_.now();
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto [control, widget] : pending) {
        lastSync_[control] = now;
        syncControl(*control, widget);
    }
}

void FormView::syncControl(Control& control, QWidget* w) {
    const Bounds& b = control.bounds();
    if (control.align() == Align::None) {
        int left = b.left;
        if (control.rightMargin() > 0 && w->parentWidget())
            left = w->parentWidget()->width() - control.rightMargin() - b.width;
        const QRect r(left, b.top, b.width, b.height);
        if (w->geometry() != r) w->setGeometry(r);
    }
    if (w->isVisibleTo(w->parentWidget()) != control.visible()) w->setVisible(control.visible());
    if (w->isEnabled() != control.enabled()) w->setEnabled(control.enabled());
    const QString hint = QString::fromStdString(control.hint());
    if (w->toolTip() != hint) w->setToolTip(hint);
    // Building a QFont is dear and value fields change every tick: only when the model's changed.
    auto applied = appliedFonts_.find(&control);
    if (applied == appliedFonts_.end() || !(applied->second == control.font())) {
        w->setFont(toQFont(control.font()));
        appliedFonts_[&control] = control.font();
    }

    switch (control.kind()) {
        case ControlKind::Edit: {
            auto& edit = static_cast<Edit&>(control);
            auto* e = static_cast<QLineEdit*>(w);
            const QString text = QString::fromStdString(edit.text());
            if (e->text() != text) {
                e->setText(text);
                // A narrow field shows the start of a number, as the operator reads it.
                if (!e->hasFocus()) e->setCursorPosition(0);
            }
            e->setReadOnly(edit.readOnly());
            setPaletteColor(e, QPalette::Base, toQColor(edit.color()));
            setPaletteColor(e, QPalette::Text, toQColor(edit.fontColor()));
            break;
        }
        case ControlKind::Label: {
            auto& label = static_cast<Label&>(control);
            auto* l = static_cast<QLabel*>(w);
            const QString text = QString::fromStdString(label.caption());
            if (l->text() != text) l->setText(text);
            l->setAutoFillBackground(!label.transparent());
            const Qt::Alignment align =
                (label.centred() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
            if (l->alignment() != align) l->setAlignment(align);
            setPaletteColor(l, QPalette::Window, toQColor(label.color()));
            setPaletteColor(l, QPalette::WindowText, toQColor(label.fontColor()));
            break;
        }
        case ControlKind::Button:
        case ControlKind::SpeedButton: {
            auto& button = static_cast<Button&>(control);
            auto* a = static_cast<QAbstractButton*>(w);
            const QString text = QString::fromStdString(button.caption());
            if (a->text() != text) a->setText(text);
            break;
        }
        case ControlKind::CheckBox: {
            auto& box = static_cast<CheckBox&>(control);
            auto* c = static_cast<QCheckBox*>(w);
            if (c->isChecked() != box.checked()) c->setChecked(box.checked());
            setPaletteColor(c, QPalette::WindowText, toQColor(box.fontColor()));
            break;
        }
        case ControlKind::RadioButton: {
            auto& radio = static_cast<RadioButton&>(control);
            auto* r = static_cast<QRadioButton*>(w);
            if (r->isChecked() != radio.checked()) r->setChecked(radio.checked());
            break;
        }
        case ControlKind::ComboBox: {
            auto& combo = static_cast<ComboBox&>(control);
            auto* c = static_cast<QComboBox*>(w);
            QStringList items;
            for (const auto& i : combo.items()) items << QString::fromStdString(i);
            QStringList shown;
            for (int i = 0; i < c->count(); ++i) shown << c->itemText(i);
            const QSignalBlocker block(c);
            if (shown != items) {
                c->clear();
                c->addItems(items);
            }
            if (c->currentIndex() != combo.itemIndex()) c->setCurrentIndex(combo.itemIndex());
            const QString text = QString::fromStdString(combo.text());
            if (c->isEditable() && c->currentText() != text) c->setEditText(text);
            break;
        }
        case ControlKind::UpDown:
            syncRange(static_cast<RangeControl&>(control), static_cast<QSpinBox*>(w));
            break;
        case ControlKind::TrackBar:
            syncRange(static_cast<RangeControl&>(control), static_cast<QSlider*>(w));
            break;
        case ControlKind::Panel: {
            auto& panel = static_cast<Panel&>(control);
            auto* f = static_cast<PanelFrame*>(w);
            const int shadow = panel.bevelOuter() == Bevel::Lowered  ? QFrame::Sunken
                               : panel.bevelOuter() == Bevel::Raised ? QFrame::Raised
                                                                     : QFrame::Plain;
            const int shape = panel.borderSingle()                ? QFrame::Box
                              : panel.bevelOuter() == Bevel::None ? QFrame::NoFrame
                                                                  : QFrame::Panel;
            if (f->frameStyle() != (shape | shadow)) f->setFrameStyle(shape | shadow);
            if (panel.borderSingle()) f->setLineWidth(panel.bevelOuter() == Bevel::Lowered ? 2 : 1);
            const QString text = QString::fromStdString(panel.caption());
            if (f->caption()->text() != text) f->caption()->setText(text);
            f->setAutoFillBackground(true);
            setPaletteColor(f, QPalette::Window, toQColor(panel.color()));
            break;
        }
        case ControlKind::StatusBar:
            static_cast<StatusBarWidget*>(w)->sync();
            break;
        case ControlKind::Image:
            // A canvas picture repaints through its own view, at most once a frame.
            if (auto* decoded = qobject_cast<DecodedPictureView*>(w)) decoded->update();
            break;
        case ControlKind::GroupBox:
        case ControlKind::Memo:
            break;
    }
}

void FormView::syncForm() {
    syncingForm_ = true;
    const QString caption = QString::fromStdString(form_.caption());
    if (windowTitle() != caption) setWindowTitle(caption);
    setPaletteColor(content_, QPalette::Window, toQColor(form_.color()));
    if (form_.minWidth() > 0 || form_.minHeight() > 0)
        setMinimumSize(form_.minWidth(), form_.minHeight());
    if (form_.maxWidth() > 0 && form_.maxHeight() > 0)
        setMaximumSize(form_.maxWidth(), form_.maxHeight());
    const QRect want(form_.left(), form_.top(), form_.width(), form_.height());
    if (pos() != want.topLeft()) move(want.topLeft());
    if (size() != want.size()) resize(want.size());
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (onTop != form_.stayOnTop()) setWindowFlag(Qt::WindowStaysOnTopHint, form_.stayOnTop());
    if (form_.visible()) {
        if (!isVisible()) show();
        raise();
    } else if (isVisible()) {
        hide();
    }
    syncingForm_ = false;
}

void FormView::layOutAligned() {
    QRect client = content_->rect();
    for (Control* c : form_.controls()) {
        if (c->parent() || c->align() == Align::None) continue;
        QWidget* w = widgetFor(*c);
        const Bounds& b = c->bounds();
        QRect r;
        switch (c->align()) {
            case Align::Top:
                r = QRect(client.left(), client.top(), client.width(), b.height);
                client.setTop(client.top() + b.height);
                break;
            case Align::Bottom:
                r = QRect(client.left(), client.bottom() - b.height + 1, client.width(), b.height);
                client.setBottom(client.bottom() - b.height);
                break;
            case Align::Left:
                r = QRect(client.left(), client.top(), b.width, client.height());
                client.setLeft(client.left() + b.width);
                break;
            case Align::Right:
                r = QRect(client.right() - b.width + 1, client.top(), b.width, client.height());
                client.setRight(client.right() - b.width);
                break;
            default:
                break;
        }
        if (c->align() != Align::Client) w->setGeometry(r);
    }
    for (Control* c : form_.controls())
        if (!c->parent() && c->align() == Align::Client) widgetFor(*c)->setGeometry(client);
    // Children kept to the right edge follow their parent's width.
    for (Control* c : form_.controls())
        if (c->rightMargin() > 0) syncControl(*c, widgetFor(*c));
    if (onLayout) onLayout();
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        layOutAligned();
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        auto it = controlsByWidget_.find(watched);
        if (it != controlsByWidget_.end()) form_.setActiveControl(it->second);
    }
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
        auto it = controlsByWidget_.find(watched);
        if (it != controlsByWidget_.end() && it->second->kind() == ControlKind::Edit) {
            auto& edit = static_cast<Edit&>(*it->second);
            if (event->type() == QEvent::KeyRelease) {
                if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() && edit.onKeyUp)
                    run(edit.onKeyUp);
            } else if (edit.onMouseUp) {
                run(edit.onMouseUp);
            }
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto it = controlsByWidget_.find(watched);
        if (it != controlsByWidget_.end() && hints_) {
            const std::string hint = event->type() == QEvent::Enter ? it->second->hint() : "";
            hints_(hint);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!syncingForm_ && isVisible()) form_.setPosition(x(), y());
}

void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!syncingForm_ && isVisible()) form_.setSize(width(), height());
    form_.setClientSize(content_->width(), content_->height());
}

void FormView::closeEvent(QCloseEvent* event) {
    // A window without title-bar buttons is left only through its own buttons; a close
    // that the program itself asks for (its quit closes every window) goes through, or it
    // would cancel the quit.
    if (!form_.titleButtons()) {
        if (event->spontaneous())
            event->ignore();
        else
            event->accept();
        return;
    }
    if (onCloseBox) {
        // The handler ends the program itself, or keeps the window when it cannot.
        event->setAccepted(onCloseBox());
        return;
    }
    // The program's end closes every other window; that is no operator's close and runs
    // none of the close handlers (the readings window's would write the settings file).
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    run([this] {
        if (form_.onClose) form_.onClose();
        form_.hide();
    });
    // A close handler that failed (a settings write) leaves the window open, as its model is.
    if (form_.visible())
        event->ignore();
    else
        event->accept();
}

}  // namespace zeadc
