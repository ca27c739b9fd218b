#pragma once

// Every event enters the core here: timer expiries, operator events, serial events.
// A raised error is shown in a message box and the handler stops where it threw.
// A timer handler never starts inside another timer handler.

#include <functional>
#include <map>
#include <string>

namespace zeadc {

enum class BoxKind { Error, Information };

// The front end's message boxes. They do not block: the timers keep running.
class MessageBoxView {
  public:
    virtual ~MessageBoxView() = default;
    // Shows a box and returns its id; the view calls MessageBoxes::closed(id) when the
    // operator closes it.
    virtual int open(BoxKind kind, const std::string& text) = 0;
    // The same text was raised again while the box was open: show how often in all.
    virtual void setRepeatCount(int id, int count) = 0;
};

// One box per distinct text while it is open; repeats are counted on that box.
class MessageBoxes {
  public:
    explicit MessageBoxes(MessageBoxView& view) : view_(view) {}
    void show(BoxKind kind, const std::string& text);
    void closed(int id);
    std::size_t openCount() const { return open_.size(); }

  private:
    struct OpenBox {
        int id;
        int count;
    };
    MessageBoxView& view_;
    std::map<std::pair<BoxKind, std::string>, OpenBox> open_;
    bool opening_ = false;
    bool closedWhileOpening_ = false;
};

class EventDispatcher {
  public:
    explicit EventDispatcher(MessageBoxes& boxes) : boxes_(boxes) {}
    // Operator and serial events.
    void runEvent(const std::function<void()>& handler);
    // Timer expiries: skipped while another timer handler runs (a nested event loop).
    void runTimer(const std::function<void()>& handler);
    MessageBoxes& boxes() { return boxes_; }

  private:
    void guarded(const std::function<void()>& handler);

    MessageBoxes& boxes_;
    bool inTimer_ = false;
};

}  // namespace zeadc
