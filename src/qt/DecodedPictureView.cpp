/*
 * Paints the control's current picture on each paint event, keeping the last converted QImage so
 * that repaints of an unchanged picture skip the conversion.
 */
#include "qt/DecodedPictureView.h"

#include <QPaintEvent>
#include <QPainter>

#include "qt/QtPictures.h"

namespace zeadc {

DecodedPictureView::DecodedPictureView(const Image& image, QWidget* parent)
    : QWidget(parent), image_(image) {}

void DecodedPictureView::paintEvent(QPaintEvent*) {
    const auto& picture = image_.picture();
    if (!picture) return;
    // Compares pointers, not pixels; shown_ shares ownership, so the old address cannot be reused.
    if (picture != shown_) {
        shown_ = picture;
        converted_ = toQImage(*picture);
    }
    QPainter painter(this);
    if (image_.stretch()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), converted_);
    } else {
        painter.drawImage(0, 0, converted_);
    }
}

}  // namespace zeadc
