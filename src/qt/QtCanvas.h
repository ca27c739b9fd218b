#pragma once

// The picture the chart draws on: a 32-bit RGB QImage the size of the desktop.
// Lines, fills and the block copy write the image's rows directly, since the chart
// runs them every tick; only text goes through QPainter.

#include <QFont>
#include <QImage>
#include <QRgb>
#include <functional>

#include "platform/Canvas.h"
#include "platform/Picture.h"

namespace zeadc {

class QtCanvas final : public Canvas, public PixelSource {
  public:
    // A white picture of the given size.
    QtCanvas(int width, int height);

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

    // The picture itself, for the view, saving and printing. Taking a copy of it is
    // cheap; the next drawing call then detaches this canvas from that copy.
    const QImage& image() const { return image_; }
    // The picture's default font: MS Sans Serif 8 points where installed, otherwise a
    // close sans-serif face at the same pixel height.
    const QFont& font() const { return font_; }

    // Told after every drawing call that changed pixels (the view schedules a repaint).
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

  private:
    void drawThinLine(int x0, int y0, int x1, int y1);
    void drawWideLine(int x0, int y0, int x1, int y1);
    void setPixel(QRgb* row, int x) const { row[x] = penRgb_; }
    QRgb* row(int y) {
        return reinterpret_cast<QRgb*>(bits_ + static_cast<qsizetype>(y) * stride_);
    }
    void beginWrite();
    void notify() const;

    QImage image_;
    uchar* bits_ = nullptr;  // valid between beginWrite() and the end of one drawing call
    qsizetype stride_ = 0;
    QFont font_;
    QRgb penRgb_;
    QRgb brushRgb_;
    QRgb fontRgb_;
    int penWidth_ = 1;
    int penX_ = 0;
    int penY_ = 0;
    std::function<void()> listener_;
};

}  // namespace zeadc
