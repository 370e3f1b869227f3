#include "game/core/SceneNavigator.h"

#include "game/ads/AdsController.h"
#include "game/ads/VelmaroBridge.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/frontend/LoadUIAsync.h"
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
    if (GameData::gameMode == GameMode::NORMAL) {
        if (LoadUIAsync::instance) LoadUIAsync::instance->LoadMenu();
    } else {
        GameDataEditorMode::isBackToLevelCurrent = true;
        if (LoadUIAsync::instance) LoadUIAsync::instance->LoadGameEditorMode();
        // Back to the map list from a played map: an interstitial when the gap allows
        // (none when the owed one just showed).
        if (ApplovinBridge::instance) ApplovinBridge::instance->ShowInterAdsApplovin(nullptr);
    }
}

void SceneNavigator::toEditor() {
    if (AdsController::instance) AdsController::instance->ResetCountTime();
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
