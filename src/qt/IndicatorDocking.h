#pragma once

// Docking by hand, as floating tool windows of Qt programs on Linux desktops do it: drag an
// indicator by its title strip over another one and let go, and it docks there, below
// that indicator's reading. Drag a docked indicator by its strip out of its host and it
// floats again where it was let go. A floating indicator follows the mouse as it is
// dragged; a docked one shows an outline of where it would land, and the indicator it
// would dock into is outlined too.

#include <QPoint>
#include <QPointer>
#include <memory>

class QRubberBand;

namespace zeadc {

class IndicatorView;

class IndicatorDocking {
  public:
    explicit IndicatorDocking(IndicatorView& view);
    ~IndicatorDocking();
    IndicatorDocking(const IndicatorDocking&) = delete;
    IndicatorDocking& operator=(const IndicatorDocking&) = delete;

    // The left button on the title strip, at a point of the screen.
    void press(const QPoint& global);
    void drag(const QPoint& global);
    void release(const QPoint& global);

  private:
    IndicatorView* dropTargetAt(const QPoint& global) const;
    void setDropTarget(IndicatorView* target);

    IndicatorView& view_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressGlobal_;
    QPoint pressOffset_;
    QPointer<IndicatorView> dropTarget_;
    std::unique_ptr<QRubberBand> outline_;
};

}  // namespace zeadc
