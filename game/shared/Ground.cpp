/*
 * Raises dust where a moving body strikes the ground. Both collision callbacks sum the speeds,
 * test the sum against their own threshold and, if it passes, ask the particle manager for dust at
 * the contact.
 */
#include "game/shared/Ground.h"

#include <cmath>

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/GameParticlesManager.h"

namespace td {

TD_REGISTER_COMPONENT(Ground)

bool Ground::dustOnEnter(float s) const {
    // The fraction is cut before comparing: with a minimum of 65, 65.9 passes and 64.9 fails.
    return std::isfinite(s) && static_cast<double>(truncateTowardZero(s)) >= minForceToParticle;
}

bool Ground::dustOnStay(float s) const {
    // With a minimum of 65 the limit is 81.25, so the truncated speed has to reach 82.
    return std::isfinite(s) && static_cast<double>(truncateTowardZero(s)) >= minForceToParticle * 1.25;
}

namespace {
// |relative velocity| + |the other body's velocity|, or no value when the other has no body.
bool summedSpeed(const Collision& c, float& s) {
    if (!c.rigidbody) return false;
    s = glm::length(c.relativeVelocity()) + glm::length(c.rigidbody->velocity());
    return true;
}
void dustAt(const Collision& c) {
    // Without a manager no dust is shown; without contact points the transform's position stands
    // in.
    if (GameParticlesManager* pm = GameParticlesManager::instance)
        pm->showDustParticle(c.contactCount() > 0 ? c.getContact(0).point : c.transform()->position());
}
}  // namespace

void Ground::onCollisionEnter(const Collision& c) {
    float s = 0;
    if (summedSpeed(c, s) && dustOnEnter(s)) dustAt(c);
}

void Ground::onCollisionStay(const Collision& c) {
    float s = 0;
    if (summedSpeed(c, s) && dustOnStay(s)) dustAt(c);
}

}  // namespace td
