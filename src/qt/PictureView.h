#pragma once

// Shows a QtCanvas picture. Drawing calls only ask the frame pacer for a frame; however
// many arrive before it comes, the screen is brought up to date once. The chart's scroll
// moves what the screen already shows, so a frame paints only what was drawn since the
// last one and the columns the move uncovers.

#include <QRegion>
#include <QWidget>
#include <memory>

#include "qt/FramePacer.h"
#include "qt/QtCanvas.h"

namespace zeadc {

class PictureView final : public QWidget {
    Q_OBJECT
  public:
    // The view is the picture's size; a parent smaller than that clips it.
    PictureView(QtCanvas& canvas, FramePacer& pacer, QWidget* parent = nullptr);
    ~PictureView() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showChanges();
    // What widgets stacked above this one cover of it, in its own coordinates.
    QRegion coveredFromAbove() const;
    // The widest strip of the band's rows that nothing above covers.
    QRect openRows(const QRect& band) const;

    QtCanvas& canvas_;
    std::unique_ptr<FramePacer::Client> frames_;
};

}  // namespace zeadc
