#pragma once

// One frame clock for the views that show what the ticks change. A view asks for the next
// frame as often as it likes and is called once when the frame comes, together with every
// other view that asked, so a 1 ms tick costs the screen no more than one update a frame.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace zeadc {

class FramePacer final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFrameMs = 16;
    // Texts and numbers that a tick rewrites are read, not watched: this often is all the
    // eye takes in, and laying out and painting text is the dearest part of a frame.
    static constexpr int kTextMs = 40;

    // A view's place at the pacer; it leaves the pacer when destroyed.
    class Client {
      public:
        ~Client();
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;
        // The client's frame work runs at the next frame it is due, once however often asked.
        void request();
        // The work was done without waiting for the frame.
        void cancel() { requested_ = false; }
        bool requested() const { return requested_; }

      private:
        friend class FramePacer;
        Client(FramePacer& pacer, std::function<void()> onFrame, int minGapMs, const QWidget* view)
            : pacer_(pacer), onFrame_(std::move(onFrame)), minGapMs_(minGapMs), view_(view) {}
        const QWidget* window() const { return view_ ? view_->window() : nullptr; }

        FramePacer& pacer_;
        std::function<void()> onFrame_;
        int minGapMs_;
        const QWidget* view_;
        qint64 lastRun_ = -1;
        bool requested_ = false;
    };

    FramePacer();
    ~FramePacer() override;

    // A client whose frame work runs at most once a frame, and no sooner than minGapMs after
    // its last run (a text needs fewer frames than the chart: kTextMs). The clients of one
    // window (the window of `view`) run in the same pass, so the window is painted once.
    std::unique_ptr<Client> join(std::function<void()> onFrame, int minGapMs = 0,
                                 const QWidget* view = nullptr);
    // Milliseconds on the pacer's clock.
    qint64 now() const { return clock_.elapsed(); }
    // When the frame being run began, on the same clock; -1 between frames.
    qint64 frameTime() const { return frameAt_; }

  private:
    void wake();
    void runFrame();
    void runNextClient();
    bool due(const Client& c, qint64 at) const {
        return c.lastRun_ < 0 || at - c.lastRun_ >= c.minGapMs_;
    }

    QElapsedTimer clock_;
    QTimer timer_;
    // A frame's clients run a window to a pass of the event loop, each window's paint and
    // flush in a pass of its own, so that the 1 ms tick is never kept waiting by all of them.
    QTimer nextClient_;
    std::vector<Client*> clients_;
    std::vector<Client*> frame_;
    qint64 frameAt_ = -1;
};

}  // namespace zeadc
