#pragma once
// Turns a tap on the gameplay screen into the choice of a prop slot. It sits on an
// object that faces into the scene (the main camera); its forward direction is the
// direction of the tap's ray. Slots answer only while they are shown (prop placement).
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class PropPlacer;

class IngameRaycastProp : public Component {
    TD_COMPONENT(IngameRaycastProp, Component)
public:
    // The physics layers of the slots' colliders (and whatever else may lie over them).
    uint32_t propPlacerMask = 1u << 10;

    // A tap during prop placement that no widget took is a touch of the in-game screen.
    void update() override;
    // Casts from the last touch or click along the forward direction, 100 units, and
    // chooses the first slot hit; returns it (nullptr when no slot was hit).
    PropPlacer* InteractScreen();
    // The same from a given screen point (pixels, origin top-left).
    PropPlacer* InteractScreenAt(Vec2 screenPoint);

    static void reflect(TypeBuilder<IngameRaycastProp>& t) {
        t.field("propPlacerMask", &IngameRaycastProp::propPlacerMask);
    }
};

}  // namespace td
