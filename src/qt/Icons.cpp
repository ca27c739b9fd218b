/*
 * Draws small icons with vector commands when they are asked for, so no image files are loaded. A
 * request goes by name through a registry that is built and checked for repeated names on first
 * use; the paint function found there draws on a fresh transparent pixmap, which then becomes the
 * icon. The paint functions share a few helpers for waves, arrows and centred text. These helpers
 * change the painter's pen and brush and leave them changed, so the order of steps inside a
 * picture matters, but nothing carries over to the next picture because each gets its own painter.
 */
#include "qt/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>

namespace zeadc {

namespace {

// The paint functions use literal coordinates laid out for a 32-pixel square. Only the pixmap and
// the rectangle text is centred in follow this constant, so changing it alone would not scale the
// drawings.
constexpr int kSize = 32;

// The outline colour of most pictures.
QColor dark() {
    return {40, 40, 40};
}

// Traces one full period as 40 straight segments across the rectangle, swinging half its height
// either side of the middle.
void drawSine(QPainter& p, QRectF r, QColor c) {
    QPainterPath path;
    for (int i = 0; i <= 40; ++i) {
        const double x = r.left() + r.width() * i / 40.0;
        // The sine is subtracted because y grows downwards, so the wave rises first. For the
        // rectangle (4, 8, 24, 16), i = 10 gives the crest at (10, 8) and i = 30 the trough at
        // (22, 24).
        const double y = r.center().y() - std::sin(i / 40.0 * 2 * 3.14159265) * r.height() / 2;
        i == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
    }
    p.setPen(QPen(c, 2.5));
    // Callers may have left a fill brush set, as paintView does; with it the open curve would be
    // filled as a closed shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void drawText(QPainter& p, const QString& text, QColor c, int px, bool bold = true) {
    QFont f("DejaVu Sans");
    // The size is in pixels, not points, so the letter keeps its proportion to the picture
    // whatever the screen's resolution.
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

// A white letter on a filled circle.
void drawRoundBadge(QPainter& p, QColor fill, const QString& letter) {
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    drawText(p, letter, Qt::white, 20);
}

// The two points must differ, since their distance is a divisor. The head reaches 2 pixels past
// the end point, so an arrow needs that much room before the picture's edge.
void drawArrow(QPainter& p, QPointF from, QPointF to, QColor c) {
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // The unit vector along the arrow, and the same vector turned a quarter. From (3, 16) to (20,
    // 16) they are (1, 0) and (0, 1), which puts the head's corners at (22, 16), (13, 22) and (13,
    // 10).
    const QPointF u = d / len, n(-u.y(), u.x());
    QPolygonF head{to + u * 2, to - u * 7 + n * 6, to - u * 7 - n * 6};
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

void paintStart(QPainter& p) {
    p.setBrush(QColor(20, 160, 40));
    p.setPen(QPen(dark(), 1));
    p.drawPolygon(QPolygonF{{9, 5}, {27, 16}, {9, 27}});
}

void paintStop(QPainter& p) {
    p.setBrush(QColor(210, 30, 30));
    p.setPen(QPen(dark(), 1));
    p.drawRoundedRect(QRectF(7, 7, 18, 18), 2, 2);
}

void paintSave(QPainter& p) {
    p.setBrush(QColor(40, 80, 170));
    p.setPen(QPen(dark(), 1));
    p.drawRect(QRectF(5, 5, 22, 22));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 5, 14, 9));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(9, 18, 14, 9));
}

void paintView(QPainter& p) {
    p.setBrush(Qt::white);
    p.setPen(QPen(dark(), 1.5));
    p.drawRect(QRectF(4, 6, 24, 20));
    drawSine(p, QRectF(6, 10, 20, 12), QColor(0, 120, 200));
}

// Painted from back to front: the body covers the foot of the upper sheet, and the lower sheet
// then covers the body's bottom edge.
void paintPrint(QPainter& p) {
    p.setPen(QPen(dark(), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 4, 14, 10));
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(4, 13, 24, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 20, 14, 8));
}

void paintExit(QPainter& p) {
    p.setPen(QPen(dark(), 2));
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(QRectF(6, 4, 14, 24));
    // Drawn last so that the arrow, which starts inside the door, crosses over its right edge.
    drawArrow(p, {14, 16}, {28, 16}, QColor(200, 30, 30));
}

void paintPort(QPainter& p) {
    p.setPen(QPen(dark(), 1.5));
    p.setBrush(QColor(90, 90, 160));
    p.drawPolygon(QPolygonF{{4, 10}, {28, 10}, {24, 22}, {8, 22}});
    p.setBrush(Qt::yellow);
    for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(9 + i * 3.5, 14), 1.2, 1.2);
    // One dot fewer than the row above and set 2 pixels further in, to follow the narrowing
    // outline.
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(11 + i * 3.5, 18), 1.2, 1.2);
}

void paintInputs(QPainter& p) {
    drawArrow(p, {3, 16}, {20, 16}, QColor(0, 130, 0));
    p.setPen(QPen(dark(), 2));
    p.drawLine(24, 6, 24, 26);
}

void paintOutputs(QPainter& p) {
    p.setPen(QPen(dark(), 2));
    p.drawLine(6, 6, 6, 26);
    drawArrow(p, {10, 16}, {28, 16}, QColor(200, 100, 0));
}

void paintEmulation(QPainter& p) {
    drawSine(p, QRectF(3, 6, 26, 20), QColor(160, 0, 160));
}

void paintOffsets(QPainter& p) {
    drawArrow(p, {11, 26}, {11, 6}, QColor(0, 100, 200));
    drawArrow(p, {21, 6}, {21, 26}, QColor(0, 100, 200));
}

void paintReadings(QPainter& p) {
    p.setPen(QPen(dark(), 2));
    p.setBrush(Qt::white);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this is the
    // upper half of the circle. The circle's centre is (16, 19), where the needle below begins.
    p.drawPie(QRectF(3, 6, 26, 26), 0, 180 * 16);
    p.setPen(QPen(QColor(200, 0, 0), 2.5));
    p.drawLine(QPointF(16, 19), QPointF(24, 10));
}

void paintAlarm(QPainter& p) {
    p.setPen(QPen(dark(), 1.5));
    p.setBrush(QColor(240, 190, 20));
    QPainterPath bell;
    bell.moveTo(6, 24);
    // The two curves mirror each other about x = 16; a change to one needs the matching change in
    // the other.
    bell.cubicTo(9, 20, 8, 6, 16, 6);
    bell.cubicTo(24, 6, 23, 20, 26, 24);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(16, 26), 3, 3);
}

void paintDetail(QPainter& p) {
    p.setPen(QPen(dark(), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 4, 20, 24));
    for (int i = 0; i < 4; ++i) p.drawLine(10, 10 + i * 5, 22, 10 + i * 5);
}

// A mast sending to the lab's screens.
void paintPublish(QPainter& p) {
    p.setPen(QPen(dark(), 2));
    p.drawLine(16, 14, 10, 28);
    p.drawLine(16, 14, 22, 28);
    p.setBrush(QColor(0, 130, 0));
    p.drawEllipse(QPointF(16, 12), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 100, 200), 2));
    // Both arcs belong to circles centred on the dot at (16, 12), with radii 8 and 13, and both
    // spans are symmetrical about straight up: 30 to 150 degrees here, 35 to 145 in the next.
    p.drawArc(QRectF(8, 4, 16, 16), 30 * 16, 120 * 16);
    p.drawArc(QRectF(3, -1, 26, 26), 35 * 16, 110 * 16);
}

// The event journal: a bound book of lines, a red mark on the newest.
void paintJournal(QPainter& p) {
    p.setPen(QPen(dark(), 1.5));
    p.setBrush(QColor(40, 90, 170));
    p.drawRoundedRect(QRectF(5, 3, 22, 26), 2, 2);
    p.setBrush(QColor(250, 246, 225));
    p.drawRect(QRectF(9, 6, 16, 20));
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    // The lines start at x = 14 to leave a margin for the mark, which sits level with the first of
    // them.
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(14, 11 + i * 4.5), QPointF(23, 11 + i * 4.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(11.5, 11), 1.8, 1.8);
}

// The history: a day's sheet read as a chart, with a clock's hand over it.
void paintHistory(QPainter& p) {
    p.setPen(QPen(dark(), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 5, 26, 22));
    p.setPen(QPen(QColor(200, 30, 30), 2));
    const QPointF line[] = {{5, 22}, {10, 15}, {14, 19}, {19, 9}, {23, 14}, {27, 11}};
    p.drawPolyline(line, 6);
    p.setPen(QPen(QColor(0, 90, 200), 1.5));
    p.setBrush(QColor(220, 235, 255));
    // Filled, so the chart does not show through the dial. Its centre is (23.5, 22.5), the point
    // both hands start from.
    p.drawEllipse(QRectF(17, 16, 13, 13));
    p.drawLine(QPointF(23.5, 22.5), QPointF(23.5, 18.5));
    p.drawLine(QPointF(23.5, 22.5), QPointF(26.5, 22.5));
}

void paintColours(QPainter& p) {
    const QColor cs[] = {Qt::red, QColor(0, 200, 0), Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(cs[i]);
        p.setPen(QPen(dark(), 1));
        // The remainder picks the column and the quotient the row: i = 2 lands at the left of the
        // second row, at (4, 16).
        p.drawEllipse(QRectF(4 + (i % 2) * 12, 4 + (i / 2) * 12, 12, 12));
    }
}

void paintTray(QPainter& p) {
    p.setPen(QPen(dark(), 2));
    p.drawLine(4, 27, 28, 27);
    drawArrow(p, {16, 4}, {16, 22}, QColor(0, 100, 200));
}

// The indicator toggles, channels 1..5 at k = 0..4.
void paintChannel(QPainter& p, int k) {
    static const QColor colours[] = {QColor(0, 170, 170), QColor(0, 0, 220), QColor(220, 0, 0),
                                     QColor(0, 160, 0), QColor(190, 160, 0)};
    // The index is not checked here, so k must stay within 0 to 4; the digit painted is one
    // higher.
    p.setBrush(colours[k]);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    drawText(p, QString::number(k + 1), Qt::white, 20);
}

void paintHelp(QPainter& p) {
    drawRoundBadge(p, QColor(30, 100, 200), "?");
}

void paintAbout(QPainter& p) {
    drawRoundBadge(p, QColor(30, 140, 80), "i");
}

void paintRestore(QPainter& p) {
    p.setPen(QPen(dark(), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 7, 22, 18));
    p.setBrush(QColor(30, 80, 170));
    p.drawRect(QRectF(5, 7, 22, 4));
}

void paintApp(QPainter& p) {
    p.setBrush(QColor(20, 20, 40));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    drawSine(p, QRectF(4, 8, 24, 16), QColor(0, 255, 255));
}

}  // namespace

// The table is built once, on the first call, and lives until the program ends, so pointers found
// in it stay usable. A new picture needs an entry with a name of its own, or that first call
// throws.
const GlyphPainters& glyphPainters() {
    // A window's picture registers here by the name its command declares.
    static const GlyphPainters painters{{
        {"Start", paintStart},
        {"Stop", paintStop},
        {"Save", paintSave},
        {"View", paintView},
        {"Print", paintPrint},
        {"Exit", paintExit},
        {"Port", paintPort},
        {"Inputs", paintInputs},
        {"Outputs", paintOutputs},
        {"Emulation", paintEmulation},
        {"Offsets", paintOffsets},
        {"Readings", paintReadings},
        {"Alarm", paintAlarm},
        {"Detail", paintDetail},
        {"Journal", paintJournal},
        {"History", paintHistory},
        {"Colours", paintColours},
        {"Tray", paintTray},
        {"Channel1", [](QPainter& p) { paintChannel(p, 0); }},
        {"Channel2", [](QPainter& p) { paintChannel(p, 1); }},
        {"Channel3", [](QPainter& p) { paintChannel(p, 2); }},
        {"Channel4", [](QPainter& p) { paintChannel(p, 3); }},
        {"Channel5", [](QPainter& p) { paintChannel(p, 4); }},
        {"Help", paintHelp},
        {"About", paintAbout},
        {"Restore", paintRestore},
        {"App", paintApp},
        {"Publish", paintPublish},
    }};
    return painters;
}

GlyphPainters::GlyphPainters(std::vector<std::pair<std::string, Painter>> painters)
    : painters_(std::move(painters)) {
    // Each entry is compared only with those before it, so the second of two equal names is the
    // one that throws; the first entry has nothing to be compared with.
    for (auto it = painters_.begin(); it != painters_.end(); ++it)
        if (std::any_of(painters_.begin(), it, [&](const auto& p) { return p.first == it->first; }))
            throw std::logic_error("glyph painted twice: " + it->first);
}

// The match is exact, including case: "start" does not find "Start". The pointer leads into this
// object's own list, so it must not outlive the object.
const GlyphPainters::Painter* GlyphPainters::find(std::string_view name) const {
    for (const auto& [glyph, painter] : painters_)
        if (glyph == name) return &painter;
    return nullptr;
}

// Returned as copies, in the order of registration.
std::vector<std::string> GlyphPainters::names() const {
    std::vector<std::string> names;
    for (const auto& painter : painters_) names.push_back(painter.first);
    return names;
}

// Nothing is cached: each call paints the picture again.
QIcon glyphIcon(std::string_view glyph) {
    const GlyphPainters::Painter* paint = glyphPainters().find(glyph);
    if (!paint) return QIcon();
    QPixmap pm(kSize, kSize);
    // A new pixmap's contents are undefined until it is filled.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while a painter is still active on it.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        (*paint)(p);
    }
    return QIcon(pm);
}

QIcon applicationIcon() {
    // Depends on the table's entry of this name; renaming it there alone would yield an empty
    // icon, not an error.
    return glyphIcon("App");
}

}  // namespace zeadc
