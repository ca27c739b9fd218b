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

// The pixels a line from (x0, y0) to (x1, y1) may paint with a pen `margin` wide, clipped
// to a w x h picture.
Rect lineReach(int x0, int y0, int x1, int y1, int margin, int w, int h) {
    const auto clamped = [](std::int64_t v, int high) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, high));
    };
    return Rect{clamped(std::int64_t{std::min(x0, x1)} - margin, w),
                clamped(std::int64_t{std::min(y0, y1)} - margin, h),
                clamped(std::int64_t{std::max(x0, x1)} + margin + 1, w),
                clamped(std::int64_t{std::max(y0, y1)} + margin + 1, h)};
}

}  // namespace

QtCanvas::QtCanvas(int width, int height, Scroll scroll)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      scroll_(scroll),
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

void QtCanvas::changed(const Rect& area) {
    changed(QRect(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1)));
}

void QtCanvas::changed(QRect area) {
    area &= image_.rect();
    if (!area.isEmpty()) damage_.drawn |= area;
    if (listener_) listener_();
}

void QtCanvas::scrolled(const Rect& band, int step) {
    const QRect b(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1));
    if ((damage_.shift > 0 && b != damage_.band) || damage_.shift + step >= b.width()) {
        // A second band, or one moved past its width: shown again whole.
        forgetShift();
        changed(b);
        return;
    }
    damage_.band = b;
    damage_.shift += step;
    // What was drawn inside the band moved with it, the rest stayed; the columns the
    // screen's move uncovers hold what the block copy left behind.
    const QRect moved = (damage_.drawn & b).translated(-step, 0) & b;
    damage_.drawn = b.contains(damage_.drawn) ? moved : damage_.drawn | moved;
    changed(QRect(b.right() + 1 - damage_.shift, b.top(), damage_.shift, b.height()));
}

void QtCanvas::forgetShift() {
    if (damage_.shift == 0) return;
    damage_.drawn |= damage_.band;
    damage_.shift = 0;
}

QRgb* QtCanvas::pixelAt(int x, int y) {
    const Rect& band = ring_.band;
    if (ring_.origin != 0 && y >= band.top && y < band.bottom && x >= band.left && x < band.right) {
        x += ring_.origin;
        if (x >= band.right) x -= band.width();
    }
    return row(y) + x;
}

template <class Visit>
void QtCanvas::forEachPiece(const Rect& area, Visit visit) const {
    const Rect a{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width()),
                 std::min(area.bottom, height())};
    if (a.left >= a.right || a.top >= a.bottom) return;
    const Rect& band = ring_.band;
    if (ring_.origin == 0 || a.bottom <= band.top || a.top >= band.bottom || a.right <= band.left ||
        a.left >= band.right) {
        visit(a, a.left);
        return;
    }
    const int top = std::max(a.top, band.top);
    const int bottom = std::min(a.bottom, band.bottom);
    if (a.top < top) visit(Rect{a.left, a.top, a.right, top}, a.left);
    if (a.left < band.left) visit(Rect{a.left, top, band.left, bottom}, a.left);
    const int from = std::max(a.left, band.left);
    const int to = std::min(a.right, band.right);
    int stored = from - band.left + ring_.origin;
    if (stored >= band.width()) stored -= band.width();
    // Up to the image end of the band, then on from its start.
    const int first = std::min(to - from, band.width() - stored);
    visit(Rect{from, top, from + first, bottom}, band.left + stored);
    if (from + first < to) visit(Rect{from + first, top, to, bottom}, band.left);
    if (band.right < a.right) visit(Rect{band.right, top, a.right, bottom}, band.right);
    if (bottom < a.bottom) visit(Rect{a.left, bottom, a.right, a.bottom}, a.left);
}

void QtCanvas::fillRun(int y, int from, int to) {
    forEachPiece(Rect{from, y, to, y + 1}, [&](const Rect& part, int stored) {
        std::fill_n(row(y) + stored, part.width(), penRgb_);
    });
}

void QtCanvas::readRun(int y, int from, int to, QRgb* out) const {
    forEachPiece(Rect{from, y, to, y + 1}, [&](const Rect& part, int stored) {
        std::copy_n(constRow(y) + stored, part.width(), out + (part.left - from));
    });
}

void QtCanvas::writeRun(int y, int from, int to, const QRgb* in) {
    forEachPiece(Rect{from, y, to, y + 1}, [&](const Rect& part, int stored) {
        std::copy_n(in + (part.left - from), part.width(), row(y) + stored);
    });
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
    changed(lineReach(x0, y0, x, y, penWidth_ > 1 ? std::min(penWidth_, kMaxPenWidth) : 0,
                      image_.width(), image_.height()));
}

// A one-pixel line, its end point left out.
void QtCanvas::drawThinLine(int x0, int y0, int x1, int y1) {
    const int w = image_.width();
    const int h = image_.height();
    beginWrite();
    walkLine(x0, y0, x1, y1, false, 0, w, h, [&](int x, int y) { *pixelAt(x, y) = penRgb_; });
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
            if (from < to) fillRun(yy, from, to);
        }
    });
}

void QtCanvas::fillRect(const Rect& r) {
    const Rect a{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image_.width()),
                 std::min(r.bottom, image_.height())};
    if (a.left >= a.right || a.top >= a.bottom) return;
    const Rect& band = ring_.band;
    // Every pixel of the ring is painted over: it may start again from its origin.
    if (a.left <= band.left && a.top <= band.top && a.right >= band.right &&
        a.bottom >= band.bottom)
        ring_.origin = 0;
    beginWrite();
    forEachPiece(a, [&](const Rect& part, int stored) {
        for (int y = part.top; y < part.bottom; ++y)
            std::fill_n(row(y) + stored, part.width(), brushRgb_);
    });
    changed(a);
}

void QtCanvas::drawText(QImage& target, int x, int y, const QString& text) const {
    QPainter painter(&target);
    painter.setFont(font_);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), QColor(brushRgb_));
    painter.setPen(QColor(fontRgb_));
    painter.drawText(x, y + metrics.ascent(), text);
}

void QtCanvas::textOut(int x, int y, const std::string& text) {
    if (text.empty()) return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(font_, &image_);
    // Where the painter may write: the text's background and its glyphs, with room to spare
    // for anti-aliasing and overhangs.
    QRect reach = QRect(x, y, metrics.horizontalAdvance(s), metrics.height()) |
                  metrics.boundingRect(s).translated(x, y + metrics.ascent());
    reach.adjust(-metrics.height(), -metrics.height(), metrics.height(), metrics.height());
    const Rect area{reach.left(), reach.top(), reach.right() + 1, reach.bottom() + 1};
    const Rect& band = ring_.band;
    if (ring_.origin == 0 || area.bottom <= band.top || area.top >= band.bottom ||
        area.right <= band.left || area.left >= band.right) {
        drawText(image_, x, y, s);
        changed(area);
        return;
    }
    // Over the ring the text is drawn on a copy of the pixels it may reach, laid out as
    // the picture shows them, which then goes back into the ring.
    const Rect clipped{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width()),
                       std::min(area.bottom, height())};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    QImage scratch(clipped.width(), clipped.height(), QImage::Format_RGB32);
    for (int yy = clipped.top; yy < clipped.bottom; ++yy)
        readRun(yy, clipped.left, clipped.right,
                reinterpret_cast<QRgb*>(scratch.scanLine(yy - clipped.top)));
    drawText(scratch, x - clipped.left, y - clipped.top, s);
    beginWrite();
    for (int yy = clipped.top; yy < clipped.bottom; ++yy)
        writeRun(yy, clipped.left, clipped.right,
                 reinterpret_cast<const QRgb*>(scratch.constScanLine(yy - clipped.top)));
    changed(clipped);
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
    if (scroll_ == Scroll::TurnRing && offY == 0 && offX < 0) {
        // Columns [left + offX, right) change: all but the last -offX take the pixels
        // -offX further right.
        const Rect band{static_cast<int>(left + offX), static_cast<int>(top),
                        static_cast<int>(right), static_cast<int>(bottom)};
        turnRing(band, static_cast<int>(-offX));
        scrolled(band, static_cast<int>(-offX));
        return;
    }
    unwindRing();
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
    changed(Rect{static_cast<int>(left + offX), static_cast<int>(top + offY),
                 static_cast<int>(right + offX), static_cast<int>(bottom + offY)});
}

void QtCanvas::turnRing(const Rect& band, int step) {
    const Rect& ring = ring_.band;
    if (band.left != ring.left || band.top != ring.top || band.right != ring.right ||
        band.bottom != ring.bottom) {
        unwindRing();
        ring_.band = band;
    }
    const int width = band.width();  // more than the step
    if (2 * step > width) {
        // Fewer columns move than stay: moving them is the cheaper way.
        moveColumns(band, band.left + step, band.left, width - step);
        return;
    }
    ring_.origin += step;
    if (ring_.origin >= width) ring_.origin -= width;
    // The block copy leaves the band's last `step` columns as they were; after the turn
    // they are found `step` columns further left.
    if (step <= kFewColumns)
        moveFewColumns(band, band.right - 2 * step, band.right - step, step);
    else
        moveColumns(band, band.right - 2 * step, band.right - step, step);
}

void QtCanvas::moveFewColumns(const Rect& band, int from, int to, int count) {
    // Down each column: a copy call per row for a pixel or two would cost more than the pixels.
    for (int c = 0; c < count; ++c) {
        const uchar* source = reinterpret_cast<const uchar*>(pixelAt(from + c, band.top));
        uchar* dest = reinterpret_cast<uchar*>(pixelAt(to + c, band.top));
        for (int y = band.top; y < band.bottom; ++y, source += stride_, dest += stride_)
            *reinterpret_cast<QRgb*>(dest) = *reinterpret_cast<const QRgb*>(source);
    }
}

void QtCanvas::moveColumns(const Rect& band, int from, int to, int count) {
    // Where the columns are stored is the same in every row of the band: found once.
    struct Piece {
        int offset;  // from the first column
        int stored;
        int count;
    };
    const auto piecesOf = [&](int first, std::array<Piece, 3>& pieces) {
        std::size_t n = 0;
        forEachPiece(Rect{first, band.top, first + count, band.top + 1},
                     [&](const Rect& part, int stored) {
                         pieces[n++] = Piece{part.left - first, stored, part.width()};
                     });
        return n;
    };
    std::array<Piece, 3> source{};
    std::array<Piece, 3> dest{};
    const std::size_t sources = piecesOf(from, source);
    const std::size_t dests = piecesOf(to, dest);
    runBuffer_.resize(static_cast<std::size_t>(count));
    QRgb* buffer = runBuffer_.data();
    for (int y = band.top; y < band.bottom; ++y) {
        QRgb* r = row(y);
        for (std::size_t i = 0; i < sources; ++i)
            std::copy_n(r + source[i].stored, source[i].count, buffer + source[i].offset);
        for (std::size_t i = 0; i < dests; ++i)
            std::copy_n(buffer + dest[i].offset, dest[i].count, r + dest[i].stored);
    }
}

void QtCanvas::unwindRing() {
    if (ring_.origin == 0) return;
    const Rect& band = ring_.band;
    beginWrite();
    for (int y = band.top; y < band.bottom; ++y)
        std::rotate(row(y) + band.left, row(y) + band.left + ring_.origin, row(y) + band.right);
    ring_.origin = 0;
}

Picture QtCanvas::copyPixels(const Rect& r) const {
    Picture out(std::max(r.width(), 0), std::max(r.height(), 0));
    forEachPiece(r, [&](const Rect& part, int stored) {
        for (int y = part.top; y < part.bottom; ++y) {
            const QRgb* src = constRow(y) + stored;
            for (int x = 0; x < part.width(); ++x)
                out.pixel(part.left + x - r.left, y - r.top) = 0xFF000000u | src[x];
        }
    });
    return out;
}

QImage QtCanvas::image() const {
    if (ring_.origin == 0) return image_;
    QImage out(image_.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        readRun(y, 0, out.width(), reinterpret_cast<QRgb*>(out.scanLine(y)));
    return out;
}

void QtCanvas::paint(QPainter& painter, const QRect& area) const {
    forEachPiece(Rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                 [&](const Rect& part, int stored) {
                     painter.drawImage(QPoint(part.left, part.top), image_,
                                       QRect(stored, part.top, part.width(), part.height()));
                 });
}

}  // namespace zeadc
