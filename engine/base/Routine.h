#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the engine.
//
//   Routine blink() {
//       co_await seconds(0.5f);      // game time (stops while the time scale is 0)
//       co_await realSeconds(1);     // real time
//       co_await nextFrame();
//       co_await nextPhysicsStep();
//       co_await until([&] { return done; });
//       co_await otherRoutine();     // runs a child routine to its end
//   }
//   startRoutine(blink());
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace td {

struct RoutineWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, PhysicsStep, Until, Child };
    Kind kind = Kind::None;
    double until = 0;
    int64_t mark = 0;
    std::function<bool()> pred;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from free lists by size: a routine started every hit or every effect
        // reuses the memory of one that ended.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
        ~promise_type() {
            if (child) child.destroy();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a child until it ends.
    bool await_ready() const noexcept { return !h_; }
    void await_suspend(Handle parent) {
        parent.promise().wait = {RoutineWait::Kind::Child, 0, 0, {}};
        parent.promise().child = release();
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

namespace detail {
int64_t physicsStepCount();
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `s` seconds of game time (at least until the next frame).
detail::WaitAwaiter seconds(double s);
detail::WaitAwaiter realSeconds(double s);
detail::WaitAwaiter nextFrame();
detail::WaitAwaiter nextPhysicsStep();
detail::WaitAwaiter until(std::function<bool()> pred);

// Identifies a started routine for stopRoutine; 0 is none.
using RoutineId = uint64_t;

}  // namespace td
