#include "engine/base/Routine.h"

#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Time.h"

namespace td {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends there; the game goes on.
    try {
        // Rethrown so that the handlers can tell its type. A child that throws counts as ended, so
        // its parent carries on.
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        log::error("Routine failed");
    }
}

namespace {
// Free frames by size class (64-byte steps up to 4 KB); larger frames are not kept.
// Routines live on the main thread. Never destroyed: routines still end during the
// world's own teardown at exit.
constexpr std::size_t kStep = 64, kClasses = 64;
// Frames kept per size class: more than a launch's effects can have running at once.
constexpr std::size_t kKeptPerClass = 1024;
struct FreeFrames {
    std::vector<void*> lists[kClasses];
};
FreeFrames& freeFrames() {
    static FreeFrames* f = new FreeFrames;
    return *f;
}
std::size_t frameClass(std::size_t size) { return (size + kStep - 1) / kStep; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = frameClass(size);
    if (c < kClasses) {
        auto& list = freeFrames().lists[c];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new(c * kStep);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = frameClass(size);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto& list = freeFrames().lists[c];
    if (list.size() < kKeptPerClass) {
        try {
            list.push_back(p);
            return;
        } catch (...) {
        }
    }
    ::operator delete(p);
}

using K = RoutineWait::Kind;

detail::WaitAwaiter seconds(double s) {
    // The deadline is fixed at this call: seconds(0.5) at time 2 waits for 2.5. A non-finite s
    // counts as 0.
    return {{K::GameSeconds, Time::time() + (std::isfinite(s) ? s : 0.0), Time::frameCount(), {}}};
}
detail::WaitAwaiter realSeconds(double s) {
    return {{K::RealSeconds, Time::unscaledTime() + (std::isfinite(s) ? s : 0.0), Time::frameCount(), {}}};
}
detail::WaitAwaiter nextFrame() { return {{K::NextFrame, 0, Time::frameCount(), {}}}; }
detail::WaitAwaiter nextPhysicsStep() { return {{K::PhysicsStep, 0, detail::physicsStepCount(), {}}}; }
detail::WaitAwaiter until(std::function<bool()> pred) { return {{K::Until, 0, 0, std::move(pred)}}; }

}  // namespace td
