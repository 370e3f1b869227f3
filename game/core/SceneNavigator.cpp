#include "game/core/SceneNavigator.h"

#include "game/ads/AdsController.h"
#include "game/ads/VelmaroBridge.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/objects/LevelSource.h"
#include "game/shared/GameData.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(SceneNavigator)

namespace {
// Leaving the launch or its results is when an owed interstitial shows.
void showDueAdvert() {
    if (AdsController::instance) AdsController::instance->ShowDue();
}
}  // namespace

void SceneNavigator::toLevels() {
    if (AdsController::instance) AdsController::instance->ResetCountTime();
    showDueAdvert();
    if (GameTimeManager::instance) GameTimeManager::instance->normalTime();
    progress_link::setLoadLevelsList(true);
    // The level list for a prepared level, the map gallery for a saved map.
    if (LevelSource* source = sceneLink<LevelSource>(*this)) source->leaveToList();
}

void SceneNavigator::toEditor() {
    if (AdsController::instance) AdsController::instance->ResetCountTime();
    // From a played map the results' editor button goes back to that map, as the pause's
    // way out does: the player came to try what they built.
    if (GameData::gameMode == GameMode::EDITOR) GameDataEditorMode::isBackToLevelCurrent = true;
    showDueAdvert();
    if (LoadUIAsync::instance) LoadUIAsync::instance->LoadGameEditorMode();
    if (VelmaroBridge::instance) VelmaroBridge::instance->LogEvent("Play_editor_mode");
}

void SceneNavigator::toMenu() {
    showDueAdvert();
    if (GameTimeManager::instance) GameTimeManager::instance->normalTime();
    progress_link::setLoadLevelsList(false);
    if (LoadUIAsync::instance) LoadUIAsync::instance->LoadMenu();
}

}  // namespace td
