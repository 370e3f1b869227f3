#pragma once
// A body that springs off the ground: each landing stops it and throws it back up
// away from the point it touched.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Rigidbody;
struct Collision;

class Bouncy : public Component {
    TD_COMPONENT(Bouncy, Component)
public:
    Ref<Rigidbody> rigidbody;
    float force = 0;

    void awake() override;
    void start() override;
    void onCollisionEnter(const Collision& c) override;

    static void reflect(TypeBuilder<Bouncy>& t);

private:
    bool usable_ = true;
};

}  // namespace td
