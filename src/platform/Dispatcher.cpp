#include "platform/Dispatcher.h"

#include <exception>

namespace zeadc {

void MessageBoxes::show(BoxKind kind, const std::string& text) {
    const auto key = std::make_pair(kind, text);
    if (auto it = open_.find(key); it != open_.end()) {
        ++it->second.count;
        view_.setRepeatCount(it->second.id, it->second.count);
        return;
    }
    opening_ = true;
    closedWhileOpening_ = false;
    const int id = view_.open(kind, text);
    opening_ = false;
    // A view with no display may close the box before open() returns.
    if (!closedWhileOpening_) open_.emplace(key, OpenBox{id, 1});
}

void MessageBoxes::closed(int id) {
    if (opening_) {
        closedWhileOpening_ = true;
        return;
    }
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->second.id == id) {
            open_.erase(it);
            return;
        }
    }
}

void EventDispatcher::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        boxes_.show(BoxKind::Error, e.what());
    } catch (...) {
        boxes_.show(BoxKind::Error, "Неизвестная ошибка");
    }
}

void EventDispatcher::runEvent(const std::function<void()>& handler) {
    guarded(handler);
}

void EventDispatcher::runTimer(const std::function<void()>& handler) {
    if (inTimer_) return;
    inTimer_ = true;
    guarded(handler);
    inTimer_ = false;
}

}  // namespace zeadc
