#pragma once

// Shows a QtCanvas picture. Drawing calls only mark the view for repainting; however
// many arrive before the next paint, the screen is refreshed once, so drawing costs
// the same whether or not the screen keeps up.

#include <QTimer>
#include <QWidget>

#include "qt/QtCanvas.h"

namespace zeadc {

class PictureView final : public QWidget {
    Q_OBJECT
  public:
    // The view is the picture's size; a parent smaller than that clips it.
    explicit PictureView(QtCanvas& canvas, QWidget* parent = nullptr);
    ~PictureView() override;

    // Schedules one repaint; further calls before it runs add nothing.
    void pictureChanged();
    // Paints done so far, for tests of the coalescing.
    int paintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kFrameMs = 16;

    QtCanvas& canvas_;
    QTimer frame_;
    bool repaintPending_ = false;
    int paintCount_ = 0;
};

}  // namespace zeadc
