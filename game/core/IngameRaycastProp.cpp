/*
 * Sends taps made during prop placement, where no widget lies under them, through a pick from the
 * main camera and has the slot that is hit choose itself.
 */
#include "game/core/IngameRaycastProp.h"

#include "engine/platform/Gestures.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiHit.h"
#include "engine/ui/WorldPick.h"
#include "game/core/GameController.h"
#include "game/objects/Level.h"

namespace td {

TD_REGISTER_COMPONENT(IngameRaycastProp)

void IngameRaycastProp::update() {
    GameController* gc = GameController::instance;
    // The state is checked only here; InteractScreenAt casts in whatever state the game is.
    if (!gc || gc->State() != GAMESTATE::PREGAME_PROPS) return;
    for (const GestureEvent& e : Gestures::events())
        if (e.type == GestureType::Tap && !UiHit::overUi(e.position)) InteractScreenAt(e.position);
}

PropPlacer* IngameRaycastProp::InteractScreen() { return InteractScreenAt(Gestures::pointer().position); }

PropPlacer* IngameRaycastProp::InteractScreenAt(Vec2 screenPoint) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    // The ray's direction comes from this object's rotation, not from the camera passed to the
    // pick.
    const Vec3 forward = transform()->rotation() * Vec3(0, 0, 1);
    PropPlacer* p = pickComponent<PropPlacer>(*cam, screenPoint, forward, propPlacerMask, QueryTriggerInteraction::Collide);
    if (p) p->Choose();
    return p;
}

}  // namespace td
