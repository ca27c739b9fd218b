#pragma once

// The strip an indicator is dragged by, with its caption and a close button. It only
// reports what the mouse does on it; the indicator decides what that means.

#include <QPoint>
#include <QString>
#include <QWidget>

class QToolButton;

namespace zeadc {

class IndicatorTitle final : public QWidget {
    Q_OBJECT
  public:
    explicit IndicatorTitle(QWidget* parent);
    void setCaption(const QString& caption);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    void closeClicked();
    // The left button went down, moved with it held, or came up at a point of the screen.
    void pressed(const QPoint& global);
    void dragged(const QPoint& global);
    void released(const QPoint& global);
    void doubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

  private:
    QToolButton* close_;
    QString caption_;
};

}  // namespace zeadc
