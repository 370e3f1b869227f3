#pragma once
// A bed of spikes: a doll part that strikes it is hurt by how hard it struck (its relative
// speed times the part's damage factor, plus the doll's minimum), and a little more for every
// step it stays pressed on them.
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

struct Collision;

class Spikes : public Component {
    TD_COMPONENT(Spikes, Component)
public:
    float multiplier = 1.5f;  // damage per unit of impact speed
    int32_t stayDamage = 1;   // per step a part rests on the spikes

    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;

    static int32_t hitDamage(float relativeSpeed, float multiplier, int32_t dollMinDamage);
    static void reflect(TypeBuilder<Spikes>& t);

private:
    bool usable_ = true;
};

}  // namespace td
