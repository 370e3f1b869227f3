/*
 * Polls desktop keys in each update and forwards a press to the controller on the same object, or
 * to the global instance when there is none; the level key selects the next level and then
 * restarts the game.
 */
#include "game/core/DebugKeys.h"

#include <SDL_keycode.h>

#include "engine/platform/Input.h"
#include "game/core/GameController.h"
#include "game/progress/GameFlowData.h"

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
    // L: the next level of the list (level design and screenshots, without the menu).
    if (Input::getKeyDown(SDLK_l) && gc->State() != GAMESTATE::SIMULATING) {
        GameFlowData* flow = GameFlowData::instance();
        if (!flow || flow->levelList.empty()) return;
        size_t at = 0;
        // Stores the position after the match, so the search below starts at the next level; with
        // no match it starts at 0.
        for (size_t i = 0; i < flow->levelList.size(); ++i)
            if (gc->currentLevel && flow->levelList[i].levelID == gc->currentLevel->levelID) at = i + 1;
        for (size_t k = 0; k < flow->levelList.size(); ++k) {
            // Wraps round and skips levels without a template: with the last of 5 levels current,
            // at is 5 and the first try is 5 % 5 = 0.
            const CatalogueLevel& l = flow->levelList[(at + k) % flow->levelList.size()];
            if (GameObject* t = l.getTemplate()) {
                flow->levelPrefab.reset(t);
                break;
            }
        }
        gc->resetSimulate();
    }
}

}  // namespace td
