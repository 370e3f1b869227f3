/*
 * Turns a hard enough contact, or a direct BlowUp() call, into one explosion that pushes nearby
 * bodies, shows the effects and destroys the object. onCollisionEnter() drops contacts after the
 * blast and passes the rest to collisionEntered(), which a subclass may override; setsOff()
 * compares speed with threshold. blown_ is set at the first blast and makes later calls return at
 * once.
 */
#include "game/objects/Explosive.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Math.h"
#include "engine/base/Scratch.h"
#include "engine/physics/Physics.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"
#include "game/shared/GameParticlesManager.h"
#include "game/objects/Prop.h"
#include "game/shared/Launch.h"

namespace td {

TD_REGISTER_COMPONENT(Explosive)

void Explosive::reflect(TypeBuilder<Explosive>& t) {
    t.field("rigidbody", &Explosive::rigidbody)
        .field("triggerForce", &Explosive::triggerForce)
        .field("blowForce", &Explosive::blowForce)
        .field("blowRadius", &Explosive::blowRadius)
        .field("shakeDuration", &Explosive::shakeDuration)
        .field("explodeAudio", &Explosive::explodeAudio)
        .field("explosionClip", &Explosive::explosionClip);
}

// Does its work once, for whichever comes first of start(), a contact and BlowUp(). Only the
// result for triggerForce is kept: an unusable radius or force still lets it blow up, without the
// push.
void Explosive::checkFields() {
    if (checked_) return;
    checked_ = true;
    contactUsable_ = hazard::checkPositive(this, "triggerForce", triggerForce, true);
    hazard::checkPositive(this, "blowRadius", blowRadius);
    hazard::checkPositive(this, "blowForce", blowForce);
    hazard::checkPositive(this, "shakeDuration", shakeDuration, true);
}

void Explosive::start() {
    rigidbody.reset(getComponent<Rigidbody>());
    // The launch's shared source, when there is one, replaces the source set in the template.
    if (Launch* l = launchOf(*this))
        if (AudioSource* shared = l->explosionAudio()) explodeAudio.reset(shared);
    checkFields();
}

bool Explosive::setsOff(float triggerForce, float combinedSpeed) {
    if (!std::isfinite(combinedSpeed) || !std::isfinite(triggerForce)) return false;
    // The speed loses its fraction first and must then exceed the threshold: with a triggerForce
    // of 5, a speed of 5.9 becomes 5 and does nothing, while 6 sets it off.
    return static_cast<double>(triggerForce) < static_cast<double>(truncateTowardZero(combinedSpeed));
}

void Explosive::onCollisionEnter(const Collision& c) {
    if (blown_) return;
    collisionEntered(c);
}

void Explosive::collisionEntered(const Collision& c) {
    if (!c.rigidbody) return;  // level geometry never sets it off, however fast
    checkFields();
    if (!contactUsable_) return;
    const float s = glm::length(c.relativeVelocity()) + glm::length(c.rigidbody->velocity());
    if (setsOff(triggerForce, s)) BlowUp();
}

namespace {
Vec3 awayFrom(Vec3 centre, Vec3 point) {
    Vec3 d = point - centre;
    d.z = 0;
    const float len = glm::length(d);
    // A point at the centre has no direction; the zero vector avoids dividing by zero and tells
    // the caller not to push.
    return len > 1e-6f ? d / len : Vec3(0);
}
}  // namespace

void Explosive::BlowUp() {
    if (blown_) return;
    // Set before the blast does its work, so a call that comes back here meanwhile returns at
    // once.
    blown_ = true;
    checkFields();
    const Vec3 centre = transform()->position();
    const float radius = std::isfinite(blowRadius) && blowRadius > 0 ? blowRadius : 0;
    const float force = std::isfinite(blowForce) && blowForce > 0 ? blowForce : 0;

    if (radius > 0) {
        bool dollHandled = false;
        ScratchVector<Collider*> found;
        Physics::overlapCircle(Vec2(centre), radius, *found);
        for (Collider* c : *found) {
            if (c->gameObject() == gameObject()) continue;
            Rigidbody* body = nullptr;
            Vec3 point{0};
            DollPart* part = hazard::dollPartOf(c);
            // The flag lets only the first limb found stop the doll; a later stop would wipe
            // pushes already given.
            if (part && part->doll && !dollHandled) {
                // The whole doll stops, then flies as one from its hip.
                dollHandled = true;
                part->doll->NoVelocity();
                if (DollPart* hip = part->doll->getPart("Hip"); hip && hip->rigidbody) {
                    body = hip->rigidbody.get();
                    point = hip->transform()->position();
                }
            } else if (Rigidbody* rb = c->attachedRigidbody()) {
                body = rb;
                // A collider on its body's own object is pushed at its object; a child
                // collider without a body of its own pushes its parent's body at the body.
                point = rb->gameObject() == c->gameObject() ? c->transform()->position() : rb->position();
            }
            if (!body || force <= 0) continue;
            const Vec3 dir = awayFrom(centre, point);
            if (dir != Vec3(0)) body->addForce(dir * force, ForceMode::Impulse);
        }
    }

    // The effects and the removal follow even when the radius or force is zero.
    if (GameParticlesManager* pm = GameParticlesManager::instance) pm->showExplodeParticle(centre);
    if (std::isfinite(shakeDuration) && shakeDuration > 0)
        if (Launch* l = launchOf(*this)) l->shake(shakeDuration, 0.5f);
    // Without a clip of its own it plays the shared source's (the game's one explosion).
    if (AudioSource* src = explodeAudio.get(); src && hazard::soundOn()) {
        if (explosionClip) src->playOneShot(explosionClip);
        else if (!src->clip.empty()) src->playOneShot(src->clip);
    }
    hazard::OnBlast(hazard::nameOf(this), centre);
    hazard::OnActed(this);
    destroy(gameObject());
}

}  // namespace td
