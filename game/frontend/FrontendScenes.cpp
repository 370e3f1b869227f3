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
#include "engine/ui/UiBuilder.h"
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

namespace {

// What every front-end scene relies on, made once for the run.
void runObjects() {
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    // The run's advert objects (the facade, the network wiring, the house adverts).
    ensureAdObjects();
    LoadUIAsync::ensure();
    OnlineBonusController::ensure();
    UiSounds::ensure();
}

Camera* sceneCamera(Vec3 at, float size) {
    GameObject* camObj = createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->setPosition(at);
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = size;
    cam->backgroundColor = Color(0.62f, 0.84f, 0.98f, 1);
    return cam;
}

// The decorative launch over the first level's ground: the doll starts where a launch
// on foot starts.
void addMenuLaunch(Camera* cam) {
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
    cam->transform()->setPosition({spawn.x + 8, spawn.y + PhysicVisualMenu::kFollowAbove, -10});
    GameObject* visual = createObject("PhysicVisualMenu");
    visual->transform()->setPosition(spawn - Vec3(-80, -15, 0));
    auto* pvm = visual->addComponent<PhysicVisualMenu>();
    pvm->followCamera.reset(cam->gameObject());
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

}  // namespace

void buildStartup(Scene&) {
    runObjects();
    sceneCamera({0, 0, -10}, 5);
    Canvas* canvas = ui::makeCanvas("UIs", 10);
    ui::loadScreen("UI/Splash", canvas->gameObject());
    createObject("GameLoaderStart")->addComponent<GameLoaderStart>();
}

MenuUIController* buildMenu(Scene&, bool launch) {
    runObjects();
    // The whole-run coin display shows over the menu (the splash goes without it).
    if (ShopCoinUI* coins = ShopCoinUI::ensure()) coins->SetCoin(true);
    Camera* cam = sceneCamera({-36, 2, -10}, 8);
    if (launch) addMenuLaunch(cam);

    // The menu on one canvas, its dialogs on a higher one.
    GameObject* menuCanvas = ui::makeCanvas("MenuUI", 10)->gameObject();
    GameObject* dialogCanvas = ui::makeCanvas("MenuDialogs", 20)->gameObject();
    GameObject* spinObj = ui::loadScreen("UI/LuckySpin", dialogCanvas);
    GameObject* shopObj = ui::loadScreen("UI/MenuShop", dialogCanvas);
    GameObject* bonusObj = ui::loadScreen("UI/OnlineBonus", dialogCanvas);
    GameObject* dailyObj = ui::loadScreen("UI/DailyReward", dialogCanvas);
    auto* spin = spinObj ? spinObj->getComponent<LuckySpinUI>() : nullptr;
    auto* shop = shopObj ? shopObj->getComponent<MenuShopUI>() : nullptr;
    auto* bonus = bonusObj ? bonusObj->getComponent<OnlineBonusUI>() : nullptr;
    auto* daily = dailyObj ? dailyObj->getComponent<DailyRewardUI>() : nullptr;

    // The main panel's buttons open the dialogs; their answers belong to the dialogs.
    UiActionTable answers;
    if (spin) spin->uiActions(answers);
    if (shop) shop->uiActions(answers);
    if (bonus) bonus->uiActions(answers);
    if (daily) daily->uiActions(answers);
    GameObject* menuObj = ui::loadScreen("UI/Menu", menuCanvas, &answers);
    if (!menuObj) return nullptr;
    auto* menu = menuObj->getComponent<MenuUIController>();
    GameObject* mainPanel = menuObj->find("MenuPanel");
    if (spin) spin->panelMenu.reset(mainPanel);
    if (shop) shop->menuPanel.reset(mainPanel);
    if (bonus) {
        bonus->panelMenu.reset(mainPanel);
        if (GameObject* t = menuObj->find("MenuPanel/Bonus/Time")) {
            bonus->lbTime.reset(findLabel(t));
            bonus->lbTimeTween.reset(t->getComponent<Tween>());
        }
    }
    // The menu music, looping while the sound switch is on.
    auto* music = menuObj->addComponent<AudioSource>();
    music->clip = "menu_music";
    music->loop = true;
    music->playOnAwake = false;
    if (menu) menu->bgMusic.reset(music);
    return menu;
}

void registerFrontendScenes() {
    World::registerScene("Startup", [](Scene& s) { buildStartup(s); });
    // The menu's screens and the pieces of its decorative launch load one a frame first, so
    // the loader's bar shows real progress.
    World::registerScene("Menu", [](Scene& s) { buildMenu(s); },
                         {"UI/Menu", "UI/LevelItem", "UI/AchievementRow", "UI/LuckySpin", "UI/MenuShop",
                          "UI/ShopItem", "UI/DailyReward", "UI/OnlineBonus", "Levels/Level0", "Dolls/Doll0"});
}

}  // namespace td
