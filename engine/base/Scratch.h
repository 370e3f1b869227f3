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
        auto& p = pool();
        if (!p.empty()) {
            v_ = std::move(p.back());
            p.pop_back();
        }
    }
    ~ScratchVector() {
        v_.clear();
        pool().push_back(std::move(v_));
    }
    ScratchVector(const ScratchVector&) = delete;
    ScratchVector& operator=(const ScratchVector&) = delete;

    std::vector<T>& operator*() { return v_; }
    std::vector<T>* operator->() { return &v_; }

private:
    static std::vector<std::vector<T>>& pool() {
        static thread_local std::vector<std::vector<T>> p;
        return p;
    }
    std::vector<T> v_;
};

}  // namespace td
