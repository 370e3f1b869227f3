#pragma once
// Marks level geometry as ground, and raises dust where something hits it hard.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Ground : public Component {
    TD_COMPONENT(Ground, Component)
public:
    float minForceToParticle = 65;

    // Dust thresholds: on entry the summed speed (truncated) must reach the minimum,
    // while a contact lasts it must reach 1.25 times the minimum.
    bool dustOnEnter(float summedSpeed) const;
    bool dustOnStay(float summedSpeed) const;

    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;

    static void reflect(TypeBuilder<Ground>& t) { t.field("minForceToParticle", &Ground::minForceToParticle); }
};

}  // namespace td
