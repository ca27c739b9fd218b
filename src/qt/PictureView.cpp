#include "qt/PictureView.h"

#include <QPaintEvent>
#include <QPainter>

namespace zeadc {

PictureView::PictureView(QtCanvas& canvas, FramePacer& pacer, QWidget* parent)
    : QWidget(parent), canvas_(canvas), frames_(pacer.join([this] { showChanges(); })) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(canvas_.width(), canvas_.height());
    canvas_.setChangeListener([this] { frames_->request(); });
}

PictureView::~PictureView() {
    canvas_.setChangeListener(nullptr);
}

void PictureView::showChanges() {
    const QtCanvas::Damage damage = canvas_.takeDamage();
    if (damage.shift > 0) scroll(-damage.shift, 0, damage.band);
    // At once, so that no tick draws between the move and the paint: the screen then shows
    // the picture exactly as the damage was taken.
    if (!damage.drawn.isEmpty()) repaint(damage.drawn);
}

void PictureView::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    // A paint between frames (an exposure) shows the band as it is now, which a move by the
    // pending shift would then carry off: the frame already asked for shows it whole instead.
    canvas_.forgetShift();
    QPainter painter(this);
    for (const QRect& area : event->region()) canvas_.paint(painter, area);
}

}  // namespace zeadc
