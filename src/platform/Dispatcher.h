#pragma once

// Every event enters the core here: timer expiries, operator events, serial events.
// A raised error is shown in a message box and the handler stops where it threw.
// A timer handler never starts inside another timer handler.

#include <functional>
#include <map>
#include <string>

namespace zeadc {

enum class BoxKind { Error, Information };
enum class Answer { Yes, No, Cancel };

// "повторилось 2 раза", "повторилось 5 раз": the repeat line of a box shown count times.
std::string repeatText(int count);
// The text a box shows: laying out a huge text again on every repeat would keep a core
// busy, so long runs without a space keep their two ends and the whole is capped.
std::string shortenedForBox(const std::string& text);

// The front end's message boxes. They do not block: the timers keep running.
class MessageBoxView {
  public:
    virtual ~MessageBoxView() = default;
    // Shows a box and returns its id; the view calls MessageBoxes::closed(id) when the
    // operator closes it.
    virtual int open(BoxKind kind, const std::string& text) = 0;
    // The same text was raised again while the box was open: show how often in all.
    virtual void setRepeatCount(int id, int count) = 0;
    // Asks the operator and waits for the answer (Да / Нет / Отмена). A view that cannot
    // ask answers Cancel, so nothing is done without a yes.
    virtual Answer ask(const std::string& /*question*/) { return Answer::Cancel; }
};

// One box per distinct text while it is open; repeats are counted on that box.
class MessageBoxes {
  public:
    explicit MessageBoxes(MessageBoxView& view) : view_(view) {}
    void show(BoxKind kind, const std::string& text);
    void closed(int id);
    Answer ask(const std::string& question) { return view_.ask(shortenedForBox(question)); }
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
