#include "game/frontend/FrontendScenes.h"

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Tween.h"
#include "engine/ui/SceneFile.h"
#include "engine/ui/UiSprite.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/frontend/DailyRewardUI.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/frontend/LuckySpinUI.h"
#include "game/frontend/MenuShopUI.h"
#include "game/frontend/MenuUIController.h"
#include "game/frontend/OnlineBonus.h"
#include "game/frontend/PhysicVisualMenu.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/UiSounds.h"
#include "game/shared/Doll.h"

namespace td {

TD_REGISTER_COMPONENT(MenuLaunch)

void MenuLaunch::reflect(TypeBuilder<MenuLaunch>& t) { t.field("camera", &MenuLaunch::camera).required(); }

// The decorative launch over the first level's ground: the doll starts where a launch
// on foot starts.
void MenuLaunch::awake() {
    Camera* cam = camera.get();
    GameFlowData* flow = GameFlowData::instance();
    const CatalogueLevel* first = flow ? flow->findLevel(0) : nullptr;
    GameObject* levelTemplate = first ? first->getTemplate() : nullptr;
    Vec3 spawn(-44, 1.6f, 0);
    if (levelTemplate) {
        GameObject* level = instantiate(levelTemplate, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        level->name = "MenuLevel";
        if (auto* l = level->getComponent<Level>()) {
            spawn = l->noVehicleSpawn;
            // A backdrop, not a level in play: no prop slot markers hanging over the titles.
            l->hidePropPlacers();
        }
    }
    bool anyVehicle = false;
    if (flow)
        for (const CatalogueItem& v : flow->vehiclePoolPrefab) anyVehicle = anyVehicle || v.getTemplate();
    // On a vehicle the launch starts where a launch on a vehicle starts.
    if (anyVehicle && levelTemplate)
        if (auto* l = levelTemplate->getComponent<Level>()) spawn = l->vehicleSpawn;
    // The camera frames the ground where the launch starts (the level's own height, not a
    // fixed point that may lie inside the ground), with the sky above it behind the titles.
    if (cam) cam->transform()->setPosition({spawn.x + 8, spawn.y + PhysicVisualMenu::kFollowAbove, -10});
    GameObject* visual = createObject("PhysicVisualMenu");
    visual->transform()->setPosition(spawn - Vec3(-80, -15, 0));
    auto* pvm = visual->addComponent<PhysicVisualMenu>();
    if (cam) pvm->followCamera.reset(cam->gameObject());
    if (flow)
        for (const CatalogueItem& v : flow->vehiclePoolPrefab)
            if (GameObject* t = v.getTemplate()) pvm->spawnableVehiclePrefabs.emplace_back(t);
    GameObject* dollTemplate = flow ? flow->getPrefab(SHOP_TYPE::DOLL, 0) : nullptr;
    if (dollTemplate) {
        GameObject* doll = instantiate(dollTemplate, visual->transform());
        doll->name = "MenuDoll";
        pvm->doll.reset(doll->getComponent<Doll>());
    }
}

void defineFrontendSteps() {
    // What every front-end scene relies on, made once for the run.
    SceneFile::defineStep("PlayerData", [] { PlayerPersistentData::ensure(); });
    SceneFile::defineStep("Catalogue", [] {
        if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    });
    // The run's advert objects (the facade, the network wiring, the house adverts).
    SceneFile::defineStep("Adverts", ensureAdObjects);
    SceneFile::defineStep("Loader", [] { LoadUIAsync::ensure(); });
    SceneFile::defineStep("OnlineBonus", [] { OnlineBonusController::ensure(); });
    SceneFile::defineStep("UiSounds", [] { UiSounds::ensure(); });
    // The whole-run coin display shows in the scenes that name one of these and in no other:
    // "CoinDisplay" where the scene's own code shows it, "CoinDisplayShown" (the menu) at once.
    SceneFile::defineStep("CoinDisplay", [] { ShopCoinUI::useInScene(false); });
    SceneFile::defineStep("CoinDisplayShown", [] { ShopCoinUI::useInScene(true); });
}

bool buildStartup(Scene& scene) {
    defineFrontendSteps();
    return SceneFile::build("Startup", scene);
}

MenuUIController* buildMenu(Scene& scene, bool launch) {
    defineFrontendSteps();
    SceneBuildOptions options;
    options.presentation = launch;
    if (!SceneFile::build("Menu", scene, options)) return nullptr;
    return findObjectOfType<MenuUIController>(true);
}

void registerFrontendScenes() {
    defineFrontendSteps();
    SceneFile::registerScene("Startup");
    SceneFile::registerScene("Menu");
}

}  // namespace td
