/*
 * Setters only store the current pen, brush and font. Each drawing call copies the values it needs
 * into an op and appends it to one list, so an op keeps the colours of its moment even when they
 * change later. The list holds ops of different kinds in call order, and the typed queries filter
 * it into copies. Clearing it leaves the colours, pen width and pen position as they were.
 */
#pragma once

// A canvas that records what is drawn, with the pen, brush and font colours in force.

#include <string>
#include <variant>
#include <vector>

#include "platform/Canvas.h"

namespace zeadc::test {

struct LineOp {
    int x0, y0, x1, y1;
    Color color;
    int width;
    bool operator==(const LineOp&) const = default;
};
struct TextOp {
    int x, y;
    std::string text;
    Color font;
    Color brush;
    bool operator==(const TextOp&) const = default;
};
struct FillOp {
    Rect rect;
    Color brush;
};
struct CopyOp {
    Rect dest, source;
};
using CanvasOp = std::variant<LineOp, TextOp, FillOp, CopyOp>;

class RecordingCanvas final : public Canvas {
  public:
    int width() const override { return 1920; }
    int height() const override { return 1080; }
    void setPenColor(Color c) override { pen_ = c; }
    void setPenWidth(int w) override { penWidth_ = w; }
    void setBrushColor(Color c) override { brush_ = c; }
    void setFontColor(Color c) override { font_ = c; }
    void moveTo(int x, int y) override {
        x_ = x;
        y_ = y;
    }
    void lineTo(int x, int y) override {
        ops.push_back(LineOp{x_, y_, x, y, pen_, penWidth_});
        // The end point starts the next line: moveTo(0, 0), lineTo(5, 0), lineTo(5, 5) records (0,
        // 0)-(5, 0) and then (5, 0)-(5, 5).
        moveTo(x, y);
    }
    void fillRect(const Rect& r) override { ops.push_back(FillOp{r, brush_}); }
    void textOut(int x, int y, const std::string& t) override {
        ops.push_back(TextOp{x, y, t, font_, brush_});
    }
    void copyRect(const Rect& d, const Rect& s) override { ops.push_back(CopyOp{d, s}); }

    // Keeps the call order within one kind; how ops of different kinds interleave can be seen only
    // in ops itself.
    template <class Op>
    std::vector<Op> all() const {
        std::vector<Op> out;
        for (const auto& op : ops)
            if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
        return out;
    }
    std::vector<LineOp> lines() const { return all<LineOp>(); }
    std::vector<TextOp> texts() const { return all<TextOp>(); }
    std::vector<FillOp> fills() const { return all<FillOp>(); }
    std::vector<CopyOp> copies() const { return all<CopyOp>(); }
    void clear() { ops.clear(); }

    std::vector<CanvasOp> ops;

  private:
    Color pen_ = clBlack;
    int penWidth_ = 1;
    Color brush_ = clWhite;
    Color font_ = clBlack;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace zeadc::test
