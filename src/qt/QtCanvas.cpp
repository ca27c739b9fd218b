#include "qt/QtCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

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
// start + dir * i lies in [low, high).
void clipSteps(std::int64_t start, int dir, std::int64_t low, std::int64_t high, std::int64_t n,
               std::int64_t& first, std::int64_t& last) {
    if (dir > 0) {
        first = std::max<std::int64_t>(0, low - start);
        last = std::min<std::int64_t>(n, high - start);
    } else {
        first = std::max<std::int64_t>(0, start - high + 1);
        last = std::min<std::int64_t>(n, start - low + 1);
    }
}

// Calls visit(x, y) for the points of the line from (x0, y0) towards (x1, y1): one per
// step along the longer axis, the other coordinate rounded with halves away from the
// start; the end point only when asked. Only points within `margin` of the w x h
// picture are visited, so a line reaching far outside costs no more than one across it.
template <class Visit>
void walkLine(int x0, int y0, int x1, int y1, bool withEnd, int margin, std::int64_t w,
              std::int64_t h, Visit visit) {
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    const std::int64_t adx = std::llabs(dx);
    const std::int64_t ady = std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const std::int64_t major = xMajor ? adx : ady;
    const std::int64_t minor = xMajor ? ady : adx;
    const std::int64_t n = major + (withEnd ? 1 : 0);
    if (n == 0 || major == 0) {
        if (n == 1 && x0 >= -margin && y0 >= -margin && x0 < w + margin && y0 < h + margin)
            visit(x0, y0);
        return;
    }
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (xMajor) {
        clipSteps(x0, sx, -margin, w + margin, n, first, last);
    } else {
        clipSteps(y0, sy, -margin, h + margin, n, first, last);
    }
    const std::int64_t minorLow = -margin;
    const std::int64_t minorHigh = (xMajor ? h : w) + margin;
    for (std::int64_t i = first; i < last; ++i) {
        const std::int64_t m =
            (xMajor ? y0 : x0) + (xMajor ? sy : sx) * ((2 * i * minor + major) / (2 * major));
        if (m < minorLow || m >= minorHigh) continue;
        const std::int64_t a = (xMajor ? x0 : y0) + (xMajor ? sx : sy) * i;
        if (xMajor) {
            visit(static_cast<int>(a), static_cast<int>(m));
        } else {
            visit(static_cast<int>(m), static_cast<int>(a));
        }
    }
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

// A one-pixel line, its end point left out.
void QtCanvas::drawThinLine(int x0, int y0, int x1, int y1) {
    const int w = image_.width();
    const int h = image_.height();
    beginWrite();
    walkLine(x0, y0, x1, y1, false, 0, w, h, [&](int x, int y) { setPixel(row(y), x); });
}

// A wide pen draws like the window system's geometric pen: a round brush of the pen's
// width swept along the line, end point included. The disc is stamped directly, which
// costs a few short row fills per pixel of the line.
void QtCanvas::drawWideLine(int x0, int y0, int x1, int y1) {
    const int width = std::min(penWidth_, kMaxPenWidth);
    const int low = -(width / 2);
    const int high = low + width;  // exclusive
    const double centre = width % 2 == 0 ? 0.5 : 0.0;
    const double radius2 = width * width / 4.0;
    // Per row of the disc, the half-open column span relative to the centre pixel.
    std::array<std::pair<int, int>, kMaxPenWidth> spans{};
    for (int dy = low; dy < high; ++dy) {
        int left = high;
        int right = low;
        for (int dx = low; dx < high; ++dx) {
            const double ox = dx + centre;
            const double oy = dy + centre;
            if (ox * ox + oy * oy <= radius2) {
                left = std::min(left, dx);
                right = std::max(right, dx + 1);
            }
        }
        spans[static_cast<std::size_t>(dy - low)] = {left, right};
    }
    const int w = image_.width();
    const int h = image_.height();
    beginWrite();
    walkLine(x0, y0, x1, y1, true, width, w, h, [&](int x, int y) {
        for (int dy = low; dy < high; ++dy) {
            const int yy = y + dy;
            if (yy < 0 || yy >= h) continue;
            const auto [left, right] = spans[static_cast<std::size_t>(dy - low)];
            const int from = std::max(x + left, 0);
            const int to = std::min(x + right, w);
            if (from < to) std::fill(row(yy) + from, row(yy) + to, penRgb_);
        }
    });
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

Picture QtCanvas::copyPixels(const Rect& r) const {
    const QRect area = QRect(r.left, r.top, r.width(), r.height()) & image_.rect();
    Picture out(std::max(r.width(), 0), std::max(r.height(), 0));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            out.pixel(x - r.left, y - r.top) = 0xFF000000u | src[x];
    }
    return out;
}

}  // namespace zeadc
