#include "game/core/DebugKeys.h"

#include <SDL_keycode.h>

#include "engine/platform/Input.h"
#include "game/core/GameController.h"

namespace td {

TD_REGISTER_COMPONENT(DebugKeys)

void DebugKeys::update() {
    GameController* gc = getComponent<GameController>();
    if (!gc) gc = GameController::instance;
    if (!gc) return;
    if (Input::getKeyDown(SDLK_s)) gc->showUIs(false);
    if (Input::getKeyDown(SDLK_d)) gc->resetSimulate();
    if (Input::getKeyDown(SDLK_e)) gc->Eject();
    if (Input::getKeyDown(SDLK_r)) gc->UseKit();
}

}  // namespace td
