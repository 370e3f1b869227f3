#include "game/core/GameplayScene.h"

#include <cmath>
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/AdsController.h"
#include "game/core/DebugKeys.h"
#include "game/core/GameController.h"
#include "game/core/LaunchBookkeeping.h"
#include "game/core/RatePrompt.h"
#include "game/core/SceneNavigator.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/Ground.h"
#include "game/core/IngameCamera.h"
#include "game/core/IngameShopUI.h"
#include "game/core/IngameUIController.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/core/PowerBar.h"
#include "game/editor/PrefabMap.h"
#include "game/ads/VelmaroBridge.h"
#include "game/objects/ItemPictures.h"
#include "game/objects/Level.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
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

const Color kInk{0.11f, 0.15f, 0.19f, 1};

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

RandomHexagon* hexagonGroup(const std::string& name, int count, float radius, Color fill) {
    GameObject* g = createObject(name);
    auto* rh = g->addComponent<RandomHexagon>();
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

Button* button(GameObject* parent, const std::string& name, const std::string& sprite, std::string_view key,
               Vec2 pos, Vec2 size, float font = 40) {
    Button* b = ui::makeButton(parent, name, sprite, langText(key), pos, size, font);
    if (Label* l = findLabel(b->gameObject())) {
        l->outline = 3;
        l->outlineColor = kInk;
    }
    return b;
}

// The HUD: score, power bar and its buttons, pose and selection buttons, the
// count-down, the end panel, the pause panel and the rate dialog.
void buildHud(Scene& scene, GameController* gc) {
    Canvas* canvas = ui::makeCanvas("UIs", 10, &scene);
    GameObject* root = canvas->gameObject();
    gc->UIs.reset(root);

    GameObject* simulating = ui::makeWidget(root, "Simulating", {0, 0}, {1920, 1080})->gameObject();
    simulating->getComponent<Widget>()->stretchToParent();

    // Score, top left.
    Widget* scoreBox = ui::makeWidget(simulating, "ScoreBox", {30, -24}, {560, 130});
    ui::anchor(scoreBox, {0, 1});
    Label* scoreCaption = ui::makeLabel(scoreBox->gameObject(), "ScoreCaption", langText(langkey::score) + ":",
                                        {-120, 30}, {300, 60}, 44);
    scoreCaption->align = TextStyle::Left;
    scoreCaption->outline = 3;
    scoreCaption->outlineColor = kInk;
    Label* lbScore = ui::makeLabel(scoreBox->gameObject(), "lbScore", "0", {150, 30}, {300, 60}, 52);
    lbScore->align = TextStyle::Left;
    lbScore->outline = 4;
    lbScore->outlineColor = kInk;
    Label* bestCaption = ui::makeLabel(scoreBox->gameObject(), "BestCaption", langText(langkey::best) + ":",
                                       {-120, -30}, {300, 50}, 34);
    bestCaption->align = TextStyle::Left;
    bestCaption->outline = 3;
    bestCaption->outlineColor = kInk;
    Label* lbBest = ui::makeLabel(scoreBox->gameObject(), "lbBest", "0", {150, -30}, {300, 50}, 36);
    lbBest->align = TextStyle::Left;
    lbBest->outline = 3;
    lbBest->outlineColor = kInk;

    // Power bar on the right, with the launch, reset and ready buttons under it.
    Widget* barBox = ui::makeWidget(simulating, "PowerBar", {-330, 60}, {70, 380});
    ui::anchor(barBox, {1, 0});
    auto* bar = barBox->gameObject()->addComponent<PowerBar>();
    ui::makeSprite(barBox->gameObject(), "Frame", "bar_frame", {0, 0}, {70, 380});
    // A faint scale from weak (green) to strong (red) behind the sweeping fill.
    ui::makeSprite(barBox->gameObject(), "Track", "power_track", {0, 0}, {50, 360}, Color(1, 1, 1, 0.45f));
    UiSprite* fill = ui::makeSprite(barBox->gameObject(), "Fill", "bar", {0, 0}, {50, 360}, Color(1, 0.55f, 0.15f, 1));
    fill->fillMethod = FillMethod::Vertical;
    fill->fillAmount = 0;
    bar->imageSprite.reset(fill);

    Widget* buttonsRight = ui::makeWidget(simulating, "BarButtons", {-40, 60}, {280, 240});
    ui::anchor(buttonsRight, {1, 0});
    Button* skeddle = button(buttonsRight->gameObject(), "Skeddle", "btn_round_xanh", langkey::skeddle, {0, 0},
                             {220, 220}, 44);
    auto* hold = skeddle->gameObject()->addComponent<SkeddleButton>();
    hold->bar.reset(bar);
    Button* reset = button(buttonsRight->gameObject(), "Reset", "btn_do", langkey::reset, {0, 0}, {300, 112});
    Button* ready = button(buttonsRight->gameObject(), "Ready", "btn_xanh", langkey::ready, {0, 0}, {300, 112});
    bar->skeddle.reset(skeddle->gameObject());
    bar->reset.reset(reset->gameObject());
    bar->ready.reset(ready->gameObject());
    reset->onClick.subscribe(bar, [bar] { bar->resetSkeddle(); });
    ready->onClick.subscribe(bar, [bar] { bar->readySkeddle(); });

    // Before the launch: poses, the selection lists, props.
    Widget* grid = ui::makeWidget(simulating, "ButtonGrid", {40, 40}, {1400, 120});
    ui::anchor(grid, {0, 0});
    GameObject* g = grid->gameObject();
    Button* prevPose = ui::makeButton(g, "PrevPose", "btn_xanh_duong", "<", {-640, 0}, {110, 112}, 48);
    Button* nextPose = button(g, "NextPose", "btn_xanh_duong", langkey::nextpose, {-420, 0}, {310, 112});
    Button* dolls = button(g, "Dolls", "btn_honfg", langkey::doll, {-160, 0}, {190, 112});
    Button* vehicles = button(g, "Vehicles", "btn_honfg", langkey::vehicle, {50, 0}, {210, 112});
    Button* kits = button(g, "Kits", "btn_honfg", langkey::kit, {280, 0}, {230, 112});
    Button* props = button(g, "Props", "btn_vang", langkey::prop, {500, 0}, {190, 112});
    prevPose->onClick.subscribe(gc, [gc] { gc->prevPose(); });
    nextPose->onClick.subscribe(gc, [gc] { gc->nextPose(); });
    dolls->onClick.subscribe(gc, [gc] { gc->selectDolls(); });
    vehicles->onClick.subscribe(gc, [gc] { gc->selectVehicles(); });
    kits->onClick.subscribe(gc, [gc] { gc->selectKits(); });
    props->onClick.subscribe(gc, [gc] { gc->selectProps(); });
    gc->propsButton.reset(props->gameObject());

    // The selection list, shown over everything by the buttons above.
    if (IngameShopUI* shop = gc->ingameShopUI.get()) {
        GameObject* list = ui::makeWidget(root, "SelectionList", {0, 0}, {1400, 620})->gameObject();
        ui::makeSprite(list, "Back", "panel", {0, 0}, {1400, 620});
        GameObject* rows = ui::makeWidget(list, "Rows", {0, 30}, {1300, 500})->gameObject();
        Button* close = ui::makeButton(list, "Close", "btn_round_xanh_duong", "", {650, 270}, {110, 118});
        ui::makeSprite(close->gameObject(), "Icon", "close", {0, 4}, {56, 56});
        close->onClick.subscribe(shop, [shop] { shop->hideList(); });
        list->setActive(false);
        shop->panel.reset(list);
        shop->content.reset(rows);
    }

    Widget* propGroup = ui::makeWidget(simulating, "GroupBottomPropPlacing", {40, 40}, {500, 120});
    ui::anchor(propGroup, {0, 0});
    Button* clear = button(propGroup->gameObject(), "ClearProp", "btn_do", langkey::clearprop, {0, 0}, {340, 112});
    clear->onClick.subscribe(gc, [gc] { gc->ClearProps(); });

    // During the launch: eject, use kit.
    Widget* simGroup = ui::makeWidget(simulating, "GroupBottomSimulating", {40, 40}, {700, 120});
    ui::anchor(simGroup, {0, 0});
    Button* eject = button(simGroup->gameObject(), "Eject", "btn_vang", langkey::eject, {-170, 0}, {300, 112});
    Button* useKit = button(simGroup->gameObject(), "UseKit", "btn_do", langkey::usekit, {170, 0}, {300, 112});
    eject->onClick.subscribe(gc, [gc] { gc->Eject(); });
    useKit->onClick.subscribe(gc, [gc] { gc->UseKit(); });
    gc->ejectButton.reset(eject->gameObject());
    gc->useKitButton.reset(useKit->gameObject());

    // Pause button, top right.
    Button* pauseBtn = ui::makeButton(simulating, "PauseButton", "btn_round_xanh_duong", "", {-90, -90}, {120, 128});
    ui::anchor(pauseBtn->gameObject()->getComponent<Widget>(), {1, 1});
    ui::makeSprite(pauseBtn->gameObject(), "Icon", "pause", {0, 4}, {64, 64});
    pauseBtn->onClick.subscribe(gc, [gc] { gc->pauseGame(); });

    // The count-down, in the middle; each number pops in.
    Label* count = ui::makeLabel(root, "lbCount", "", {0, 120}, {400, 300}, 220, Color(1, 0.85f, 0.2f, 1));
    count->outline = 8;
    count->outlineColor = kInk;
    auto* pop = count->gameObject()->addComponent<TweenScale>();
    pop->from = {1.8f, 1.8f, 1};
    pop->to = {1, 1, 1};
    pop->duration = 0.35f;
    pop->curve = TweenCurve::BackOut;
    pop->setEnabled(false);
    count->gameObject()->setActive(false);
    gc->lbCount.reset(count->gameObject());

    // The end of a launch: the total and play again.
    GameObject* endgame = ui::makeWidget(root, "Endgame", {0, 0}, {900, 560})->gameObject();
    ui::makeSprite(endgame, "Back", "panel", {0, 0}, {900, 560});
    Label* done = ui::makeLabel(endgame, "Title", langText(langkey::skeddlecomplete), {0, 180}, {800, 90}, 64);
    done->outline = 4;
    done->outlineColor = kInk;
    Label* total = ui::makeLabel(endgame, "Total", "0", {0, 40}, {800, 140}, 110, Color(1, 0.85f, 0.2f, 1));
    total->outline = 6;
    total->outlineColor = kInk;
    Button* again = button(endgame, "Again", "btn_xanh", langkey::again, {0, -170}, {360, 120});
    again->onClick.subscribe(gc, [gc] { gc->ClickResetSimulate(); });
    endgame->setActive(false);

    // Pause panel.
    GameObject* pausePanel = ui::makeWidget(root, "Pause", {0, 0}, {800, 520})->gameObject();
    ui::makeSprite(pausePanel, "Back", "panel", {0, 0}, {800, 520});
    Label* pauseTitle = ui::makeLabel(pausePanel, "Title", langText(langkey::pause), {0, 170}, {700, 90}, 64);
    pauseTitle->outline = 4;
    pauseTitle->outlineColor = kInk;
    Button* resume = button(pausePanel, "Resume", "btn_xanh", langkey::resume, {0, 20}, {380, 120});
    Button* toMenu = button(pausePanel, "ToMenu", "btn_xanh_duong", langkey::tomenu, {0, -140}, {380, 120});
    resume->onClick.subscribe(gc, [gc] { gc->resumeGame(); });
    if (auto* nav = gc->getComponent<SceneNavigator>()) toMenu->onClick.subscribe(nav, [nav] { nav->toMenu(); });
    pausePanel->setActive(false);

    // Rate dialog.
    Dialog* rate = ui::makeDialog(root, "RateDialog", {1000, 600}, "");
    Label* rateText = ui::makeLabel(rate->gameObject(), "RateText", "", {0, 90}, {880, 200}, 56, kInk);
    rateText->wrap = true;
    Button* now = button(rate->gameObject(), "RateNow", "btn_xanh", "", {-300, -170}, {280, 112}, 36);
    Button* later = button(rate->gameObject(), "RateLater", "btn_xanh_duong", "", {0, -170}, {280, 112}, 36);
    Button* never = button(rate->gameObject(), "NeverRate", "btn_xam", "", {300, -170}, {280, 112}, 36);
    if (Label* l = findLabel(now->gameObject())) l->text = "Rate";
    if (Label* l = findLabel(later->gameObject())) l->text = "Later";
    if (Label* l = findLabel(never->gameObject())) l->text = "Never";
    if (auto* prompt = gc->getComponent<RatePrompt>()) {
        now->onClick.subscribe(prompt, [prompt] { prompt->RateNow(); });
        later->onClick.subscribe(prompt, [prompt] { prompt->RateLater(); });
        never->onClick.subscribe(prompt, [prompt] { prompt->NeverRate(); });
        prompt->rateDialog.reset(rate->gameObject());
        prompt->rateText.reset(rateText->gameObject());
    }

    auto* hud = root->addComponent<IngameUIController>();
    hud->pBar.reset(bar);
    hud->simulating.reset(simulating);
    hud->pause.reset(pausePanel);
    hud->endgame.reset(endgame);
    hud->groupBottomPropPlacing.reset(propGroup->gameObject());
    hud->groupBottomSimulating.reset(simGroup->gameObject());
    hud->buttonGrid.reset(grid->gameObject());
    hud->lbScore.reset(lbScore);
    hud->lbBest.reset(lbBest);
    hud->lbEndTotal.reset(total);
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
    singleton<AdsController>("AdsController", AdsController::instance);
    singleton<ApplovinBridge>("ApplovinBridge", ApplovinBridge::instance);
    singleton<VelmaroBridge>("VelmaroBridge", VelmaroBridge::instance);
    singleton<LoadUIAsync>("LoadUIAsync", LoadUIAsync::instance);
    if (setup.hud) registerVehicleAndKitPictures();

    GameObject* camObj = createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->setPosition({-40, 2, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 8;
    cam->backgroundColor = Color(0.62f, 0.84f, 0.98f, 1);
    auto* icam = camObj->addComponent<IngameCamera>();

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

    RandomHexagon* h1 = hexagonGroup("HexaLevel1", 3, 1.1f, Color(0.98f, 0.62f, 0.2f, 1));
    RandomHexagon* h2 = hexagonGroup("HexaLevel2", 3, 0.8f, Color(0.36f, 0.78f, 0.45f, 1));
    RandomHexagon* h3 = hexagonGroup("HexaLevel3", 2, 1.5f, Color(0.85f, 0.36f, 0.56f, 1));

    GameObject* gcObj = createObject("GameController");
    auto* shop = gcObj->addComponent<IngameShopUI>();
    auto* map = createObject("PrefabMap")->addComponent<PrefabMap>();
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
    gc->ingameShopUI.reset(shop);
    icam->gc.reset(gc);
    if (setup.hud) buildHud(scene, gc);
    return gc;
}

void registerGameplayScene() {
    World::registerScene("Gameplay", [](Scene& scene) { buildGameplay(scene, GameplaySetup{}); });
}

}  // namespace td
