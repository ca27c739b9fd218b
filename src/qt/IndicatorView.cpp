#include "qt/IndicatorView.h"

#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

#include "qt/IndicatorReading.h"
#include "qt/IndicatorTitle.h"
#include "qt/QtFonts.h"

namespace zeadc {

namespace {

constexpr Qt::WindowFlags kIndicatorFloatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

}  // namespace

IndicatorView::IndicatorView(TForm11& form, EventDispatcher& dispatcher, FramePacer& pacer)
    : QFrame(nullptr, kIndicatorFloatingFlags),
      form_(form),
      dispatcher_(dispatcher),
      frames_(pacer.join([this] { applyLabel(); }, FramePacer::kTextMs, this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    // The window is exactly as large as what it shows.
    column->setSizeConstraint(QLayout::SetFixedSize);
    title_ = new IndicatorTitle(this);
    reading_ = new IndicatorReading(this);
    dockArea_ = new QWidget(this);
    auto* docked = new QVBoxLayout(dockArea_);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(2);
    column->addWidget(title_);
    column->addWidget(reading_);
    column->addWidget(dockArea_);
    connectTitle();
    connect(reading_, &IndicatorReading::clicked, this, [this] {
        if (form_.Label1.onClick) run(form_.Label1.onClick);
    });

    formChanges_ = form_.subscribe([this] { syncForm(); });
    labelChanges_ = form_.Label1.subscribe([this] { labelChanged(); });
    applyLabel();
    syncForm();
}

void IndicatorView::connectTitle() {
    connect(title_, &IndicatorTitle::closeClicked, this, [this] { run([this] { form_.hide(); }); });
    connect(title_, &IndicatorTitle::pressed, this, [this](const QPoint& g) { docking_.press(g); });
    connect(title_, &IndicatorTitle::dragged, this, [this](const QPoint& g) { docking_.drag(g); });
    connect(title_, &IndicatorTitle::released, this,
            [this](const QPoint& g) { docking_.release(g); });
    // As with docked tool windows: a double click on the strip floats it.
    connect(title_, &IndicatorTitle::doubleClicked, this, [this] {
        if (!floating()) floatAt(mapToGlobal(QPoint(0, 0)) + QPoint(16, 16));
    });
}

IndicatorView::~IndicatorView() {
    // Guests are views of their own: they leave before this widget deletes its children.
    for (IndicatorView* guest : guests()) guest->setParent(nullptr);
}

IndicatorView* IndicatorView::host() const {
    if (floating()) return nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* v = qobject_cast<IndicatorView*>(w)) return v;
    return nullptr;
}

std::vector<IndicatorView*> IndicatorView::guests() const {
    std::vector<IndicatorView*> list;
    auto* layout = dockArea_->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* v = qobject_cast<IndicatorView*>(layout->itemAt(i)->widget())) list.push_back(v);
    return list;
}

QWidget* IndicatorView::titleStrip() const {
    return title_;
}

QWidget* IndicatorView::reading() const {
    return reading_;
}

QString IndicatorView::shownText() const {
    return reading_->text();
}

void IndicatorView::labelChanged() {
    // The tick may rewrite the text a thousand times a second: show it 25 times at most.
    frames_->request();
}

void IndicatorView::applyLabel() {
    frames_->cancel();
    const Label& label = form_.Label1;
    reading_->show(QString::fromStdString(label.caption()), toQFont(label.font()),
                   toQColor(label.fontColor()), toQColor(form_.color()), readingRoom());
}

int IndicatorView::readingRoom() const {
    // From the reading's place in its window to the right edge of the screen the window
    // stands on, less the frames and margins right of the reading: one set per indicator
    // it is docked in, and its own.
    const QWidget* top = window();
    const QScreen* screen = top->screen();
    if (!screen) return std::numeric_limits<int>::max();
    // The place the window is to stand, which a window not shown yet has not taken: laid
    // out for another place it could be mapped past the screen's edge, where a window
    // manager would move it.
    const auto* topView = qobject_cast<const IndicatorView*>(top);
    const int left = topView ? topView->form_.left() : top->x();
    int inset = 0;
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (const auto* v = qobject_cast<const IndicatorView*>(w))
            inset += v->frameWidth() + v->layout()->contentsMargins().left();
    const int right = screen->availableGeometry().right() + 1;
    // Twice the insets: as many lie right of the reading as left of it.
    return std::max(right - left - 2 * inset, 1);
}

void IndicatorView::roomChanged() {
    if (reading_->fitsRoom(readingRoom())) return;
    applyLabel();
    for (IndicatorView* guest : guests()) guest->roomChanged();
}

void IndicatorView::syncForm() {
    // The window's own move, reported to the model, needs nothing back.
    if (reporting_) return;
    syncing_ = true;
    title_->setCaption(QString::fromStdString(form_.caption()));
    const QColor back = toQColor(form_.color());
    if (palette().color(QPalette::Window) != back) {
        QPalette p = palette();
        p.setColor(QPalette::Window, back);
        setPalette(p);
        labelChanged();  // the reading's background
    }
    if (floating()) {
        const QPoint want(form_.left(), form_.top());
        if (pos() != want) move(want);
    }
    if (form_.visible()) {
        // Shown as it stands now, not a frame later.
        if (frames_->requested()) applyLabel();
        // Raised as it is shown only: an alarm's colour must not lift it over a dialog.
        const bool showing = !isVisible();
        if (showing) {
            roomChanged();
            show();
        }
        if (floating() && showing) raise();
        // Frameless: where it first shows is where it stays, whatever frame the main
        // window is given afterwards.
        form_.setFrame({}, true);
    } else if (isVisible() || !isHidden()) {
        if (floating()) releaseGuests();
        hide();
    }
    syncing_ = false;
}

void IndicatorView::releaseGuests() {
    for (IndicatorView* guest : guests()) guest->floatAt(guest->mapToGlobal(QPoint(0, 0)));
}

void IndicatorView::dockInto(IndicatorView& target) {
    // Never into itself or into one of its own guests.
    for (QWidget* w = &target; w; w = w->parentWidget())
        if (w == this) return;
    if (host() == &target) return;
    hide();
    setParent(target.dockArea_, Qt::Widget);
    target.dockArea_->layout()->addWidget(this);
    roomChanged();
    setVisible(form_.visible());
}

void IndicatorView::floatAt(const QPoint& topLeft) {
    if (!floating()) {
        hide();
        if (QWidget* area = parentWidget(); area && area->layout())
            area->layout()->removeWidget(this);
        setParent(nullptr, kIndicatorFloatingFlags);
    }
    move(topLeft);
    reporting_ = true;
    form_.setPosition(topLeft.x(), topLeft.y());
    reporting_ = false;
    roomChanged();
    if (form_.visible()) {
        show();
        raise();
    }
}

void IndicatorView::moveEvent(QMoveEvent* event) {
    QFrame::moveEvent(event);
    if (!floating()) return;
    if (!syncing_ && isVisible()) {
        reporting_ = true;
        form_.setPosition(x(), y());
        reporting_ = false;
    }
    roomChanged();
}

void IndicatorView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    form_.setClientSize(width(), height());
}

void IndicatorView::closeEvent(QCloseEvent* event) {
    // Closed by its close box or by the program's end: hidden, as the toggle hides it.
    // Refusing would keep the program from ending.
    run([this] { form_.hide(); });
    event->accept();
}

void IndicatorView::setDropHighlight(bool on) {
    highlighted_ = on;
    update();
}

void IndicatorView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!highlighted_) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 3);
    p.setPen(pen);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

}  // namespace zeadc
