/*
 * Punches the first doll part to touch it. onCollisionEnter() disarms the glove, stores the body
 * in savedRB and plays the tween; addForce() follows kPunchDelay later with the impulse, and
 * ResetBoxing() rewinds and re-arms.
 */
#include "game/objects/Boxing.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Tween.h"
#include "game/shared/DollPart.h"

namespace td {

TD_REGISTER_COMPONENT(Boxing)

void Boxing::reflect(TypeBuilder<Boxing>& t) {
    t.field("canActive", &Boxing::canActive)
        .field("punchForce", &Boxing::punchForce)
        .field("glove", &Boxing::glove)
        .field("savedRB", &Boxing::savedRB)
        .field("punchClip", &Boxing::punchClip);
}

void Boxing::awake() {
    auto* src = gameObject()->addComponent<AudioSource>();
    src->playOnAwake = false;
    src->volume = 0.6f;
    punchAudio.reset(src);
}

void Boxing::start() {
    usable_ = hazard::checkPresent(this, "glove", bool(glove)) && hazard::checkPositive(this, "punchForce", punchForce);
}

void Boxing::onCollisionEnter(const Collision& c) {
    if (!canActive || !usable_) return;
    DollPart* part = hazard::dollPartOf(c.collider);
    if (!part || !part->rigidbody) return;
    // Cleared at once, so further contacts during the delay schedule no second punch.
    canActive = false;
    savedRB = part->rigidbody;
    hazard::OnActed(this);
    invoke([this] { addForce(); }, kPunchDelay);
    if (glove) {
        glove->resetToBeginning();
        glove->playForward();
    }
}

void Boxing::addForce() {
    Rigidbody* body = savedRB.get();
    // The body may have gone during the delay.
    if (!body) return;
    // The direction is taken at the moment of the punch, in the plane: a body 3 right and 4 up is
    // 5 away, and a punchForce of 100 becomes an impulse of (60, 80).
    Vec3 d = body->position() - transform()->position();
    d.z = 0;
    const float len = glm::length(d);
    if (len > 1e-6f) body->addForce(d / len * punchForce, ForceMode::Impulse);
    if (punchAudio && punchClip && hazard::soundOn()) punchAudio->playOneShot(punchClip);
    if (DollPart* part = hazard::dollPartOf(body->gameObject())) hazard::OnHazardHit(hazard::nameOf(this), part->gameObject()->name, 0);
}

void Boxing::ResetBoxing() {
    if (glove) glove->resetToBeginning();
    canActive = true;
}

}  // namespace td
