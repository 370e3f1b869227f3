#pragma once
// A list lent for the length of a call, for work that runs every frame (walking a subtree,
// gathering what a destruction frees). Nested and re-entrant calls each get their own; a list
// handed back keeps its capacity, so the work allocates nothing once the pool has grown to
// the deepest nesting seen. One pool per thread and element type.
#include <utility>
#include <vector>

namespace td {

template <class T>
class ScratchVector {
public:
    ScratchVector() {
        if (gone()) return;
        auto& p = pool().lists;
        if (!p.empty()) {
            v_ = std::move(p.back());
            p.pop_back();
        }
    }
    ~ScratchVector() {
        if (gone()) return;  // the thread is ending (static destructors, the world's teardown)
        v_.clear();
        pool().lists.push_back(std::move(v_));
    }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;

    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

private:
    struct Pool {
        std::vector<std::vector<T>> lists;
        ~Pool() { gone() = true; }
    };
    static Pool& pool() {
        static thread_local Pool p;
        return p;
    }
    // Set once the pool is destroyed: later lists are plain ones. A trivial flag stays
    // readable for the whole life of the thread.
    static bool& gone() {
        static thread_local bool g = false;
        return g;
    }
    std::vector<T> v_;
};

}  // namespace td
