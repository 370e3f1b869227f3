#include "game/objects/Prop.h"

#include <cmath>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/DollPart.h"
#include "game/core/ProgressLink.h"

namespace td {
TD_REGISTER_COMPONENT(Prop)

namespace hazard {

DollPart* dollPartOf(GameObject* obj) { return obj ? obj->getComponent<DollPart>() : nullptr; }

DollPart* dollPartOf(const Collider* c) {
    if (!c) return nullptr;
    if (DollPart* p = dollPartOf(c->gameObject())) return p;
    if (Rigidbody* rb = c->attachedRigidbody()) return dollPartOf(rb->gameObject());
    return nullptr;
}

std::string nameOf(const Component* c) { return c && c->gameObject() ? c->gameObject()->name : std::string("?"); }

bool checkPositive(const Component* owner, const char* field, float value, bool zeroOk) {
    if (std::isfinite(value) && (value > 0 || (zeroOk && value == 0))) return true;
    std::ostringstream s;
    s << nameOf(owner) << ": " << field << " " << value << " is not usable; it does nothing";
    log::error(s.str());
    return false;
}

bool checkPresent(const Component* owner, const char* field, bool present) {
    if (present) return true;
    log::error(nameOf(owner) + ": no " + field + "; it does nothing");
    return false;
}

bool soundOn() { return progress_link::soundOn(); }

}  // namespace hazard
}  // namespace td
