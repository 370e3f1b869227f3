#include "game/frontend/LoadUIAsync.h"

#include "engine/base/Time.h"

namespace td {

TD_REGISTER_COMPONENT(LoadUIAsync)

void LoadUIAsync::load(const char* scene) {
    Time::setTimeScale(0.1f);
    World::get().loadScene(scene);
}

void LoadUIAsync::LoadMenu() { load("Menu"); }
void LoadUIAsync::LoadGameplay() { load("Gameplay"); }
void LoadUIAsync::LoadGameEditorMode() { load("Editor"); }

}  // namespace td
