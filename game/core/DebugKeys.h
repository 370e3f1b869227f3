#pragma once
// Keys for trying the launch on the desktop, read every frame by the controller's
// object: S hides the HUD, D resets the game, E ejects, R uses the kit, L (before a
// launch) plays the next level of the list. All are tested each frame, in this order. Off (disabled) for the simulate command.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class DebugKeys : public Component {
    TD_COMPONENT(DebugKeys, Component)
public:
    void update() override;
};

}  // namespace td
