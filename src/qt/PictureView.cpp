#include "qt/PictureView.h"

#include <QPaintEvent>
#include <QPainter>

namespace zeadc {

PictureView::PictureView(QtCanvas& canvas, FramePacer& pacer, QWidget* parent)
    : QWidget(parent), canvas_(canvas), frames_(pacer.join([this] { update(); })) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(canvas_.width(), canvas_.height());
    canvas_.setChangeListener([this] { frames_->request(); });
}

PictureView::~PictureView() {
    canvas_.setChangeListener(nullptr);
}

void PictureView::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    QPainter painter(this);
    for (const QRect& area : event->region()) canvas_.paint(painter, area);
}

}  // namespace zeadc
