#pragma once

// The picture the chart draws on: a 32-bit RGB QImage the size of the desktop.
// Lines, fills and the block copy write the image's rows directly, since the chart
// runs them every tick; only text goes through QPainter.
//
// The chart's scroll moves a band of columns left by the plot step, every tick. Moving
// every pixel of the band costs its whole size per tick; here the band's columns are a
// ring instead: a scroll turns the ring's origin and rewrites only the columns the block
// copy leaves behind. Everything that reads the picture (the screen, the snapshot)
// composes the ring's two parts, so it sees exactly what the block copy would have left.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Picture.h"

class QPainter;

namespace zeadc {

class QtCanvas final : public Canvas, public PixelSource {
  public:
    // How a block copy that moves a band of columns left within the same rows is done.
    enum class Scroll {
        TurnRing,    // the band's columns turn as a ring: the cost follows the step
        MovePixels,  // every pixel of the band moves: the cost follows the band's size
    };

    // A white picture of the given size.
    QtCanvas(int width, int height, Scroll scroll = Scroll::TurnRing);

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }

    void setPenColor(Color c) override;
    // Widths above kMaxPenWidth draw as kMaxPenWidth.
    void setPenWidth(int w) override { penWidth_ = w; }
    static constexpr int kMaxPenWidth = 64;
    void setBrushColor(Color c) override;
    void setFontColor(Color c) override;

    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void fillRect(const Rect& r) override;
    void textOut(int x, int y, const std::string& text) override;
    void copyRect(const Rect& dest, const Rect& source) override;
    // What was drawn in r, clipped to the picture (the chart snapshot).
    Picture copyPixels(const Rect& r) const override;

    // The picture as drawn. While the ring stands at its origin this is the canvas's own
    // image, whose copy is cheap (the next drawing call detaches the canvas from it);
    // otherwise it is composed anew.
    QImage image() const;
    // Paints the area of the picture at the same place on the painter's device.
    void paint(QPainter& painter, const QRect& area) const;
    // The picture's default font: MS Sans Serif 8 points where installed, otherwise a
    // close sans-serif face at the same pixel height.
    const QFont& font() const { return font_; }

    // Told after every drawing call that changed pixels (the view schedules a repaint).
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

    // What changed since the damage was last taken, so that the screen can follow the
    // picture by moving what it shows instead of painting it all again: the band's pixels
    // moved `shift` columns to the left, then whatever else may differ lies within `drawn`.
    struct Damage {
        QRect band;
        int shift = 0;
        QRect drawn;
    };
    Damage takeDamage() { return std::exchange(damage_, Damage{}); }
    // The picture was shown as it is now without the band's move: the move is not to be
    // repeated, the band is shown again whole instead.
    void forgetShift();

  private:
    // Logical column x of the ring's rows is stored at column
    // left + (x - left + origin) mod (right - left) of the image; origin 0 stores it in place.
    struct Ring {
        Rect band;
        int origin = 0;
    };

    void drawThinLine(int x0, int y0, int x1, int y1);
    void drawWideLine(int x0, int y0, int x1, int y1);
    void drawText(QImage& target, int x, int y, const QString& text) const;
    QRgb* row(int y) {
        return reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * stride_);
    }
    const QRgb* constRow(int y) const {
        return reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    }
    // Where the pixel (x, y) of the picture is stored.
    QRgb* pixelAt(int x, int y);
    // Calls visit(part, storedLeft) for each part of the area (clipped to the picture)
    // that is stored in one piece, storedLeft being the image column of part.left.
    template <class Visit>
    void forEachPiece(const Rect& area, Visit visit) const;
    void fillRun(int y, int from, int to);
    void readRun(int y, int from, int to, QRgb* out) const;
    void writeRun(int y, int from, int to, const QRgb* in);
    // The block copy of the band's columns one step to the left, as the ring.
    void turnRing(const Rect& band, int step);
    // Moves columns [from, from + count) of the band's rows to start at column to.
    void moveColumns(const Rect& band, int from, int to, int count);
    // The same for a few columns that do not overlap their new place.
    void moveFewColumns(const Rect& band, int from, int to, int count);
    static constexpr int kFewColumns = 8;
    // Puts every pixel back in its own place.
    void unwindRing();
    void beginWrite();
    // Every drawing call ends with one of these: the pixels it may have changed.
    void changed(const Rect& area);
    void changed(QRect area);
    void scrolled(const Rect& band, int step);

    QImage image_;
    uchar* bits_ = nullptr;  // valid between beginWrite() and the end of one drawing call
    qsizetype stride_ = 0;
    Scroll scroll_;
    Ring ring_;
    std::vector<QRgb> runBuffer_;
    QFont font_;
    QRgb penRgb_;
    QRgb brushRgb_;
    QRgb fontRgb_;
    int penWidth_ = 1;
    int penX_ = 0;
    int penY_ = 0;
    std::function<void()> listener_;
    Damage damage_;
};

}  // namespace zeadc
