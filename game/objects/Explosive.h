#pragma once
// The least of an explosive the firework rocket needs (its blast at the end of the
// thrust); the hazards bring the full one with its collision trigger.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Explosive : public Component {
    TD_COMPONENT(Explosive, Component)
public:
    float triggerForce = 0;
    float blowForce = 0;
    float blowRadius = 0;
    float shakeDuration = 0;

    void BlowUp();
    static void reflect(TypeBuilder<Explosive>& t);

private:
    bool blown_ = false;
};

}  // namespace td
