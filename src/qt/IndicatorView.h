#pragma once

// The view of a channel indicator: a small frameless tool window that stays on top, with
// a title strip of its own (IndicatorTitle) and the reading in large digits
// (IndicatorReading), sized to the text.
//
// An indicator docks into another by hand (IndicatorDocking): docked, it stands below its
// host's reading and the host grows to hold it; a double click on a docked one's strip
// floats it. Hiding a host lets its guests float where they are, so each toggle governs
// its own channel only.
//
// The reading is repainted at most 25 times a second, and laid out anew only when the
// text's size changes, however often the tick rewrites it: more is not read from across
// the room, and each of the five windows' repaints waits for the display server.

#include <QFrame>
#include <memory>
#include <vector>

#include "platform/Dispatcher.h"
#include "platform/Observers.h"
#include "qt/FramePacer.h"
#include "qt/IndicatorDocking.h"
#include "settings/Unit11.h"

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
    // Outlines the window while another one dragged over it would dock there.
    void setDropHighlight(bool on);

    QWidget* titleStrip() const;
    QWidget* reading() const;
    // What the reading shows of the label's text: all of it, or its start and "…".
    QString shownText() const;

  protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool floating() const { return isWindow(); }
    void connectTitle();
    void syncForm();
    void labelChanged();
    void applyLabel();
    // The widest the reading may be, so that the window ends at the screen's right edge.
    int readingRoom() const;
    // The window moved: the reading is cut, or shown whole again, to the room it has now.
    void roomChanged();
    void releaseGuests();
    void run(const std::function<void()>& handler) { dispatcher_.runEvent(handler); }

    TForm11& form_;
    EventDispatcher& dispatcher_;
    IndicatorTitle* title_ = nullptr;
    IndicatorReading* reading_ = nullptr;
    QWidget* dockArea_ = nullptr;
    std::unique_ptr<FramePacer::Client> frames_;
    IndicatorDocking docking_{*this};
    bool syncing_ = false;
    bool reporting_ = false;
    bool highlighted_ = false;

    Subscription formChanges_;
    Subscription labelChanges_;
};

}  // namespace zeadc
