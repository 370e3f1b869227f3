/*
 * Builds the wait records that World reads to decide when a routine goes on, and ends a routine
 * that throws.
 */
#include "engine/base/Routine.h"

#include <cmath>
#include <exception>
#include <string>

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
