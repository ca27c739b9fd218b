/*
 * Breaks a line of text into placed glyphs so that a repaint can be limited to the glyphs near a
 * given area. Comparing two such layouts gives the region to repaint, and that region can be
 * filled in two ways: from outlines, run by run, or from pictures kept in GlyphCells, which
 * reports false where the pictures would not do. Screen rectangle and picture size both come from
 * local(), so they agree for a given position within the pixel. Pictures are keyed by a font's
 * place in fonts_, so clear() must empty both containers together.
 */
#include "qt/GlyphCells.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace zeadc {

namespace {

// Ink closer than this to a changed pixel counts as touching it (anti-aliasing, hinting).
constexpr int kGlyphInkMargin = 3;

QRect glyphInkArea(const QRectF& ink) {
    return ink.toAlignedRect().adjusted(-kGlyphInkMargin, -kGlyphInkMargin, kGlyphInkMargin,
                                        kGlyphInkMargin);
}

// Pixels beyond a glyph's ink that its anti-aliased edge may still touch.
constexpr int kGlyphEdge = 2;
constexpr std::size_t kMostGlyphCells = 512;

}  // namespace

std::vector<PlacedGlyph> placeGlyphs(const QString& text, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<PlacedGlyph> glyphs;
    int number = 0;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            glyphs.push_back({raw, indexes[i], positions[i],
                              raw.boundingRect(indexes[i]).translated(positions[i]), number});
        // One line may split into several runs, for example where a fallback font supplies a
        // character. The number lets drawGlyphsNear tell where one run, and so one font, ends.
        ++number;
    }
    return glyphs;
}

void drawGlyphsNear(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, qreal top,
                    const QRect& area) {
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& g = glyphs[i];
        if (glyphInkArea(g.ink.translated(0, top)).intersects(area)) {
            indexes.push_back(g.index);
            positions.push_back(g.position);
        }
        // The test runs for skipped glyphs too, so a run whose last glyph is far from the area
        // still gets its collected glyphs drawn before the next font begins.
        const bool runEnds = i + 1 == glyphs.size() || glyphs[i + 1].run != g.run;
        if (!runEnds || indexes.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, top), run);
        indexes.clear();
        positions.clear();
    }
}

std::optional<QRegion> changedInk(const std::vector<PlacedGlyph>& before,
                                  const std::vector<PlacedGlyph>& after) {
    if (before.size() != after.size()) return std::nullopt;
    QRegion changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i].sameAs(before[i])) continue;
        // Both places count: the old ink has to be erased and the new ink painted. Going from
        // "12.3" to "12.4" in evenly wide digits adds only the last pair.
        for (const QRectF& ink : {before[i].ink, after[i].ink}) changed += glyphInkArea(ink);
    }
    return changed;
}

void GlyphCells::clear() {
    cells_.clear();
    fonts_.clear();
}

bool GlyphCells::draw(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, qreal top,
                      const QRect& area, const QColor& ink, const QColor& back) {
    // Kept pictures are whole device pixels, placed without scaling.
    if (painter.device()->devicePixelRatio() != 1 ||
        painter.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    std::vector<Placed> placed;
    for (const PlacedGlyph& g : glyphs) placed.push_back(place(g, top));
    // The check covers all pairs before the first picture is drawn, so a false result leaves the
    // painter's device untouched. Kept pictures are opaque with the background, and an overlapping
    // one would paint over its neighbour's edge.
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            if (placed[i].rect.intersects(placed[j].rect)) return false;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (placed[i].rect.intersects(area))
            painter.drawImage(placed[i].rect.topLeft(), cell(glyphs[i], placed[i], ink, back));
    return true;
}

// Glyph positions are 64ths of a pixel when drawn.
GlyphCells::Placed GlyphCells::place(const PlacedGlyph& g, qreal top) {
    const int x = qRound(g.position.x() * 64);
    const int y = qRound((top + g.position.y()) * 64);
    Placed p;
    // Shift and mask split the position so that the remainder is never negative: 10.25 is 656,
    // giving pixel 10 and 16/64, while -0.25 is -16, giving pixel -1 and 48/64.
    p.pixel = QPoint(x >> 6, y >> 6);
    p.x64 = x & 63;
    p.y64 = y & 63;
    p.rect = local(g, p).translated(p.pixel);
    return p;
}

// The pixels the glyph may touch, from the pixel its origin falls in; none for a glyph
// without ink (a space).
QRect GlyphCells::local(const PlacedGlyph& g, const Placed& p) {
    const QRectF ink = g.font.boundingRect(g.index);
    if (ink.isNull()) return {};
    return ink.translated(p.x64 / 64.0, p.y64 / 64.0)
        .toAlignedRect()
        .adjusted(-kGlyphEdge, -kGlyphEdge, kGlyphEdge, kGlyphEdge);
}

std::size_t GlyphCells::fontNumber(const QRawFont& font) {
    const auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it != fonts_.end()) return static_cast<std::size_t>(it - fonts_.begin());
    fonts_.push_back(font);
    return fonts_.size() - 1;
}

const QImage& GlyphCells::cell(const PlacedGlyph& g, const Placed& p, const QColor& ink,
                               const QColor& back) {
    const Key key{fontNumber(g.font), g.index, p.x64, p.y64};
    if (const auto it = cells_.find(key); it != cells_.end()) return it->second;
    // A full store is emptied whole, while fonts_ stays, so font numbers remain valid. References
    // returned earlier die here, which is why draw uses each picture before asking for the next.
    if (cells_.size() >= kMostGlyphCells) cells_.clear();
    const QRect r = local(g, p);
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(back);
    QPainter painter(&image);
    painter.setPen(ink);
    QGlyphRun run;
    run.setRawFont(g.font);
    run.setGlyphIndexes({g.index});
    // Moves the origin from the glyph's pixel into the picture: with x64 at 16 and r.left() at -2
    // it lies at (16 + 128) / 64 = 2.25.
    run.setPositions({QPointF((p.x64 - 64 * r.left()) / 64.0, (p.y64 - 64 * r.top()) / 64.0)});
    painter.drawGlyphRun(QPointF(), run);
    painter.end();
    return cells_.emplace(key, std::move(image)).first->second;
}

}  // namespace zeadc
