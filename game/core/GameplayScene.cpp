#include "game/core/GameplayScene.h"

#include "engine/physics/Physics.h"
#include "engine/ui/SceneFile.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/core/GameController.h"
#include "game/core/PreparedLevelSource.h"
#include "game/editor/SavedMapSource.h"
#include "game/shared/GameData.h"
#include "game/frontend/FrontendScenes.h"

namespace td {

// Runs on every scene build; it writes the same fixed settings each time, so repeating it changes
// nothing.
void setupGameLayers() {
    Physics::setLayerName(layers::Doll, "Doll");
    Physics::setLayerName(layers::Vehicle, "Vehicle");
    Physics::setLayerName(layers::PropSlot, "PropSlot");
    // A doll's own bodies never collide with each other; its hinges hold it together.
    Physics::setLayerCollision(layers::Doll, layers::Doll, false);
    // A vehicle's parts are held by joints and laid out overlapping; they never push
    // each other apart. Trim that flies off bounces on the level, not on the rider.
    Physics::setLayerName(layers::VehicleTrim, "VehicleTrim");
    Physics::setLayerCollision(layers::Vehicle, layers::Vehicle, false);
    // VehicleTrim is in its own list, so loose pieces don't hit one another either. Pairs not
    // named here, such as trim against Default, keep the setting they had.
    for (int other : {layers::Doll, layers::Vehicle, layers::VehicleTrim})
        Physics::setLayerCollision(layers::VehicleTrim, other, false);
}

void defineGameplaySteps() {
    // The run's objects, as every front-end scene has them.
    defineFrontendSteps();
    SceneFile::defineStep("GameLayers", setupGameLayers);
    // A scene's interstitial countdown with its own overlay.
    SceneFile::defineStep("AdvertCountdown", [] {
        if (!AdsController::instance) buildAdsCountdown();
    });
}

LevelSource* installLevelSource(GameController& gc) {
    GameObject* g = createObject("LevelSource");
    // The one place that asks what the menu or the editor asked for.
    if (GameData::gameMode == GameMode::EDITOR) {
        auto* map = g->addComponent<SavedMapSource>();
        map->map = gc.prefabMap;
        return map;
    }
    return g->addComponent<PreparedLevelSource>();
}

GameController* buildGameplay(Scene& scene, const GameplaySetup& setup) {
    defineGameplaySteps();
    // Every physics step of a launch gets a frame of its own, so a launch replays from its
    // inputs and their steps alone (World::frame).
    scene.steppedFrames = true;
    SceneBuildOptions options;
    options.presentation = setup.hud;
    if (!SceneFile::build("Gameplay", scene, options)) return nullptr;
    GameController* gc = GameController::instance;
    if (gc) installLevelSource(*gc);
    return gc;
}

void registerGameplayScene() {
    defineGameplaySteps();
    World::registerScene("Gameplay", [](Scene& scene) { buildGameplay(scene, GameplaySetup{}); });
}

}  // namespace td
