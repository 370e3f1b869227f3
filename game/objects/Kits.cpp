/*
 * Gives the three kits their effects when used. A successful useKit spends one use and raises
 * "use"; the bomb then blasts at once, while the missile and the pinwheel start a routine that
 * pushes them upward step by step. Bomb and missile end in BlowUp, which blown_ limits to one run
 * and which destroys the kit. The pinwheel survives and can be used again while uses remain.
 */
#include "game/objects/Kits.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/Launch.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/Ground.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(Bomb)
TD_REGISTER_COMPONENT(Missile)
TD_REGISTER_COMPONENT(PinWheel)

void Bomb::reflect(TypeBuilder<Bomb>& t) {
    t.field("triggerForce", &Bomb::triggerForce)
        .field("blowForce", &Bomb::blowForce)
        .field("blowRadius", &Bomb::blowRadius)
        .field("shakeDuration", &Bomb::shakeDuration)
        .field("explosionClip", &Bomb::explosionClip);
}
void Missile::reflect(TypeBuilder<Missile>& t) {
    t.field("trailRenderer", &Missile::trailRenderer)
        .field("launchDuration", &Missile::launchDuration)
        .field("launchForce", &Missile::launchForce)
        .field("blowForce", &Missile::blowForce)
        .field("blowRadius", &Missile::blowRadius)
        .field("shakeDuration", &Missile::shakeDuration);
}
void PinWheel::reflect(TypeBuilder<PinWheel>& t) {
    t.field("fan", &PinWheel::fan)
        .field("launchDuration", &PinWheel::launchDuration)
        .field("launchForce", &PinWheel::launchForce)
        .field("fanSpeed", &PinWheel::fanSpeed);
}

// ---------------- bomb ----------------

void Bomb::start() {
    // The source belongs to the launch, so without a launch the bomb explodes silently.
    if (Launch* l = launchOf(*this)) explodeAudio.reset(l->explosionAudio());
}

// The speed is rounded with halves going to the even number: against a trigger of 10, a speed of
// 10.5 becomes 10 and holds, while 10.6 becomes 11 and sets it off. A speed that is NaN or
// infinite does not count as a hit.
bool Bomb::triggers(float trigger, float speed) {
    if (!std::isfinite(speed)) return false;
    return trigger < static_cast<float>(roundHalfEven(speed));
}

// Used up, the bomb does nothing more (the keyboard shortcut can still reach it).
int32_t Bomb::useKit() {
    if (useCount <= 0 || blown_) return 0;
    --useCount;
    OnKitEvent("use");
    BlowUp();
    return useCount;
}

void Bomb::onCollisionEnter(const Collision& c) {
    GameObject* other = c.gameObject();
    if (blown_ || !other || !other->getComponent<Ground>()) return;
    // Against static ground the speed is the bomb's own at the hit: its velocity now has
    // already been stopped by the impact, which would let the hardest hits through.
    float s = glm::length(c.relativeVelocity());
    if (c.rigidbody) s += glm::length(c.rigidbody->velocity());
    if (triggers(triggerForce, s)) BlowUp();
}

void Bomb::BlowUp() {
    if (blown_) return;
    // Set before anything else, so a call that comes back here from a listener or another contact
    // stops at the check. The destroy comes last because the steps before it still need the kit's
    // position and scene.
    blown_ = true;
    OnKitEvent("blast");
    blast(blowForce, blowRadius, 1.5f);
    if (Launch* l = launchOf(*this)) l->shake(shakeDuration, 1);
    if (GameParticlesManager* pm = GameParticlesManager::instance) pm->showExplodeParticle(transform()->position());
    if (explodeAudio && progress_link::soundOn()) explodeAudio->playOneShot(explosionClip);
    destroy(gameObject());
}

// ---------------- missile ----------------

int32_t Missile::useKit() {
    if (useCount <= 0 || blown_) return 0;
    --useCount;
    OnKitEvent("use");
    startRoutine(launch());
    return useCount;
}

Routine Missile::launch() {
    if (trailRenderer) trailRenderer->setActive(true);
    float t = 0;
    // Time is counted in physics steps: a duration of 1 at 0.02 per step gives about 50 pushes.
    // The joint holds during the loop, so the thrust lifts the doll too. A duration of 0 goes
    // straight to the blast.
    while (t < launchDuration) {
        if (rigidbody) rigidbody->addForce(Vec3(0, launchForce * Time::timeScale(), 0), ForceMode::Force);
        co_await nextPhysicsStep();
        t += Time::fixedDeltaTime();
    }
    Detach();
    BlowUp();
}

void Missile::BlowUp() {
    if (blown_) return;
    blown_ = true;
    OnKitEvent("blast");
    blast(blowForce, blowRadius, 1);
    if (GameParticlesManager* pm = GameParticlesManager::instance) pm->showExplodeParticle(transform()->position());
    if (Launch* l = launchOf(*this)) {
        l->shake(shakeDuration, 1);
        l->hideUseKitButton();
    }
    destroy(gameObject());
}

// ---------------- pinwheel ----------------

int32_t PinWheel::useKit() {
    if (useCount > 0) {
        // Stopping the running lift first means a use in mid-flight starts the duration afresh
        // instead of stacking two thrusts.
        stopAllRoutines();
        startRoutine(launch());
        --useCount;
        OnKitEvent("use");
    }
    return useCount;
}

Routine PinWheel::launch() {
    // The active fan is also the signal that makes update turn the blades.
    if (fan) fan->setActive(true);
    float t = 0;
    while (t < launchDuration) {
        if (rigidbody) rigidbody->addForce(Vec3(0, launchForce * Time::timeScale(), 0), ForceMode::Force);
        co_await nextPhysicsStep();
        t += Time::fixedDeltaTime();
    }
    if (fan) fan->setActive(false);
}

void PinWheel::update() {
    if (fan && fan->activeInHierarchy()) {
        Transform* f = fan->transform();
        // At 1440 degrees per second, a frame of 0.02 seconds turns the fan by 28.8 degrees.
        f->setLocalEulerZ(f->localEulerZ() - fanSpeed * Time::deltaTime());
    }
}

}  // namespace td
