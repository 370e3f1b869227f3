#pragma once
// A kit strapped to one doll part. The bomb, missile and pinwheel come with the kits
// issue; the plain kit straps on, joins the doll at the launch and does nothing when used.
#include <string>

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

    static void reflect(TypeBuilder<Kit>& t);
};

}  // namespace td
