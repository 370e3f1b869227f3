/*
 * Launches four vehicles by force instead of wheels, each through its own startEngine(). The
 * cannon and the ball give one impulse, while the rocket and the UFO start a routine that pushes
 * once per physics step until its time runs out. The three that move themselves release their
 * parts first and then push whichever part PartToPush() names.
 */
#include "game/objects/StuntVehicles.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/objects/Explosive.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(Canon)
TD_REGISTER_COMPONENT(FireworkMissile)
TD_REGISTER_COMPONENT(UFO)
TD_REGISTER_COMPONENT(BouncyBall)

void Canon::reflect(TypeBuilder<Canon>& t) {
    t.field("shootForce", &Canon::shootForce).field("shootAudio", &Canon::shootAudio);
}
void FireworkMissile::reflect(TypeBuilder<FireworkMissile>& t) {
    t.field("launchDuration", &FireworkMissile::launchDuration)
        .field("launchForce", &FireworkMissile::launchForce)
        .field("startpush", &FireworkMissile::startpush)
        .field("endpush", &FireworkMissile::endpush)
        .field("explo", &FireworkMissile::explo);
}
void UFO::reflect(TypeBuilder<UFO>& t) {
    t.field("flyForce", &UFO::flyForce).field("flyTime", &UFO::flyTime).field("minLift", &UFO::minLift);
}
void BouncyBall::reflect(TypeBuilder<BouncyBall>& t) { t.field("bounceForce", &BouncyBall::bounceForce); }

// The shipped pushes are far below these; a template far above them throws the doll out of
// the level in a step (a launch that scores nothing), so it is refused with a line.
void Canon::checkOwnFields() { checkRange("shootForce", shootForce, 0, 10000, 0, "it does not shoot"); }
void FireworkMissile::checkOwnFields() {
    checkRange("launchForce", launchForce, 0, 100000, 0, "it does not push");
    checkRange("launchDuration", launchDuration, 0, kMaxSeconds, 0, "it does not push");
}
void UFO::checkOwnFields() {
    checkRange("flyForce", flyForce, 0, 3e6f, 0, "it does not fly");
    checkRange("flyTime", flyTime, 0, kMaxSeconds, 0, "it does not fly");
}
void BouncyBall::checkOwnFields() { checkRange("bounceForce", bounceForce, 0, 100000, 0, "it does not bounce"); }

// The cannon stays put (its parts stay kinematic); only the rider flies.
void Canon::startEngine(float amount, Doll* doll) {
    amount = saneAmount(amount);
    // A launch without a doll, or with one that has no hip body, skips the shot but can still play
    // the sound.
    DollPart* hip = doll ? doll->getPart("Hip") : nullptr;
    // With shootForce 200, amount 0 gives an impulse of 200 and amount 1 gives 300, so even the
    // weakest launch fires.
    if (hip && hip->rigidbody)
        hip->rigidbody->addForce(hip->transform()->up() * (shootForce * (1 + 0.5f * amount)), ForceMode::Impulse);
    if (shootAudio && allowSound && progress_link::soundOn()) shootAudio->play();
}

void FireworkMissile::startEngine(float amount, Doll*) {
    amount = saneAmount(amount);
    releaseParts();
    // Ends an earlier thrust so that two do not push together; it has to come before
    // startRoutine(), or it would stop the new one as well.
    stopAllRoutines();
    startRoutine(thrust(amount));
}

Routine FireworkMissile::thrust(float amount) {
    float t = 0;
    while (t < launchDuration) {
        // Asked again on each step, so the push follows if the answer changes during the flight.
        VehiclePart* p = PartToPush();
        if (p && p->rigidbody && startpush && endpush) {
            // The axis is not normalised: markers 2 units apart push twice as hard as markers 1
            // unit apart.
            const Vec3 axis = startpush->transform()->position() - endpush->transform()->position();
            p->rigidbody->addForce(axis * (launchForce * amount * Time::timeScale()), ForceMode::Force);
        }
        co_await nextPhysicsStep();
        t += Time::fixedDeltaTime();
    }
    // Reached once the full duration has passed, or at once when launchDuration is 0; a routine
    // stopped earlier does not get here.
    if (explo) explo->BlowUp();
}

float UFO::liftSeconds(float amount) const {
    const float share = std::isfinite(minLift) ? std::clamp(minLift, 0.0f, 1.0f) : 0.3f;
    // With flyTime 10 and minLift 0.3, amount 0 lasts 3 seconds, 0.5 lasts 6.5 and 1 lasts 10.
    return flyTime * (share + (1 - share) * saneAmount(amount));
}

void UFO::startEngine(float amount, Doll*) {
    releaseParts();
    stopAllRoutines();
    startRoutine(lift(liftSeconds(amount)));
}

// The lift is as strong at any power and any time scale; the power says how long it lasts.
Routine UFO::lift(float seconds) {
    float t = 0;
    while (t < seconds) {
        VehiclePart* p = PartToPush();
        if (p && p->rigidbody) p->rigidbody->addForce(Vec3(1, 1, 0) * (flyForce * Time::fixedDeltaTime()), ForceMode::Force);
        co_await nextPhysicsStep();
        t += Time::fixedDeltaTime();
    }
}

void BouncyBall::startEngine(float amount, Doll*) {
    amount = saneAmount(amount);
    releaseParts();
    VehiclePart* p = PartToPush();
    // Unlike the cannon, the ball has no base push, so amount 0 leaves it without an impulse.
    if (p && p->rigidbody) p->rigidbody->addForce(Vec3(2, 1, 0) * (bounceForce * amount), ForceMode::Impulse);
}

}  // namespace td
