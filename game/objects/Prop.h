#pragma once
// A hazard the player places into a prop slot. Its behaviours (saws, fans,
// explosives) belong to the props issue; the launch needs only its catalogue id.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/progress/InstantiateObject.h"

namespace td {

class Prop : public InstantiateObject {
    TD_COMPONENT(Prop, InstantiateObject)
};

}  // namespace td
