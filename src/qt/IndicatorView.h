#pragma once

// The view of a channel indicator: a small frameless tool window that stays on top, with
// a title strip of its own and the reading in large digits, sized to the text.
//
// Docking works as floating tool windows of Qt programs on Linux desktops do: drag an
// indicator by its title strip over another one and let go, and it docks there, below
// that indicator's reading; the host grows to hold it. Drag a docked indicator by its
// strip out of its host (or double-click the strip) and it floats again where it was let
// go. A floating indicator follows the mouse as it is dragged; a docked one shows an
// outline of where it would land. Hiding a host lets its guests float where they are, so
// each toggle governs its own channel only.
//
// The reading is repainted at most 25 times a second, and laid out anew only when the
// text's size changes, however often the tick rewrites it: more is not read from across
// the room, and each of the five windows' repaints waits for the display server.

#include <QFrame>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/Dispatcher.h"
#include "platform/Observers.h"
#include "qt/FramePacer.h"
#include "settings/Unit11.h"

class QRubberBand;

namespace zeadc {

class IndicatorTitle;
class IndicatorReading;

class IndicatorView final : public QFrame {
    Q_OBJECT
  public:
    IndicatorView(TForm11& form, EventDispatcher& dispatcher, FramePacer& pacer);
    ~IndicatorView() override;

    TForm11& form() { return form_; }
    // The indicator this one is docked in; null while it floats.
    IndicatorView* host() const;
    // The indicators docked in this one, top to bottom.
    std::vector<IndicatorView*> guests() const;
    void dockInto(IndicatorView& host);
    void floatAt(const QPoint& topLeft);

    QWidget* titleStrip() const;
    QWidget* reading() const;
    // What the reading shows of the label's text: all of it, or its start and "…".
    QString shownText() const;
    // Repaints and new layouts of the reading so far.
    int paintCount() const;
    int layoutCount() const { return layoutCount_; }

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class IndicatorTitle;
    friend class IndicatorReading;

    bool floating() const { return isWindow(); }
    void syncForm();
    void labelChanged();
    void applyLabel();
    // The widest the reading may be, so that the window ends at the screen's right edge.
    int readingRoom() const;
    // The window moved: the reading is cut, or shown whole again, to the room it has now.
    void roomChanged();
    void releaseGuests();
    void run(const std::function<void()>& handler) { dispatcher_.runEvent(handler); }

    void pressTitle(const QPoint& global);
    void dragTitle(const QPoint& global);
    void releaseTitle(const QPoint& global);
    IndicatorView* dropTargetAt(const QPoint& global) const;
    void setDropTarget(IndicatorView* target);

    TForm11& form_;
    EventDispatcher& dispatcher_;
    IndicatorTitle* title_ = nullptr;
    IndicatorReading* reading_ = nullptr;
    QWidget* dockArea_ = nullptr;
    std::unique_ptr<FramePacer::Client> frames_;
    int layoutCount_ = 0;
    bool syncing_ = false;
    bool reporting_ = false;

    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressGlobal_;
    QPoint pressOffset_;
    QPointer<IndicatorView> dropTarget_;
    bool highlighted_ = false;
    std::unique_ptr<QRubberBand> outline_;

    Subscription formChanges_;
    Subscription labelChanges_;
};

}  // namespace zeadc
