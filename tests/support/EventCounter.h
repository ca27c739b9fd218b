#pragma once

// Counts the events of one kind that a widget is sent (its paints, its new sizes), as an
// event filter the test installs: the view under test keeps no counter of its own.

#include <QEvent>
#include <QObject>
#include <QPointer>

namespace zeadc::test {

class EventCounter final : public QObject {
  public:
    EventCounter(QObject* watched, QEvent::Type type) : watched_(watched), type_(type) {
        watched->installEventFilter(this);
    }
    ~EventCounter() override {
        if (watched_) watched_->removeEventFilter(this);
    }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == type_) ++count_;
        return false;
    }

  private:
    QPointer<QObject> watched_;
    QEvent::Type type_;
    int count_ = 0;
};

}  // namespace zeadc::test
