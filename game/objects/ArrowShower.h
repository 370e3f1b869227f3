#pragma once
// A row of hidden bows: when a doll part comes into range it fires pairs of arrows
// from random points along its width, straight along its up direction.
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Collider;

class ArrowShower : public Component {
    TD_COMPONENT(ArrowShower, Component)
public:
    Ref<GameObject> arrowPrefab;
    bool canAttack = true;
    int32_t arrowCount = 0;  // pairs
    float delayShoot = 0;
    float shootRange = 0;

    void start() override;
    void onTriggerEnter(Collider* other) override;
    void allowShoot() { canAttack = true; }

    static void reflect(TypeBuilder<ArrowShower>& t);

private:
    Routine shower(float delay);
    void fireOne();
    bool usable_ = false;
};

}  // namespace td
