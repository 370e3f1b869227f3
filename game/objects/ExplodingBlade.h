#pragma once
// A spinning blade shot by the blade turret: flies like an arrow, blows up at once on
// level geometry, and stuck into a body blows up a second later, slowing time then
// (when the player allows slow motion). Stuck, it is an ordinary explosive.
#include "engine/physics/Physics.h"
#include "game/objects/Explosive.h"

namespace td {

class Collider;
class FixedJoint;

class ExplodingBlade : public Explosive {
    TD_COMPONENT(ExplodingBlade, Explosive)
public:
    bool canAttach = true;
    bool flying = false;
    float speed = 0;
    Ref<Collider> collider;
    Vec3 shootVector{1, 0, 0};
    RaycastHit hitR;
    Ref<FixedJoint> joint;

    static constexpr float kStickImpulse = 200;
    static constexpr float kFuse = 1;

    void awake() override;
    void update() override;
    void onTriggerEnter(Collider* other) override;

    void shoot();
    void attach(Collider* c);
    void SlowEffect();

    static void reflect(TypeBuilder<ExplodingBlade>& t);

protected:
    void collisionEntered(const Collision& c) override;

private:
    Vec3 shotFrom_{0, 0, 0};
};

}  // namespace td
