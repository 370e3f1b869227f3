/*
 * Spins a rotor and turns contact with it into a sideways push, a twist and, for doll parts,
 * damage. awake settles the direction and the audio, and start sets usable_, without which update
 * and slice do nothing. Both collision callbacks go through slice, so force and damage repeat for
 * as long as contact is reported, while the sound plays on entry only.
 */
#include "game/objects/Saw.h"

#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Physics.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(Saw)

void Saw::reflect(TypeBuilder<Saw>& t) {
    t.field("rotator", &Saw::rotator)
        .field("rotateSide", &Saw::rotateSide)
        .field("rotateSpeed", &Saw::rotateSpeed)
        .field("torqueHit", &Saw::torqueHit)
        .field("sawAudio", &Saw::sawAudio)
        .field("sawHitClip", &Saw::sawHitClip);
}

void Saw::awake() {
    // A side of 0 asks for a random direction; any other value is kept.
    if (rotateSide == 0) rotateSide = Random::range(-1.0f, 1.0f) > 0 ? 1 : -1;
    auto* src = gameObject()->addComponent<AudioSource>();
    src->playOnAwake = false;
    src->volume = 0.1f;
    sawAudio.reset(src);
    sawHitClip = AudioClip::load("SawActive");
}

void Saw::start() {
    usable_ = hazard::checkPresent(this, "rotator", bool(rotator)) &&
              hazard::checkPositive(this, "torqueHit", torqueHit) && hazard::checkFinite(this, "rotateSpeed", rotateSpeed);
}

void Saw::update() {
    if (!usable_ || !rotator) return;
    Transform* r = rotator->transform();
    r->setLocalEulerZ(std::fmod(r->localEulerZ() + rotateSpeed * static_cast<float>(rotateSide) * Time::deltaTime(), 360.0f));
}

int32_t Saw::sliceDamage(float relativeSpeed, float multi, int32_t dollMinDamage) {
    const double d = std::fabs(static_cast<double>(relativeSpeed)) * multi + dollMinDamage;
    // A speed of 10 with multi 1.5 and a minimum of 5 gives 20. NaN or infinity does no damage,
    // and the clamp must precede the cast, since converting an out-of-range double to int32_t is
    // undefined.
    if (!std::isfinite(d)) return 0;
    const double kept = std::clamp(d, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                   static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(roundHalfEven(kept));
}

void Saw::slice(const Collision& c) {
    if (!usable_ || !c.rigidbody) return;
    // Only the sign counts here, whereas update multiplies the turn rate by rotateSide itself.
    const float side = rotateSide > 0 ? 1.0f : (rotateSide < 0 ? -1.0f : 0.0f);
    const Vec3 n = c.getContact(0).normal;
    // The normal turned a quarter clockwise is the tangent: (0, 1) gives (1, 0), so side 1 pushes
    // towards +x. The length test below avoids dividing by zero; the twist is applied either way.
    Vec3 t(n.y, -n.x, 0);
    if (const float len = glm::length(t); len > 1e-6f) c.rigidbody->addForce(t / len * side * torqueHit, ForceMode::Force);
    c.rigidbody->addTorque(side * torqueHit, ForceMode::Force);
    if (hazard::isLaunchBody(c.rigidbody->gameObject())) hazard::OnActed(this);

    DollPart* part = hazard::dollPartOf(c.gameObject());
    // Bodies that are not doll parts, vehicles among them, have been pushed by now but take no
    // damage here.
    if (!part) return;
    const int32_t minDamage = part->doll ? part->doll->minDamage : 0;
    const int32_t dmg = sliceDamage(glm::length(c.relativeVelocity()), part->partDamageMulti, minDamage);
    part->Damage(dmg, c.getContact(0).point);
    hazard::OnHazardHit(hazard::nameOf(this), part->gameObject()->name, dmg);
}

void Saw::onCollisionEnter(const Collision& c) {
    slice(c);
    if (usable_ && sawAudio && sawHitClip && hazard::soundOn()) sawAudio->playOneShot(sawHitClip);
}

void Saw::onCollisionStay(const Collision& c) { slice(c); }

}  // namespace td
