/*
 * Drives a rigidbody back and forth along its own up axis with a routine that lives as long as the
 * body. The start method checks the fields, derives the speed and launches the routine. That
 * routine then makes one small move per physics step until the stroke length is covered, first
 * against the up axis, then along it.
 */
#include "game/objects/Piston.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Physics.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(Piston)

void Piston::reflect(TypeBuilder<Piston>& t) {
    t.field("mover", &Piston::mover)
        .field("amount", &Piston::amount)
        .field("time", &Piston::time)
        .field("delay", &Piston::delay)
        .field("speed", &Piston::speed)
        .field("random", &Piston::random);
}

void Piston::start() {
    // The draw comes before the checks and replaces whatever time and delay were set to.
    if (random) {
        time = Random::range(0.3f, 0.65f);
        delay = Random::range(0.0f, 0.12f);
    }
    stopAllRoutines();
    if (!hazard::checkPresent(this, "mover", bool(mover)) || !hazard::checkPositive(this, "amount", amount) ||
        !hazard::checkPositive(this, "time", time) || !hazard::checkPositive(this, "delay", delay, true))
        return;
    if (time < kMinTime) {
        log::error(hazard::nameOf(this) + ": time " + std::to_string(time) + " is not usable; it does nothing");
        return;
    }
    // Any speed set from outside is overwritten: amount 2 over time 0.5 gives 4 units per second,
    // or 0.08 per step of 0.02 s.
    speed = amount / time;
    startRoutine(stroke());
}

// One step of a stroke; true once the stroke's length is covered.
bool Piston::move(float sign, float& travelled) {
    Rigidbody* rb = mover.get();
    // A vanished body counts as a finished stroke, which lets the inner loops end and the routine
    // reach its own test of the mover.
    if (!rb) return true;
    const float d = speed * Time::fixedDeltaTime();
    rb->movePosition(rb->position() + rb->transform()->up() * (sign * d));
    travelled += std::fabs(d);
    // The last step is not shortened, so a stroke can run past the amount by a fraction of a step.
    return travelled >= amount;
}

Routine Piston::stroke() {
    if (mover) mover->transform()->setLocalPosition(Vec3(0));
    float travelled = 0;
    co_await nextPhysicsStep();
    while (mover) {
        while (!move(-1, travelled)) co_await nextPhysicsStep();
        co_await seconds(delay);
        travelled = 0;
        co_await nextPhysicsStep();
        while (!move(+1, travelled)) co_await nextPhysicsStep();
        travelled = 0;
        // Nothing else suspends between the last return move and the next outward one; without
        // this wait both would fall in the same physics step.
        co_await nextPhysicsStep();
    }
}

}  // namespace td
