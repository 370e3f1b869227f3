/*
 * Throws its own body off anything that carries a Ground component, by a fixed impulse away from
 * the first contact point.
 */
#include "game/objects/Bouncy.h"

#include "engine/physics/Physics.h"
#include "game/shared/Ground.h"
#include "game/objects/Prop.h"

namespace td {

TD_REGISTER_COMPONENT(Bouncy)

void Bouncy::reflect(TypeBuilder<Bouncy>& t) {
    t.field("rigidbody", &Bouncy::rigidbody).field("force", &Bouncy::force);
}

void Bouncy::awake() { rigidbody.reset(getComponent<Rigidbody>()); }

void Bouncy::start() { usable_ = hazard::checkPositive(this, "force", force); }

void Bouncy::onCollisionEnter(const Collision& c) {
    GameObject* other = c.gameObject();
    if (!usable_ || !other || !other->getComponent<Ground>() || !rigidbody) return;
    // Stopping the body first makes each bounce equally strong, however fast the fall was.
    rigidbody->setVelocity(Vec3(0));
    Vec3 d = rigidbody->position() - c.getContact(0).point;
    d.z = 0;
    if (const float len = glm::length(d); len > 1e-6f) rigidbody->addForce(d / len * force, ForceMode::Impulse);
}

}  // namespace td
