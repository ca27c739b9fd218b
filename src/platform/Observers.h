#pragma once

// Change notification with owning subscriptions: a Subscription unsubscribes when it is
// destroyed, and outliving the list it came from is harmless.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zeadc {

class Subscription;

class ObserverList {
  public:
    using Observer = std::function<void()>;

    [[nodiscard]] Subscription add(Observer observer);
    // Tells every observer subscribed now; one unsubscribed meanwhile is skipped, one
    // subscribed meanwhile waits for the next change.
    void notify() const;
    bool empty() const { return entries_->live == 0; }

  private:
    friend class Subscription;
    // The 1 ms tick tells some lists tens of thousands of times a second: a change walks the
    // entries in place. While a change is being told, an entry unsubscribed is only marked
    // (its function may be the one running) and taken out when the last telling ends; one
    // subscribed goes at the back, where the walk does not reach.
    struct Entries {
        struct Entry {
            int id;
            Observer observer;
            bool live = true;
        };
        std::deque<Entry> observers;  // by id, ascending
        int next = 0;
        std::size_t live = 0;
        int telling = 0;  // notifications under way
        bool marked = false;

        void remove(int id);
        void sweep();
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
        if (auto e = entries_.lock()) e->remove(id_);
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
    entries_->observers.push_back({id, std::move(observer)});
    ++entries_->live;
    return Subscription(entries_, id);
}

inline void ObserverList::notify() const {
    if (entries_->live == 0) return;
    // Keeps the list alive while its owner may be destroyed by an observer.
    const std::shared_ptr<Entries> keep = entries_;
    Entries& e = *keep;
    struct Telling {
        Entries& e;
        explicit Telling(Entries& entries) : e(entries) { ++e.telling; }
        ~Telling() {
            --e.telling;
            e.sweep();
        }
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;
    } telling(e);
    // Entries added meanwhile lie beyond the ones there now; none is taken out meanwhile.
    const std::size_t count = e.observers.size();
    for (std::size_t i = 0; i < count; ++i)
        if (e.observers[i].live) e.observers[i].observer();
}

// A function taken out is destroyed only once the entries are whole again: what it holds
// may end another subscription to the same list.
inline void ObserverList::Entries::remove(int id) {
    const auto at = std::lower_bound(observers.begin(), observers.end(), id,
                                     [](const Entry& entry, int key) { return entry.id < key; });
    if (at == observers.end() || at->id != id || !at->live) return;
    at->live = false;
    --live;
    if (telling > 0) {
        marked = true;
        return;
    }
    const Observer gone = std::move(at->observer);
    observers.erase(at);
}

inline void ObserverList::Entries::sweep() {
    if (telling > 0 || !marked) return;
    marked = false;
    std::vector<Observer> gone;
    for (Entry& entry : observers)
        if (!entry.live) gone.push_back(std::move(entry.observer));
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [](const Entry& entry) { return !entry.live; }),
                    observers.end());
}

}  // namespace zeadc
