#include "qt/PictureView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

namespace zeadc {

PictureView::PictureView(QtCanvas& canvas, FramePacer& pacer, QWidget* parent)
    : QWidget(parent), canvas_(canvas), frames_(pacer.join([this] { showChanges(); }, 0, this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(canvas_.width(), canvas_.height());
    canvas_.setChangeListener([this] { frames_->request(); });
}

PictureView::~PictureView() {
    canvas_.setChangeListener(nullptr);
}

QRegion PictureView::coveredFromAbove() const {
    QRegion covered;
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (sibling && sibling->isVisible() && !sibling->isWindow())
                covered += QRect(mapFrom(parent, sibling->pos()), sibling->size());
        }
    }
    return covered & rect();
}

QRect PictureView::openRows(const QRect& band) const {
    // Row spans of the band that something covers, in order; the widest gap between them wins.
    std::vector<std::pair<int, int>> spans;
    for (const QRect& r : coveredFromAbove() & band) spans.emplace_back(r.top(), r.bottom() + 1);
    std::sort(spans.begin(), spans.end());
    QRect best;
    int from = band.top();
    const auto consider = [&](int to) {
        if (to - from > best.height()) best = QRect(band.left(), from, band.width(), to - from);
    };
    for (const auto& [top, bottom] : spans) {
        consider(top);
        from = std::max(from, bottom);
    }
    consider(band.bottom() + 1);
    return best;
}

void PictureView::showChanges() {
    const QtCanvas::Damage damage = canvas_.takeDamage();
    QRegion paint(damage.drawn);
    if (damage.shift > 0) {
        // The window system refuses to move pixels under a widget stacked above (the time
        // ruler's strip over the chart) and would repaint the band whole: only the rows
        // nothing covers are moved, the rest are painted.
        const QRect open = openRows(damage.band);
        if (!open.isEmpty()) scroll(-damage.shift, 0, open);
        paint += QRegion(damage.band) - open;
    }
    // At once, so that no tick draws between the move and the paint: the screen then shows
    // the picture exactly as the damage was taken.
    if (!paint.isEmpty()) repaint(paint);
}

void PictureView::paintEvent(QPaintEvent* event) {
    // A paint between frames (an exposure) shows the band as it is now, which a move by the
    // pending shift would then carry off: the frame already asked for shows it whole instead.
    canvas_.forgetShift();
    QPainter painter(this);
    // One rectangle clip at a time: under a clip of many rectangles the raster engine copies
    // the picture span by span and hands tall areas to worker threads, where a rectangle
    // is one block copy.
    for (const QRect& area : event->region()) {
        painter.setClipRect(area);
        canvas_.paint(painter, area);
    }
}

}  // namespace zeadc
