#include "qt/IndicatorReading.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zeadc {

namespace {

constexpr int kReadingTextFlags = Qt::AlignLeft | Qt::AlignVCenter;

// The text with each ASCII digit written as '0'.
QString digitsAsZero(QString text) {
    for (QChar& c : text)
        if (c >= u'0' && c <= u'9') c = u'0';
    return text;
}

}  // namespace

IndicatorReading::IndicatorReading(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void IndicatorReading::show(const QString& text, const QFont& font, const QColor& colour,
                            const QColor& back, int room) {
    // A reading that reads as before is not painted again: a steady channel costs nothing.
    if (font == font_ && text == full_ && colour == colour_ && back == back_ && fitsRoom(room))
        return;
    const bool sameLook = font == font_ && colour == colour_ && back == back_;
    if (font != font_) {
        font_ = font;
        setFont(font);
    }
    if (!sameLook) cells_.clear();
    full_ = text;
    room_ = room;
    const QFontMetrics fm(font_);
    text_ = fm.horizontalAdvance(text) > room ? fm.elidedText(text, Qt::ElideRight, room) : text;
    colour_ = colour;
    back_ = back;
    // Digits come from the font itself, so a reading whose digits alone changed keeps
    // its line's height and place: found again only when anything else changed.
    QString shape = digitsAsZero(text_);
    if (!sameLook || shape != topShape_) topFor_ = QSize();
    topShape_ = std::move(shape);
    const QSize want(std::max(fm.horizontalAdvance(text_), 1), fm.height());
    // Large digits are drawn as outlines, glyph by glyph, which is dear: only the glyphs
    // that changed are drawn again; the rest of the picture stays as it was drawn.
    std::vector<PlacedGlyph> glyphs = placeGlyphs(text_, font_, this);
    const auto changed = changedInk(glyphs_, glyphs);
    if (sameLook && want == size_ && changed)
        update(*changed);
    else
        update();
    glyphs_ = std::move(glyphs);
    if (want == size_) return;
    size_ = want;
    setFixedSize(want);
}

bool IndicatorReading::fitsRoom(int room) const {
    if (room == room_) return true;
    const int need = QFontMetrics(font_).horizontalAdvance(full_);
    return need <= room && need <= room_;
}

void IndicatorReading::paintEvent(QPaintEvent* event) {
    // Clipped to the region asked for: glyphs outside it are not drawn again.
    QPainter p(this);
    p.fillRect(rect(), back_);
    p.setPen(colour_);
    const qreal top = lineTop();
    if (!cells_.draw(p, glyphs_, top, event->rect(), colour_, back_))
        drawGlyphsNear(p, glyphs_, top, event->rect());
}

// Where the line's top lies when the text is centred upright in the reading, as drawing
// the text in the reading's rectangle places it; found again when the text or size changed.
qreal IndicatorReading::lineTop() {
    if (topFor_ != size()) {
        topFor_ = size();
        top_ =
            QFontMetricsF(font_, this).boundingRect(QRectF(rect()), kReadingTextFlags, text_).top();
    }
    return top_;
}

void IndicatorReading::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
}

void IndicatorReading::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_ || e->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (rect().contains(e->position().toPoint())) emit clicked();
}

}  // namespace zeadc
