#include "game/core/GameplayScene.h"

#include "engine/assets/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/ui/SceneFile.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/core/GameController.h"
#include "game/editor/PrefabMap.h"
#include "game/objects/Level.h"
#include "game/shared/GameData.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"

namespace td {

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
    for (int other : {layers::Doll, layers::Vehicle, layers::VehicleTrim})
        Physics::setLayerCollision(layers::VehicleTrim, other, false);
}

void defineGameplaySteps() {
    SceneFile::defineStep("GameLayers", setupGameLayers);
    SceneFile::defineStep("PlayerData", [] { PlayerPersistentData::ensure(); });
    SceneFile::defineStep("Catalogue", [] {
        if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    });
    // The run's advert objects, and a scene's interstitial countdown with its own overlay.
    SceneFile::defineStep("Adverts", ensureAdObjects);
    SceneFile::defineStep("AdvertCountdown", [] {
        if (!AdsController::instance) buildAdsCountdown();
    });
    SceneFile::defineStep("Loader", [] { LoadUIAsync::ensure(); });
    SceneFile::defineStep("CoinDisplay", [] { ShopCoinUI::ensure(); });
}

GameController* buildGameplay(Scene& scene, const GameplaySetup& setup) {
    defineGameplaySteps();
    SceneBuildOptions options;
    options.presentation = setup.hud;
    if (!SceneFile::build("Gameplay", scene, options)) return nullptr;
    GameController* gc = GameController::instance;
    // A saved map is played in the level that stands ready for maps; the map's own objects
    // are built into the scene by the map builder at every spawn.
    if (gc && gc->prefabMap && GameData::gameMode == GameMode::EDITOR) {
        if (GameObject* t = Resources::load("Levels/MapLevel")) {
            GameObject* level = instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
            gc->prefabMap->level.reset(level->getComponent<Level>());
        }
    }
    return gc;
}

void registerGameplayScene() {
    defineGameplaySteps();
    World::registerScene("Gameplay", [](Scene& scene) { buildGameplay(scene, GameplaySetup{}); });
}

}  // namespace td
