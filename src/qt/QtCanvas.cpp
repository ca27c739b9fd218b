#include "qt/QtCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zeadc {

namespace {

QRgb toRgb(Color c) {
    const Color plain = resolveColor(c);
    return qRgb(redOf(plain), greenOf(plain), blueOf(plain));
}

// MS Sans Serif 8 points is 11 pixels high on the 96-dpi screens the layout was drawn for.
constexpr int kFontPixelHeight = 11;

QFont defaultPictureFont() {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"});
    font.setPixelSize(kFontPixelHeight);
    return font;
}

// Half-open interval [first, last) of steps i in [0, n) whose coordinate
// start + dir * i lies in [0, size).
void clipSteps(std::int64_t start, int dir, std::int64_t size, std::int64_t n, std::int64_t& first,
               std::int64_t& last) {
    if (dir > 0) {
        first = std::max<std::int64_t>(0, -start);
        last = std::min<std::int64_t>(n, size - start);
    } else {
        first = std::max<std::int64_t>(0, start - size + 1);
        last = std::min<std::int64_t>(n, start + 1);
    }
}

// Clips the segment to the rectangle (Liang-Barsky); false when nothing is left.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                 double right, double bottom) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    const double sx = x0;
    const double sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

}  // namespace

QtCanvas::QtCanvas(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      font_(defaultPictureFont()),
      penRgb_(qRgb(0, 0, 0)),
      brushRgb_(qRgb(255, 255, 255)),
      fontRgb_(qRgb(0, 0, 0)) {
    image_.fill(qRgb(255, 255, 255));
}

void QtCanvas::setPenColor(Color c) {
    penRgb_ = toRgb(c);
}
void QtCanvas::setBrushColor(Color c) {
    brushRgb_ = toRgb(c);
}
void QtCanvas::setFontColor(Color c) {
    fontRgb_ = toRgb(c);
}

void QtCanvas::beginWrite() {
    // bits() detaches the image from any copy handed out since the last call.
    bits_ = image_.bits();
    stride_ = image_.bytesPerLine();
}

void QtCanvas::notify() const {
    if (listener_) listener_();
}

void QtCanvas::moveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void QtCanvas::lineTo(int x, int y) {
    const int x0 = penX_;
    const int y0 = penY_;
    penX_ = x;
    penY_ = y;
    if (x0 == x && y0 == y) return;
    if (penWidth_ > 1) {
        drawWideLine(x0, y0, x, y);
    } else {
        drawThinLine(x0, y0, x, y);
    }
    notify();
}

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out: one pixel
// per step along the longer axis, the other coordinate rounded with halves away from
// the start. Only the steps inside the picture are visited, so a line reaching far
// outside costs no more than one across it.
void QtCanvas::drawThinLine(int x0, int y0, int x1, int y1) {
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    const std::int64_t adx = std::llabs(dx);
    const std::int64_t ady = std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const std::int64_t w = image_.width();
    const std::int64_t h = image_.height();
    beginWrite();
    if (adx >= ady) {
        std::int64_t first = 0;
        std::int64_t last = 0;
        clipSteps(x0, sx, w, adx, first, last);
        for (std::int64_t i = first; i < last; ++i) {
            const std::int64_t y = y0 + sy * ((2 * i * ady + adx) / (2 * adx));
            if (y < 0 || y >= h) continue;
            setPixel(row(static_cast<int>(y)), static_cast<int>(x0 + sx * i));
        }
    } else {
        std::int64_t first = 0;
        std::int64_t last = 0;
        clipSteps(y0, sy, h, ady, first, last);
        for (std::int64_t i = first; i < last; ++i) {
            const std::int64_t x = x0 + sx * ((2 * i * adx + ady) / (2 * ady));
            if (x < 0 || x >= w) continue;
            setPixel(row(static_cast<int>(y0 + sy * i)), static_cast<int>(x));
        }
    }
}

// A wide pen draws like the window system's geometric pen: round ends, end point
// included. The segment is clipped first so far-away end points stay within the
// painter's coordinate range.
void QtCanvas::drawWideLine(int x0, int y0, int x1, int y1) {
    double ax = x0;
    double ay = y0;
    double bx = x1;
    double by = y1;
    const double margin = penWidth_;
    if (!clipSegment(ax, ay, bx, by, -margin, -margin, image_.width() + margin,
                     image_.height() + margin)) {
        return;
    }
    QPainter painter(&image_);
    painter.setPen(QPen(QColor(penRgb_), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(ax, ay), QPointF(bx, by));
}

void QtCanvas::fillRect(const Rect& r) {
    const int left = std::max(r.left, 0);
    const int top = std::max(r.top, 0);
    const int right = std::min(r.right, image_.width());
    const int bottom = std::min(r.bottom, image_.height());
    if (left >= right || top >= bottom) return;
    beginWrite();
    for (int y = top; y < bottom; ++y) std::fill(row(y) + left, row(y) + right, brushRgb_);
    notify();
}

void QtCanvas::textOut(int x, int y, const std::string& text) {
    if (text.empty()) return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QPainter painter(&image_);
    painter.setFont(font_);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(x, y, metrics.horizontalAdvance(s), metrics.height(), QColor(brushRgb_));
    painter.setPen(QColor(fontRgb_));
    painter.drawText(x, y + metrics.ascent(), s);
    painter.end();
    notify();
}

// Moves a block within the picture. Rows are taken bottom-up when moving down so an
// overlapping source is read before it is overwritten; memmove handles the overlap
// within a row.
void QtCanvas::copyRect(const Rect& dest, const Rect& source) {
    const std::int64_t offX = static_cast<std::int64_t>(dest.left) - source.left;
    const std::int64_t offY = static_cast<std::int64_t>(dest.top) - source.top;
    const std::int64_t w = image_.width();
    const std::int64_t h = image_.height();
    // The part of the source that exists and lands inside the picture.
    const std::int64_t left = std::max<std::int64_t>({source.left, 0, -offX});
    const std::int64_t top = std::max<std::int64_t>({source.top, 0, -offY});
    const std::int64_t right = std::min<std::int64_t>({source.right, w, w - offX});
    const std::int64_t bottom = std::min<std::int64_t>({source.bottom, h, h - offY});
    if (left >= right || top >= bottom) return;
    if (offX == 0 && offY == 0) return;
    beginWrite();
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
    const auto moveRow = [&](std::int64_t y) {
        std::memmove(row(static_cast<int>(y + offY)) + (left + offX),
                     row(static_cast<int>(y)) + left, bytes);
    };
    if (offY > 0) {
        for (std::int64_t y = bottom - 1; y >= top; --y) moveRow(y);
    } else {
        for (std::int64_t y = top; y < bottom; ++y) moveRow(y);
    }
    notify();
}

}  // namespace zeadc
