#include "qt/IndicatorView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <optional>
#include <vector>

#include "qt/QtFonts.h"

namespace zeadc {

namespace {

constexpr Qt::WindowFlags kFloatingFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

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
        ++number;
    }
    return glyphs;
}

// Ink closer than this to a changed pixel counts as touching it (anti-aliasing, hinting).
constexpr int kInkMargin = 3;

QRect inkArea(const QRectF& ink) {
    return ink.toAlignedRect().adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

// Draws those of the glyphs whose ink touches `area`, each run as one outline as a drawing
// of the whole text fills it: inside `area` the pixels are the whole text's, for glyphs far
// from it add nothing there. Large digits are outlines loaded and filled glyph by glyph,
// so the glyphs that stay as they were cost nothing.
void drawGlyphsNear(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, qreal top,
                    const QRect& area) {
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph& g = glyphs[i];
        if (inkArea(g.ink.translated(0, top)).intersects(area)) {
            indexes.push_back(g.index);
            positions.push_back(g.position);
        }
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

// Each glyph drawn once on the reading's background and kept. The outline of a glyph at the
// same place within a pixel covers the same pixels wherever it stands, and a glyph's outline
// adds nothing to the pixels of another's that it does not come near: a reading whose
// glyphs keep apart is put together from the kept pictures, pixel for pixel as filling the
// outlines shows it, and filling large outlines is the dearest part of a frame.
class GlyphCells {
  public:
    // Forgets the kept glyphs (the font or the colours changed).
    void clear() {
        cells_.clear();
        fonts_.clear();
    }
    // Puts the glyphs near `area` together; false, drawing nothing, where two glyphs come
    // so close that their edge pixels mix, which only filling them together shows.
    bool draw(QPainter& painter, const std::vector<PlacedGlyph>& glyphs, qreal top,
              const QRect& area, const QColor& ink, const QColor& back) {
        // Kept pictures are whole device pixels, placed without scaling.
        if (painter.device()->devicePixelRatio() != 1 ||
            painter.deviceTransform().type() > QTransform::TxTranslate)
            return false;
        std::vector<Placed> placed;
        for (const PlacedGlyph& g : glyphs) placed.push_back(place(g, top));
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                if (placed[i].rect.intersects(placed[j].rect)) return false;
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (placed[i].rect.intersects(area))
                painter.drawImage(placed[i].rect.topLeft(), cell(glyphs[i], placed[i], ink, back));
        return true;
    }

  private:
    // Pixels beyond a glyph's ink that its anti-aliased edge may still touch.
    static constexpr int kEdge = 2;
    static constexpr std::size_t kMostCells = 512;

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

    // Glyph positions are 64ths of a pixel when drawn.
    static Placed place(const PlacedGlyph& g, qreal top) {
        const int x = qRound(g.position.x() * 64);
        const int y = qRound((top + g.position.y()) * 64);
        Placed p;
        p.pixel = QPoint(x >> 6, y >> 6);
        p.x64 = x & 63;
        p.y64 = y & 63;
        p.rect = local(g, p).translated(p.pixel);
        return p;
    }
    // The pixels the glyph may touch, from the pixel its origin falls in; none for a glyph
    // without ink (a space).
    static QRect local(const PlacedGlyph& g, const Placed& p) {
        const QRectF ink = g.font.boundingRect(g.index);
        if (ink.isNull()) return {};
        return ink.translated(p.x64 / 64.0, p.y64 / 64.0)
            .toAlignedRect()
            .adjusted(-kEdge, -kEdge, kEdge, kEdge);
    }
    std::size_t fontNumber(const QRawFont& font) {
        const auto it = std::find(fonts_.begin(), fonts_.end(), font);
        if (it != fonts_.end()) return static_cast<std::size_t>(it - fonts_.begin());
        fonts_.push_back(font);
        return fonts_.size() - 1;
    }
    const QImage& cell(const PlacedGlyph& g, const Placed& p, const QColor& ink,
                       const QColor& back) {
        const Key key{fontNumber(g.font), g.index, p.x64, p.y64};
        if (const auto it = cells_.find(key); it != cells_.end()) return it->second;
        if (cells_.size() >= kMostCells) cells_.clear();
        const QRect r = local(g, p);
        QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(back);
        QPainter painter(&image);
        painter.setPen(ink);
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes({g.index});
        run.setPositions({QPointF((p.x64 - 64 * r.left()) / 64.0, (p.y64 - 64 * r.top()) / 64.0)});
        painter.drawGlyphRun(QPointF(), run);
        painter.end();
        return cells_.emplace(key, std::move(image)).first->second;
    }

    std::map<Key, QImage> cells_;
    std::vector<QRawFont> fonts_;
};

// Where two layouts of the same size differ: the ink of every glyph that is not the same
// in both, with a margin for anti-aliasing; null when they differ in their number of glyphs.
std::optional<QRegion> changedInk(const std::vector<PlacedGlyph>& before,
                                  const std::vector<PlacedGlyph>& after) {
    if (before.size() != after.size()) return std::nullopt;
    QRegion changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i].sameAs(before[i])) continue;
        for (const QRectF& ink : {before[i].ink, after[i].ink}) changed += inkArea(ink);
    }
    return changed;
}

// The text with each ASCII digit written as '0'.
QString digitsAsZero(QString text) {
    for (QChar& c : text)
        if (c >= u'0' && c <= u'9') c = u'0';
    return text;
}

}  // namespace

// The strip the indicator is dragged by, with its caption and a close button.
class IndicatorTitle final : public QWidget {
  public:
    explicit IndicatorTitle(IndicatorView& view) : QWidget(&view), view_(view) {
        QFont small = font();
        small.setPointSize(7);
        setFont(small);
        close_ = new QToolButton(this);
        close_->setAutoRaise(true);
        close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        close_->setIconSize(QSize(10, 10));
        close_->setToolTip(QString::fromUtf8("Скрыть"));
        connect(close_, &QToolButton::clicked, this,
                [this] { view_.run([this] { view_.form().hide(); }); });
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(close_);
        setCursor(Qt::SizeAllCursor);
    }
    void setCaption(const QString& caption) {
        if (caption_ == caption) return;
        caption_ = caption;
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(caption_) + 24, std::max(fm.height() + 2, 14)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window).darker(125));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) view_.pressTitle(e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { view_.dragTitle(e->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) view_.releaseTitle(e->globalPosition().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // As with docked tool windows: a double click on the strip floats it.
        if (e->button() == Qt::LeftButton && !view_.floating())
            view_.floatAt(view_.mapToGlobal(QPoint(0, 0)) + QPoint(16, 16));
    }

  private:
    IndicatorView& view_;
    QToolButton* close_;
    QString caption_;
};

// The reading: painted text in the label's font and colour, exactly the text's size.
class IndicatorReading final : public QWidget {
  public:
    explicit IndicatorReading(IndicatorView& view) : QWidget(&view), view_(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // True when the size changed, which lays the window out anew.
    bool show(const QString& text, const QFont& font, const QColor& colour, const QColor& back) {
        // A reading that reads as before is not painted again: a steady channel costs nothing.
        if (font == font_ && text == text_ && colour == colour_ && back == back_) return false;
        const bool sameLook = font == font_ && colour == colour_ && back == back_;
        if (font != font_) {
            font_ = font;
            setFont(font);
        }
        if (!sameLook) cells_.clear();
        text_ = text;
        colour_ = colour;
        back_ = back;
        // Digits come from the font itself, so a reading whose digits alone changed keeps
        // its line's height and place: found again only when anything else changed.
        QString shape = digitsAsZero(text_);
        if (!sameLook || shape != topShape_) topFor_ = QSize();
        topShape_ = std::move(shape);
        const QFontMetrics fm(font_);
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
        if (want == size_) return false;
        size_ = want;
        setFixedSize(want);
        return true;
    }
    QSize sizeHint() const override { return size_; }
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        // Clipped to the region asked for: glyphs outside it are not drawn again.
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), back_);
        p.setPen(colour_);
        const qreal top = lineTop();
        if (!cells_.draw(p, glyphs_, top, event->rect(), colour_, back_))
            drawGlyphsNear(p, glyphs_, top, event->rect());
    }
    // Where the line's top lies when the text is centred upright in the reading, as drawing
    // the text in the reading's rectangle places it; found again when the text or size changed.
    qreal lineTop() {
        if (topFor_ != size()) {
            topFor_ = size();
            top_ = QFontMetricsF(font_, this).boundingRect(QRectF(rect()), kTextFlags, text_).top();
        }
        return top_;
    }
    void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!pressed_ || e->button() != Qt::LeftButton) return;
        pressed_ = false;
        if (!rect().contains(e->position().toPoint())) return;
        Label& label = view_.form().Label1;
        if (label.onClick) view_.run(label.onClick);
    }

  private:
    IndicatorView& view_;
    QString text_;
    QFont font_;
    QColor colour_;
    QColor back_;
    QSize size_;
    std::vector<PlacedGlyph> glyphs_;
    GlyphCells cells_;
    static constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter;
    qreal top_ = 0;
    QSize topFor_;
    QString topShape_;
    bool pressed_ = false;
};

IndicatorView::IndicatorView(TForm11& form, EventDispatcher& dispatcher, FramePacer& pacer)
    : QFrame(nullptr, kFloatingFlags),
      form_(form),
      dispatcher_(dispatcher),
      frames_(pacer.join([this] { applyLabel(); }, FramePacer::kTextMs, this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    // The window is exactly as large as what it shows.
    column->setSizeConstraint(QLayout::SetFixedSize);
    title_ = new IndicatorTitle(*this);
    reading_ = new IndicatorReading(*this);
    dockArea_ = new QWidget(this);
    auto* docked = new QVBoxLayout(dockArea_);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(2);
    column->addWidget(title_);
    column->addWidget(reading_);
    column->addWidget(dockArea_);

    formChanges_ = form_.subscribe([this] { syncForm(); });
    labelChanges_ = form_.Label1.subscribe([this] { labelChanged(); });
    applyLabel();
    syncForm();
}

IndicatorView::~IndicatorView() {
    // Guests are views of their own: they leave before this widget deletes its children.
    for (IndicatorView* guest : guests()) guest->setParent(nullptr);
}

IndicatorView* IndicatorView::host() const {
    if (floating()) return nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* v = qobject_cast<IndicatorView*>(w)) return v;
    return nullptr;
}

std::vector<IndicatorView*> IndicatorView::guests() const {
    std::vector<IndicatorView*> list;
    auto* layout = dockArea_->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* v = qobject_cast<IndicatorView*>(layout->itemAt(i)->widget())) list.push_back(v);
    return list;
}

QWidget* IndicatorView::titleStrip() const {
    return title_;
}

QWidget* IndicatorView::reading() const {
    return reading_;
}

int IndicatorView::paintCount() const {
    return reading_->paints;
}

void IndicatorView::labelChanged() {
    // The tick may rewrite the text a thousand times a second: show it 25 times at most.
    frames_->request();
}

void IndicatorView::applyLabel() {
    frames_->cancel();
    const Label& label = form_.Label1;
    if (reading_->show(QString::fromStdString(label.caption()), toQFont(label.font()),
                       toQColor(label.fontColor()), toQColor(form_.color())))
        ++layoutCount_;
}

void IndicatorView::syncForm() {
    // The window's own move, reported to the model, needs nothing back.
    if (reporting_) return;
    syncing_ = true;
    title_->setCaption(QString::fromStdString(form_.caption()));
    const QColor back = toQColor(form_.color());
    if (palette().color(QPalette::Window) != back) {
        QPalette p = palette();
        p.setColor(QPalette::Window, back);
        setPalette(p);
        labelChanged();  // the reading's background
    }
    if (floating()) {
        const QPoint want(form_.left(), form_.top());
        if (pos() != want) move(want);
    }
    if (form_.visible()) {
        // Shown as it stands now, not a frame later.
        if (frames_->requested()) applyLabel();
        // Raised as it is shown only: an alarm's colour must not lift it over a dialog.
        const bool showing = !isVisible();
        if (showing) show();
        if (floating() && showing) raise();
        // Frameless: where it first shows is where it stays, whatever frame the main
        // window is given afterwards.
        form_.setFrame({}, true);
    } else if (isVisible() || !isHidden()) {
        if (floating()) releaseGuests();
        hide();
    }
    syncing_ = false;
}

void IndicatorView::releaseGuests() {
    for (IndicatorView* guest : guests()) guest->floatAt(guest->mapToGlobal(QPoint(0, 0)));
}

void IndicatorView::dockInto(IndicatorView& target) {
    // Never into itself or into one of its own guests.
    for (QWidget* w = &target; w; w = w->parentWidget())
        if (w == this) return;
    if (host() == &target) return;
    hide();
    setParent(target.dockArea_, Qt::Widget);
    target.dockArea_->layout()->addWidget(this);
    setVisible(form_.visible());
}

void IndicatorView::floatAt(const QPoint& topLeft) {
    if (!floating()) {
        hide();
        if (QWidget* area = parentWidget(); area && area->layout())
            area->layout()->removeWidget(this);
        setParent(nullptr, kFloatingFlags);
    }
    move(topLeft);
    reporting_ = true;
    form_.setPosition(topLeft.x(), topLeft.y());
    reporting_ = false;
    if (form_.visible()) {
        show();
        raise();
    }
}

void IndicatorView::moveEvent(QMoveEvent* event) {
    QFrame::moveEvent(event);
    if (syncing_ || !floating() || !isVisible()) return;
    reporting_ = true;
    form_.setPosition(x(), y());
    reporting_ = false;
}

void IndicatorView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    form_.setClientSize(width(), height());
}

void IndicatorView::closeEvent(QCloseEvent* event) {
    // Closed by its close box or by the program's end: hidden, as the toggle hides it.
    // Refusing would keep the program from ending.
    run([this] { form_.hide(); });
    event->accept();
}

void IndicatorView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!highlighted_) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 3);
    p.setPen(pen);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

// --- dragging by the title strip ---------------------------------------------------

void IndicatorView::pressTitle(const QPoint& global) {
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = global;
    pressOffset_ = global - mapToGlobal(QPoint(0, 0));
}

void IndicatorView::dragTitle(const QPoint& global) {
    if (!pressed_) return;
    if (!dragging_) {
        if ((global - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) return;
        dragging_ = true;
    }
    const QRect landing(global - pressOffset_, size());
    if (floating()) {
        move(landing.topLeft());
    } else {
        if (!outline_) outline_ = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
        outline_->setGeometry(landing);
        outline_->show();
    }
    setDropTarget(dropTargetAt(global));
}

void IndicatorView::releaseTitle(const QPoint& global) {
    if (!pressed_) return;
    pressed_ = false;
    if (!dragging_) return;
    dragging_ = false;
    if (outline_) outline_->hide();
    IndicatorView* target = dropTargetAt(global);
    setDropTarget(nullptr);
    if (target) {
        dockInto(*target);
    } else if (!floating() && !window()->frameGeometry().contains(global)) {
        floatAt(global - pressOffset_);
    }
}

IndicatorView* IndicatorView::dropTargetAt(const QPoint& global) const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* v = qobject_cast<IndicatorView*>(w);
        // Dropped on its own window it stays where it is.
        if (!v || v == this || v == window() || !v->isVisible()) continue;
        if (v->frameGeometry().contains(global)) return v;
    }
    return nullptr;
}

void IndicatorView::setDropTarget(IndicatorView* target) {
    if (dropTarget_ == target) return;
    if (dropTarget_) {
        dropTarget_->highlighted_ = false;
        dropTarget_->update();
    }
    dropTarget_ = target;
    if (target) {
        target->highlighted_ = true;
        target->update();
    }
}

}  // namespace zeadc
