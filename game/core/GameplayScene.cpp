#include "game/core/GameplayScene.h"

#include <cmath>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Widget.h"
#include "engine/base/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/core/DebugKeys.h"
#include "game/core/FlightFeel.h"
#include "game/core/GameController.h"
#include "game/core/LaunchBookkeeping.h"
#include "game/core/RatePrompt.h"
#include "game/core/SceneNavigator.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Ground.h"
#include "game/core/IngameCamera.h"
#include "game/core/IngameRaycastProp.h"
#include "game/core/IngameShopUI.h"
#include "game/core/IngameUIController.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/core/PlayMusic.h"
#include "game/core/PowerBar.h"
#include "game/core/ScorePopups.h"
#include "game/editor/PrefabMap.h"
#include "game/shared/GameData.h"
#include "game/ads/VelmaroBridge.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/ShopType.h"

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

namespace {

// A regular hexagon of circumradius r: the outlined "hexagon" sprite (one unit across
// its corners), tinted, a little larger than the collider so the outline sits outside it.
void hexagonLook(GameObject* g, float r, Color fill) {
    GameObject* look = createObject("Look");
    look->transform()->setParent(g->transform(), false);
    const float across = 2 * (r + 0.06f);
    look->transform()->setLocalScale({across, across, 1});
    auto* sr = look->addComponent<SpriteRenderer>();
    sr->sprite = "hexagon";
    sr->color = fill;
    sr->sortingOrder = 2;
}

RandomHexagon* hexagonGroup(const std::string& name, int look, int count, float radius, Color fill) {
    GameObject* g = createObject(name);
    auto* rh = g->addComponent<RandomHexagon>();
    rh->lookIndex = look;
    for (int i = 0; i < count; ++i) {
        GameObject* h = createObject(name + "_" + std::to_string(i));
        h->transform()->setParent(g->transform(), false);
        auto* pc = h->addComponent<PolygonCollider>();
        pc->points.clear();
        for (int k = 0; k < 6; ++k) {
            const float a = kDeg2Rad * (60.0f * k + 30.0f);
            pc->points.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        h->addComponent<Ground>();
        hexagonLook(h, radius, fill);
    }
    return rh;
}

// The HUD, the selection list and the rate dialog are screen prefabs (content/prefabs/UI);
// the controller learns the few objects it shows and hides by their paths there.
void buildHud(Scene& scene, GameController* gc) {
    Canvas* canvas = ui::makeCanvas("UIs", 10, &scene);
    GameObject* root = canvas->gameObject();
    gc->UIs.reset(root);
    // Score pop-ups sit under the HUD (its pause panel dims them) and the launch's music.
    GameObject* pops = createObject("ScorePopups");
    pops->transform()->setParent(root->transform(), false);
    pops->addComponent<Widget>()->stretchToParent();
    pops->addComponent<ScorePopups>()->gc.reset(gc);
    createObject("PlayMusic")->addComponent<PlayMusic>()->gc.reset(gc);
    if (GameObject* hud = ui::loadScreen("UI/Hud", root)) {
        gc->propsButton.reset(hud->find("Simulating/ButtonGrid/Selection/Props"));
        gc->ejectButton.reset(hud->find("Simulating/GroupBottomSimulating/Eject"));
        gc->useKitButton.reset(hud->find("Simulating/GroupBottomSimulating/UseKit"));
        gc->lbCount.reset(hud->find("lbCount"));
    }
    if (GameObject* list = ui::loadScreen("UI/SelectionList", root))
        gc->ingameShopUI.reset(list->getComponent<IngameShopUI>());
    if (auto* prompt = gc->getComponent<RatePrompt>()) {
        UiActionTable answers;
        prompt->uiActions(answers);
        if (GameObject* rate = ui::loadScreen("UI/RateDialog", root, &answers)) {
            prompt->rateDialog.reset(rate);
            prompt->rateText.reset(rate->find("RateText"));
        }
    }
}

template <class T>
T* singleton(const char* name, T* existing) {
    if (existing) return existing;
    return createObject(name)->addComponent<T>();
}

}  // namespace

GameController* buildGameplay(Scene& scene, const GameplaySetup& setup) {
    setupGameLayers();
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    // The run's advert objects, and this scene's interstitial countdown with its own overlay.
    ensureAdObjects();
    if (!AdsController::instance) buildAdsCountdown();
    singleton<LoadUIAsync>("LoadUIAsync", LoadUIAsync::instance);
    if (setup.hud) ShopCoinUI::ensure();

    GameObject* camObj = createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->setPosition({-40, 2, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 8;
    cam->backgroundColor = Color(0.62f, 0.84f, 0.98f, 1);
    auto* icam = camObj->addComponent<IngameCamera>();
    camObj->addComponent<IngameRaycastProp>()->propPlacerMask = 1u << layers::PropSlot;

    createObject("GameTimeManager")->addComponent<GameTimeManager>();
    auto* particles = createObject("GameParticlesManager")->addComponent<GameParticlesManager>();
    particles->bloodParticlePrefab.reset(Resources::load("Effects/Blood"));
    particles->dustParticlePrefab.reset(Resources::load("Effects/Dust"));
    particles->gearParticlePrefab.reset(Resources::load("Effects/Gears"));
    particles->meteorParticle.reset(Resources::load("Effects/MeteorDust"));
    particles->explodeParticle.reset(Resources::load("Effects/Explosion"));
    particles->exploSmallParticle.reset(Resources::load("Effects/SmallExplosion"));

    GameObject* explode = createObject("ExplodeAudio");
    auto* explodeSource = explode->addComponent<AudioSource>();
    explodeSource->playOnAwake = false;
    explodeSource->clip = "explosion";

    RandomHexagon* h1 = hexagonGroup("HexaLevel1", 0, 3, 1.1f, Color(0.98f, 0.62f, 0.2f, 1));
    RandomHexagon* h2 = hexagonGroup("HexaLevel2", 1, 3, 0.8f, Color(0.36f, 0.78f, 0.45f, 1));
    RandomHexagon* h3 = hexagonGroup("HexaLevel3", 2, 2, 1.5f, Color(0.85f, 0.36f, 0.56f, 1));

    GameObject* gcObj = createObject("GameController");
    auto* map = createObject("PrefabMap")->addComponent<PrefabMap>();
    // A saved map is played in the level that stands ready for maps; the map's own objects
    // are built into the scene by the map builder at every spawn.
    if (GameData::gameMode == GameMode::EDITOR) {
        if (GameObject* t = Resources::load("Levels/MapLevel")) {
            GameObject* level = instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
            map->level.reset(level->getComponent<Level>());
        }
    }
    auto* gc = gcObj->addComponent<GameController>();
    gcObj->addComponent<RatePrompt>();
    gcObj->addComponent<SceneNavigator>();
    gcObj->addComponent<LaunchBookkeeping>();
    gcObj->addComponent<DebugKeys>();
    gc->iCamera.reset(icam);
    gc->prefabMap.reset(map);
    gc->gameParticles.reset(particles);
    gc->hexaLevel1.reset(h1);
    gc->hexaLevel2.reset(h2);
    gc->hexaLevel3.reset(h3);
    gc->explodeAudio.reset(explodeSource);
    camObj->addComponent<FlightFeel>()->camera.reset(icam);
    if (setup.hud) buildHud(scene, gc);
    return gc;
}

void registerGameplayScene() {
    World::registerScene("Gameplay", [](Scene& scene) { buildGameplay(scene, GameplaySetup{}); });
}

}  // namespace td
