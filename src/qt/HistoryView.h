#pragma once

// The history window's view: the list of day files, the chart of the chosen day with its
// switches, the cursor's readout, the progress of a file being read or written, and the
// export and picture buttons. The chart is drawn from the rows reduced for the screen, so
// every zoom and pan redraws at once whatever the day's size.
//
// Mouse: the wheel zooms around the pointer, dragging with the left button pans, dragging
// with the right button (or with Shift) zooms to the range dragged over, a double click
// shows the whole day; the pointer's moment is read out below the chart, with the journal's
// event when one is marked within a few pixels of it.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "history/UnitHistory.h"
#include "platform/Dispatcher.h"
#include "platform/Observers.h"

class QListWidget;
class QLabel;
class QProgressBar;
class QPushButton;
class QCheckBox;
class QTimer;

namespace zeadc {

class HistoryChart;

class HistoryView final : public QWidget {
    Q_OBJECT
  public:
    HistoryView(TFormHistory& form, EventDispatcher& dispatcher);
    ~HistoryView() override;

    TFormHistory& form() { return form_; }
    HistoryChart& chart() { return *chart_; }
    QListWidget& fileList() { return *files_; }
    QLabel& readout() { return *readout_; }
    QLabel& statusLine() { return *status_; }
    // What a poll of the window's timer does: takes in finished work, follows today.
    void pollNow();
    // The chart as the operator sees it, for saving and printing.
    Picture chartPicture() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void syncForm();
    void fillFiles();
    void selectOpenFile();
    void showProgress();
    void run(const std::function<void()>& handler);

    TFormHistory& form_;
    EventDispatcher& dispatcher_;
    Subscription watch_;
    QListWidget* files_;
    HistoryChart* chart_;
    QLabel* readout_;
    QLabel* status_;
    QLabel* job_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    std::array<QCheckBox*, 5> channels_{};
    QCheckBox* formulas_;
    QCheckBox* outputs_;
    QCheckBox* events_;
    QCheckBox* spanOnly_;
    QTimer* poll_;
};

// The chart itself: value and time axes, the reduced picture, the cursor.
class HistoryChart final : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryChart(TFormHistory& form, QWidget* parent = nullptr);
    // The moment under pixel x of the widget.
    double timeAt(int x) const;
    int xOf(double t) const;
    QRect plotRect() const;
    // The strip of the event marks under the time axis (empty while they are hidden).
    QRect marksRect() const;
    // The seconds either side of the cursor an event is read out within.
    double eventReach() const;
    // Where the cursor stands; none when the pointer is away.
    std::optional<double> cursor() const { return cursor_; }
    void setCursorAt(std::optional<double> t);
    std::function<void()> onCursor;
    std::function<void()> onChanged;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int laneHeight() const;
    int marksHeight() const;
    void drawAxes(QPainter& p, const QRect& plot, const ChartView& view);

    TFormHistory& form_;
    Picture image_;
    Picture marks_;
    std::optional<double> cursor_;
    enum class Drag { None, Pan, Range } drag_ = Drag::None;
    int dragStartX_ = 0;
    int dragLastX_ = 0;
    int dragNowX_ = 0;
};

}  // namespace zeadc
