#pragma once
// Multicast events raised synchronously. A listener is removed when its
// Subscription token dies, or when the object it was tied to is destroyed.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Scratch.h"

namespace td {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe) : unsub_(std::move(unsubscribe)) {}
    // A moved-from std::function may still hold its callable, so it is emptied by hand, or both
    // tokens could unsubscribe.
    Subscription(Subscription&& o) noexcept : unsub_(std::move(o.unsub_)) { o.unsub_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            unsub_ = std::move(o.unsub_);
            o.unsub_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (unsub_) {
            // Emptied before the call, so a nested reset() finds nothing left to run.
            auto f = std::move(unsub_);
            unsub_ = nullptr;
            f();
        }
    }

private:
    std::function<void()> unsub_;
};

template <class... Args>
class Event {
    struct Listener {
        std::function<void(Args...)> fn;
        std::shared_ptr<Lifeline> owner;  // null: lives until unsubscribed
        bool removed = false;
    };
    using List = std::vector<std::shared_ptr<Listener>>;

public:
    Event() : list_(std::make_shared<List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The listener stays until the returned token is destroyed or reset.
    [[nodiscard]] Subscription subscribe(std::function<void(Args...)> fn) {
        auto l = add(std::move(fn), nullptr);
        // Weak pointers let the token outlive the event: the locks then fail and nothing is
        // touched.
        std::weak_ptr<List> weakList = list_;
        std::weak_ptr<Listener> weakL = l;
        return Subscription([weakList, weakL] {
            // The flag reaches a dispatch in progress, whose copy still holds this listener.
            if (auto sl = weakL.lock()) sl->removed = true;
            if (auto list = weakList.lock()) prune(*list);
        });
    }
    // The listener stays while `owner` lives.
    void subscribe(const Object* owner, std::function<void(Args...)> fn) { add(std::move(fn), owner->lifeline()); }

    void invoke(Args... args) {
        if (list_->empty()) return;
        // Listeners may subscribe or unsubscribe while we dispatch: a copy of the list, in a
        // lent one so that raising an event every step allocates nothing.
        ScratchVector<std::shared_ptr<Listener>> scratch;
        List& snapshot = *scratch;
        snapshot.assign(list_->begin(), list_->end());
        for (auto& l : snapshot) {
            if (l->removed) continue;
            if (l->owner && !l->owner->alive) {
                l->removed = true;
                continue;
            }
            l->fn(args...);
        }
        prune(*list_);
    }
    void operator()(Args... args) { invoke(args...); }
    void clear() {
        for (auto& l : *list_) l->removed = true;
        list_->clear();
    }
    size_t listenerCount() const {
        return static_cast<size_t>(std::count_if(list_->begin(), list_->end(), [](const auto& l) {
            return !l->removed && (!l->owner || l->owner->alive);
        }));
    }

private:
    std::shared_ptr<Listener> add(std::function<void(Args...)> fn, std::shared_ptr<Lifeline> owner) {
        auto l = std::make_shared<Listener>();
        l->fn = std::move(fn);
        l->owner = std::move(owner);
        list_->push_back(l);
        return l;
    }
    static void prune(List& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const auto& l) { return l->removed || (l->owner && !l->owner->alive); }),
                   list.end());
    }
    std::shared_ptr<List> list_;
};

}  // namespace td
