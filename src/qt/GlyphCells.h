#pragma once

// The glyphs of an indicator's reading: where its text places them, what two layouts of it
// differ in, and each glyph's pixels drawn once and kept, so that a new reading draws only
// the glyphs that changed.

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class QColor;
class QPaintDevice;
class QPainter;

namespace zeadc {

// A glyph as the reading's text lays it out: which one of which font, where, its ink, and
// the run of glyphs the text is drawn in with it (one outline filled per run).
struct PlacedGlyph {
    QRawFont font;
    quint32 index = 0;
    QPointF position;
    QRectF ink;
    int run = 0;
    bool sameAs(const PlacedGlyph& o) const {
        return index == o.index && position == o.position && font == o.font;
    }
};

// The glyphs of a line of text, placed as drawing it at the top left of `device` places them.
std::vector<PlacedGlyph> placeGlyphs(const QString& text, const QFont& font, QPaintDevice* device);

// Draws those of the glyphs whose ink touches `area`, each run as one outline as a drawing
// of the whole text fills it: inside `area` the pixels are the whole text's, for glyphs far
// from it add nothing there. Large digits are outlines loaded and filled glyph by glyph,
// so the glyphs that stay as they were cost nothing.
void drawGlyphsNear(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, qreal top,
                    const QRect& area);

// Where two layouts of the same size differ: the ink of every glyph that is not the same
// in both, with a margin for anti-aliasing; null when they differ in their number of glyphs.
std::optional<QRegion> changedInk(const std::vector<PlacedGlyph>& before,
                                  const std::vector<PlacedGlyph>& after);

// Each glyph drawn once on the reading's background and kept. The outline of a glyph at the
// same place within a pixel covers the same pixels wherever it stands, and a glyph's outline
// adds nothing to the pixels of another's that it does not come near: a reading whose
// glyphs keep apart is put together from the kept pictures, pixel for pixel as filling the
// outlines shows it, and filling large outlines is the dearest part of a frame.
class GlyphCells {
  public:
    // Forgets the kept glyphs (the font or the colours changed).
    void clear();
    // Puts the glyphs near `area` together; false, drawing nothing, where two glyphs come
    // so close that their edge pixels mix, which only filling them together shows.
    bool draw(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, qreal top,
              const QRect& area, const QColor& ink, const QColor& back);

  private:
    struct Key {
        std::size_t font;
        quint32 index;
        int x64, y64;  // where the glyph stands within its pixel, in 64ths
        auto operator<=>(const Key&) const = default;
    };
    struct Placed {
        QPoint pixel;  // the pixel the glyph's origin falls in
        int x64 = 0, y64 = 0;
        QRect rect;  // the pixels the glyph may touch
    };

    static Placed place(const PlacedGlyph& g, qreal top);
    static QRect local(const PlacedGlyph& g, const Placed& p);
    std::size_t fontNumber(const QRawFont& font);
    const QImage& cell(const PlacedGlyph& g, const Placed& p, const QColor& ink,
                       const QColor& back);

    std::map<Key, QImage> cells_;
    std::vector<QRawFont> fonts_;
};

}  // namespace zeadc
