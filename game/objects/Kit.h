#pragma once
// A kit strapped to one doll part: the plain kit straps on, joins the doll at the
// launch and does nothing when used. The bomb, missile and pinwheel derive from it.
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"

namespace td {

class Doll;
class FixedJoint;
class Rigidbody;

class Kit : public InstantiateObject {
    TD_COMPONENT(Kit, InstantiateObject)
public:
    int32_t useCount = 0;
    std::string partToAttach = "Hip";
    Vec3 localAttachPosition{0, 0, 0};
    Ref<Rigidbody> rigidbody;
    Ref<FixedJoint> joint;

    void awake() override;

    void Attach(Doll* doll);
    void StartSimulate(Doll* doll);
    void Detach();
    // The uses left after this use.
    virtual int32_t useKit() { return 0; }
    // Raised on every use that did something, and on every blast (simulate's event list).
    Event<const std::string&> OnKitEvent;

    static void reflect(TypeBuilder<Kit>& t);

protected:
    std::string who() const;
    // Pushes every body with a collider within `radius` of the kit by `scale` x the
    // offset from the kit to the collider's object (farther is harder), once per collider.
    void blast(float force, float radius, float scale);
    bool attached_ = false;
};

}  // namespace td
