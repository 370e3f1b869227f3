/*
 * Straps a kit to a doll part and later ties it there by physics. Attach hangs the kit under the
 * part's transform; StartSimulate, which needs that to have worked, swaps the parenting for a
 * FixedJoint; Detach removes the joint. The blast that derived kits share is here too.
 */
#include "game/objects/Kit.h"

#include "engine/base/Log.h"
#include "engine/base/Scratch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/shared/Doll.h"
#include "game/shared/DollPart.h"

namespace td {

TD_REGISTER_COMPONENT(Kit)

void Kit::reflect(TypeBuilder<Kit>& t) {
    t.field("useCount", &Kit::useCount)
        .field("partToAttach", &Kit::partToAttach)
        .field("localAttachPosition", &Kit::localAttachPosition);
}

std::string Kit::who() const { return itemName.empty() ? gameObject()->name : itemName; }

void Kit::awake() {
    rigidbody.reset(getComponent<Rigidbody>());
    if (useCount < 0) {
        log::error("Kit " + who() + ": useCount " + std::to_string(useCount) + " is negative; it has no uses");
        useCount = 0;
    }
    if (!rigidbody) log::error("Kit " + who() + " has no rigid body; it cannot join the doll");
}

// A null doll just clears attached_, while an unknown part name is also logged. Either way
// StartSimulate later does nothing.
void Kit::Attach(Doll* doll) {
    GameObject* part = doll ? doll->findPartObject(partToAttach) : nullptr;
    attached_ = part != nullptr;
    if (!part) {
        if (doll) log::error("Kit " + who() + ": partToAttach \"" + partToAttach + "\" names no doll part; it stays off the doll");
        return;
    }
    transform()->setParent(part->transform(), false);
    transform()->setLocalRotation(Quat(1, 0, 0, 0));
    transform()->setLocalPosition(localAttachPosition);
}

void Kit::StartSimulate(Doll* doll) {
    DollPart* part = doll ? doll->getPart(partToAttach) : nullptr;
    // A kit that never found its part stays out of the launch rather than falling loose.
    if (!attached_ || !part || !part->rigidbody) return;
    // The order matters: the kit leaves the part's hierarchy, is joined to the part's body, and is
    // made dynamic last, so it is already held when physics starts to move it.
    transform()->setParent(nullptr, true);
    joint.reset(gameObject()->addComponent<FixedJoint>());
    joint->connectedBody = part->rigidbody;
    if (rigidbody) rigidbody->setKinematic(false);
}

void Kit::Detach() {
    if (joint) destroy(joint.get());
    joint.reset();
}

void Kit::blast(float force, float radius, float scale) {
    const Vec3 at = transform()->position();
    // Written as !(radius > 0) so that a NaN radius is turned away along with zero and negative
    // ones.
    if (!isFinite(at) || !(radius > 0)) return;
    ScratchVector<Collider*> found;
    Physics::overlapCircle(Vec2(at), radius, *found);
    for (Collider* c : *found) {
        Rigidbody* rb = c->attachedRigidbody();
        if (!rb || c->gameObject() == gameObject()) continue;
        // The push grows with the offset: at 2 units, with force 10 and scale 1.5, the impulse is
        // 30. An object exactly at the kit's position gets none.
        const Vec3 push = (c->gameObject()->transform()->position() - at) * (force * scale);
        if (isFinite(push)) rb->addForce(push, ForceMode::Impulse);
    }
}

}  // namespace td
