#include "qt/FormView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "qt/QtFonts.h"

namespace zeadc {

FormView::FormView(Form& form, EventDispatcher& dispatcher, FramePacer& pacer, HintSink hints,
                   QWidget* parent)
    : QWidget(parent),
      form_(form),
      dispatcher_(dispatcher),
      hints_(std::move(hints)),
      pacer_(pacer),
      frames_(pacer.join([this] { syncPending(); }, FramePacer::kTextMs, this)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    content_ = new QWidget(this);
    content_->setAutoFillBackground(true);
    // content_ is watched apart from the window because a menu bar takes height from the layout:
    // its size can change while the window's does not.
    content_->installEventFilter(this);
    layout_->addWidget(content_);
    setFont(toQFont(form.font()));
    if (!form.titleButtons())
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    const EventRunner runner = [this](const std::function<void()>& h) { run(h); };
    for (Control* control : form.controls()) {
        // A parent has to come before its children in form.controls(): one not yet in views_ gives
        // null here, and the child lands directly on content_.
        QWidget* parentWidget = control->parent() ? widgetFor(*control->parent()) : content_;
        if (!parentWidget) parentWidget = content_;
        auto view = makeControlView(*control, parentWidget, runner, pacer_);
        QWidget* w = view->widget();
        // Stored before the first syncControl, which fetches the view with at() and would throw
        // for a control not yet in the map.
        views_[control] = std::move(view);
        controlsByWidget_[w] = control;
        w->installEventFilter(this);
        bind(*control, w);
        syncControl(*control, w);
    }
    subscriptions_.push_back(form.subscribe([this] { syncForm(); }));
    // The first form sync comes last: it may show the window, and the layout this sets off looks
    // up the widgets of the aligned controls.
    syncForm();
}

FormView::~FormView() = default;

QWidget* FormView::widgetFor(const Control& control) const {
    auto it = views_.find(&control);
    return it == views_.end() ? nullptr : it->second->widget();
}

void FormView::setMenuBar(QMenuBar* bar) {
    layout_->setMenuBar(bar);
}

void FormView::bind(Control& control, QWidget* widget) {
    // The subscription below keeps a reference to this map entry. That holds because std::map
    // never moves its nodes when others are added.
    Watch& watch = watches_.insert_or_assign(&control, Watch{&control, widget}).first->second;
    subscriptions_.push_back(control.subscribe([this, &watch] { controlChanged(watch); }));
}

void FormView::controlChanged(Watch& watch) {
    if (watch.pending) return;
    const qint64 now = pacer_.now();
    // lastSync is -1 until the first change, which therefore shows at once. With kTextMs at 40 and
    // a sync at 100 ms, a change at 120 waits for a frame, whereas a first one at 140 goes
    // straight through.
    if (watch.lastSync < 0 || now - watch.lastSync >= FramePacer::kTextMs) {
        watch.lastSync = now;
        syncControl(*watch.control, watch.widget);
        return;
    }
    // Changed again soon after (a field the 1 ms tick rewrites): shown with the last value
    // at the next text frame, so text layout and painting keep pace.
    watch.pending = true;
    pending_.push_back(&watch);
    frames_->request();
}

void FormView::syncPending() {
    const qint64 now = pacer_.now();
    // The list is taken and the flags are cleared before any sync, so a change raised by a sync
    // can queue again without altering the list being walked.
    const std::vector<Watch*> pending = std::exchange(pending_, {});
    for (Watch* watch : pending) watch->pending = false;
    for (Watch* watch : pending) {
        watch->lastSync = now;
        syncControl(*watch->control, watch->widget);
    }
}

void FormView::syncControl(Control& control, QWidget*) {
    views_.at(&control)->sync();
}

void FormView::syncForm() {
    syncingForm_ = true;
    const QString caption = QString::fromStdString(form_.caption());
    if (windowTitle() != caption) setWindowTitle(caption);
    if (content_->palette().color(QPalette::Window) != toQColor(form_.color())) {
        QPalette p = content_->palette();
        p.setColor(QPalette::Window, toQColor(form_.color()));
        content_->setPalette(p);
    }
    if (form_.minWidth() > 0 || form_.minHeight() > 0)
        setMinimumSize(form_.minWidth(), form_.minHeight());
    // A maximum counts only when both sides are set, since a zero side would pin that dimension to
    // nothing; a zero minimum is harmless.
    if (form_.maxWidth() > 0 && form_.maxHeight() > 0)
        setMaximumSize(form_.maxWidth(), form_.maxHeight());
    const QRect want(form_.left(), form_.top(), form_.width(), form_.height());
    if (pos() != want.topLeft()) move(want.topLeft());
    if (size() != want.size()) resize(want.size());
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Changing a window flag makes Qt hide the window, so this comes before the visibility step,
    // which shows it again.
    if (onTop != form_.stayOnTop()) setWindowFlag(Qt::WindowStaysOnTopHint, form_.stayOnTop());
    if (form_.visible()) {
        if (!isVisible()) show();
        raise();
    } else if (isVisible()) {
        hide();
    }
    syncingForm_ = false;
}

// Aligned controls without a parent cut strips off the remaining rectangle in list order. In a 300
// by 200 area, a Top control 30 high takes rows 0 to 29, and a Left one 50 wide after it gets 50
// by 170 from row 30. Client controls come last and take what remains.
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
                // QRect's bottom() is the last row inside, hence the + 1: in 200 rows it is 199, a
                // strip 20 high starts at 180, and the rest then ends at 179. Right works the same
                // way.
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
    reportFrame();
}

void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!syncingForm_ && isVisible()) form_.setSize(width(), height());
    form_.setClientSize(content_->width(), content_->height());
    reportFrame();
}

void FormView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportFrame();
}

void FormView::reportFrame() {
    // A window manager frames the window as it maps it, and the frame comes with the moves
    // and resizes it sends then; without one the frame stays nothing.
    const QWindow* handle = windowHandle();
    if (!handle || !isVisible() || syncingForm_) return;
    const QMargins m = handle->frameMargins();
    form_.setFrame({m.left(), m.top(), m.right(), m.bottom()}, !m.isNull());
}

void FormView::closeEvent(QCloseEvent* event) {
    // A window without title-bar buttons is left through its own way out, which a close box
    // the window manager draws all the same runs too (it hides the window or says why not);
    // a close that the program itself asks for (its quit closes every window) goes through,
    // or it would cancel the quit.
    if (!form_.titleButtons()) {
        if (!event->spontaneous()) {
            event->accept();
            return;
        }
        event->ignore();
        if (form_.onManagerCloseBox) run(form_.onManagerCloseBox);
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
