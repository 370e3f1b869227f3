/*
 * Turns taps into prop slot choices: during prop placement each tap that misses the UI becomes a
 * world point through the main camera, and the first PropPlacer found there is chosen. update()
 * and InteractScreen() both end in InteractScreenAt(), which picks a point query or a ray cast by
 * the object's own rotation. Colliders on the same layers without a PropPlacer are passed over, so
 * they do not block a slot.
 */
#include "game/core/IngameRaycastProp.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/platform/Gestures.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiHit.h"
#include "game/core/GameController.h"
#include "game/objects/Level.h"

namespace td {

TD_REGISTER_COMPONENT(IngameRaycastProp)

void IngameRaycastProp::update() {
    GameController* gc = GameController::instance;
    if (!gc || gc->State() != GAMESTATE::PREGAME_PROPS) return;
    for (const GestureEvent& e : Gestures::events())
        if (e.type == GestureType::Tap && !UiHit::overUi(e.position)) InteractScreenAt(e.position);
}

PropPlacer* IngameRaycastProp::InteractScreen() { return InteractScreenAt(Gestures::pointer().position); }

PropPlacer* IngameRaycastProp::InteractScreenAt(Vec2 screenPoint) {
    Camera* cam = Camera::main();
    if (!cam || !isFinite(screenPoint)) return nullptr;
    const Vec2 origin = cam->screenToWorld(screenPoint);
    // Unrotated, forward is (0, 0, 1) and its in-plane part has length 0; turned 90 degrees about
    // y it lies along x with length 1.
    const Vec3 forward = transform()->rotation() * Vec3(0, 0, 1);
    const Vec2 across(forward.x, forward.y);
    constexpr float kLength = 100;
    auto chooseOn = [](Collider* c) -> PropPlacer* {
        if (!c) return nullptr;
        auto* p = c->gameObject()->getComponent<PropPlacer>();
        if (p) p->Choose();
        return p;
    };
    // Looking straight into the plane, the ray crosses whatever lies under the point;
    // a tilted object casts across the plane instead.
    if (glm::length(across) < 1e-3f) {
        for (Collider* c : Physics::pointQuery(origin, propPlacerMask, QueryTriggerInteraction::Collide))
            if (PropPlacer* p = chooseOn(c)) return p;
        return nullptr;
    }
    // The length test above keeps a zero vector out of normalize(), which would yield NaN.
    for (const RaycastHit& h : Physics::rayCastAll(origin, glm::normalize(across), kLength, propPlacerMask,
                                                   QueryTriggerInteraction::Collide))
        if (PropPlacer* p = chooseOn(h.collider)) return p;
    return nullptr;
}

}  // namespace td
