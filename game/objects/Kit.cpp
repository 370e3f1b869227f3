#include "game/objects/Kit.h"

#include "engine/physics/Joint.h"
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

void Kit::Attach(Doll* doll) {
    GameObject* part = doll ? doll->findPartObject(partToAttach) : nullptr;
    if (!part) return;
    transform()->setParent(part->transform(), false);
    transform()->setLocalRotation(Quat(1, 0, 0, 0));
    transform()->setLocalPosition(localAttachPosition);
}

void Kit::awake() { rigidbody.reset(getComponent<Rigidbody>()); }

void Kit::StartSimulate(Doll* doll) {
    transform()->setParent(nullptr, true);
    DollPart* part = doll ? doll->getPart(partToAttach) : nullptr;
    if (part && part->rigidbody) {
        joint.reset(gameObject()->addComponent<FixedJoint>());
        joint->connectedBody = part->rigidbody;
    }
    if (rigidbody) rigidbody->setKinematic(false);
}

void Kit::Detach() {
    if (joint) destroy(joint.get());
    joint.reset();
}

}  // namespace td
