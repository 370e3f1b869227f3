#pragma once
// Ground contact. Every body of the doll and of a vehicle carries a detector that
// notes touching ground (objects with a Ground component) and touching other
// detectors; detectors of one tree are linked parent -> child, and the hip asks the
// graph whether any reachable detector touches the ground.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class GroundDetector : public Component {
    TD_COMPONENT(GroundDetector, Component)
public:
    std::vector<Ref<GroundDetector>> listNext;
    bool touchGround = false;
    Ref<GroundDetector> colliding;

    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionExit(const Collision& c) override;

    void AddLink(GroundDetector* gd);
    // `listChekedGD` is the caller's emptied scratch list; it keeps the walk finite.
    bool CheckForGrounded(std::vector<GroundDetector*>& listChekedGD);

    // The contact bookkeeping, given the other object of a contact.
    virtual void groundContactEnter(GameObject* other);
    virtual void groundContactExit(GameObject* other);
};

}  // namespace td
