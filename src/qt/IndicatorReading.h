#pragma once

// An indicator's reading: the label's text painted in its font and colours, the widget
// exactly the text's size. A new text repaints only the glyphs that changed, and one that
// reads as before repaints nothing.

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "qt/GlyphCells.h"

namespace zeadc {

class IndicatorReading final : public QWidget {
    Q_OBJECT
  public:
    explicit IndicatorReading(QWidget* parent);
    // Shows the text; a new size lays the window out anew. A text wider than `room` pixels
    // is cut to fit, with "…" where it is cut: the window never reaches past the screen,
    // and the number's start, which matters most, stays in view.
    void show(const QString& text, const QFont& font, const QColor& colour, const QColor& back,
              int room);
    QSize sizeHint() const override { return size_; }
    // What is shown of the text.
    const QString& text() const { return text_; }
    // True when the text would be shown as it is now in that much room.
    bool fitsRoom(int room) const;

  signals:
    // Pressed and let go over the reading with the left button.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    qreal lineTop();

    QString full_;  // the label's text
    QString text_;  // what is shown of it
    int room_ = 0;
    QFont font_;
    QColor colour_;
    QColor back_;
    QSize size_;
    std::vector<PlacedGlyph> glyphs_;
    GlyphCells cells_;
    qreal top_ = 0;
    QSize topFor_;
    QString topShape_;
    bool pressed_ = false;
};

}  // namespace zeadc
