#pragma once

// Change notification with owning subscriptions: a Subscription unsubscribes when it is
// destroyed, and outliving the list it came from is harmless.

#include <functional>
#include <map>
#include <memory>

namespace zeadc {

class Subscription;

class ObserverList {
  public:
    using Observer = std::function<void()>;

    [[nodiscard]] Subscription add(Observer observer);
    // Tells every observer subscribed now; one unsubscribed meanwhile is skipped, one
    // subscribed meanwhile waits for the next change.
    void notify() const;
    bool empty() const { return entries_->observers.empty(); }

  private:
    friend class Subscription;
    struct Entries {
        // Shared, so a call can hold its observer against an unsubscription from inside it
        // without copying the function on every change.
        std::map<int, std::shared_ptr<const Observer>> observers;
        int next = 0;
    };
    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept
        : entries_(std::move(other.entries_)), id_(other.id_) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            entries_ = std::move(other.entries_);
            id_ = other.id_;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset() {
        if (auto e = entries_.lock()) e->observers.erase(id_);
        entries_.reset();
    }

  private:
    friend class ObserverList;
    Subscription(std::weak_ptr<ObserverList::Entries> entries, int id)
        : entries_(std::move(entries)), id_(id) {}
    std::weak_ptr<ObserverList::Entries> entries_;
    int id_ = 0;
};

inline Subscription ObserverList::add(Observer observer) {
    const int id = entries_->next++;
    entries_->observers.emplace(id, std::make_shared<const Observer>(std::move(observer)));
    return Subscription(entries_, id);
}

inline void ObserverList::notify() const {
    if (entries_->observers.empty()) return;
    // Keeps the list alive while its owner may be destroyed by an observer.
    const std::shared_ptr<Entries> keep = entries_;
    const int end = keep->next;
    auto it = keep->observers.begin();
    while (it != keep->observers.end() && it->first < end) {
        const int id = it->first;
        const std::shared_ptr<const Observer> call = it->second;
        (*call)();
        it = keep->observers.upper_bound(id);
    }
}

}  // namespace zeadc
