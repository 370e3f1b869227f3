#include "game/objects/Kit.h"

#include "game/core/Doll.h"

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

void Kit::StartSimulate(Doll*) { transform()->setParent(nullptr, true); }

void Kit::Detach() {}

}  // namespace td
