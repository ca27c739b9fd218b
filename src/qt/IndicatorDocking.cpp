#include "qt/IndicatorDocking.h"

#include <QApplication>
#include <QRubberBand>

#include "qt/IndicatorView.h"

namespace zeadc {

IndicatorDocking::IndicatorDocking(IndicatorView& view) : view_(view) {}

IndicatorDocking::~IndicatorDocking() = default;

void IndicatorDocking::press(const QPoint& global) {
    // A press on the strip brings the indicator in front of the others, as a window manager
    // does with a click: a close box that a neighbour covered is reachable then.
    view_.window()->raise();
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = global;
    pressOffset_ = global - view_.mapToGlobal(QPoint(0, 0));
}

void IndicatorDocking::drag(const QPoint& global) {
    if (!pressed_) return;
    if (!dragging_) {
        if ((global - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) return;
        dragging_ = true;
    }
    const QRect landing(global - pressOffset_, view_.size());
    if (view_.isWindow()) {
        view_.move(landing.topLeft());
    } else {
        if (!outline_) outline_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
        outline_->setGeometry(landing);
        outline_->show();
    }
    setDropTarget(dropTargetAt(global));
}

void IndicatorDocking::release(const QPoint& global) {
    if (!pressed_) return;
    pressed_ = false;
    if (!dragging_) return;
    dragging_ = false;
    if (outline_) outline_->hide();
    IndicatorView* target = dropTargetAt(global);
    setDropTarget(nullptr);
    if (target) {
        view_.dockInto(*target);
    } else if (!view_.isWindow() && !view_.window()->frameGeometry().contains(global)) {
        view_.floatAt(global - pressOffset_);
    }
}

IndicatorView* IndicatorDocking::dropTargetAt(const QPoint& global) const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* v = qobject_cast<IndicatorView*>(w);
        // Dropped on its own window it stays where it is.
        if (!v || v == &view_ || v == view_.window() || !v->isVisible()) continue;
        if (v->frameGeometry().contains(global)) return v;
    }
    return nullptr;
}

void IndicatorDocking::setDropTarget(IndicatorView* target) {
    if (dropTarget_ == target) return;
    if (dropTarget_) dropTarget_->setDropHighlight(false);
    dropTarget_ = target;
    if (target) target->setDropHighlight(true);
}

}  // namespace zeadc
