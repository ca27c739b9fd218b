#include "qt/PictureView.h"

#include <QPaintEvent>
#include <QPainter>

namespace zeadc {

PictureView::PictureView(QtCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(canvas_.width(), canvas_.height());
    frame_.setSingleShot(true);
    frame_.setInterval(kFrameMs);
    connect(&frame_, &QTimer::timeout, this, [this] { update(); });
    canvas_.setChangeListener([this] { pictureChanged(); });
}

PictureView::~PictureView() {
    canvas_.setChangeListener(nullptr);
}

void PictureView::pictureChanged() {
    if (repaintPending_) return;
    repaintPending_ = true;
    // At most one repaint a frame, however fast the ticks draw.
    frame_.start();
}

void PictureView::paintEvent(QPaintEvent* event) {
    repaintPending_ = false;
    ++paintCount_;
    QPainter painter(this);
    for (const QRect& area : event->region()) canvas_.paint(painter, area);
}

}  // namespace zeadc
