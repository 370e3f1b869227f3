#include "game/core/GameController.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Dialog.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/core/IngameCamera.h"
#include "game/core/IngameShopUI.h"
#include "game/progress/ShopCoinUI.h"
#include "game/core/LaunchBookkeeping.h"
#include "game/core/LaunchRecorder.h"
#include "game/core/RatePrompt.h"
#include "game/core/SceneNavigator.h"
#include "game/core/UiLink.h"
#include "game/editor/PrefabMap.h"
#include "game/editor/SavedMapSource.h"
#include "game/objects/Arrow.h"
#include "game/objects/ExplodingBlade.h"
#include "game/objects/Kit.h"
#include "game/objects/Level.h"
#include "game/objects/LevelSource.h"
#include "game/objects/Prop.h"
#include "game/progress/PanelMission.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/shared/Doll.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/GroundDetector.h"
#include "game/shared/ProgressLink.h"
#include "game/shared/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(GameController)

namespace {
// The controller's own sounds (the launch's whoosh, the count-down beeps) play on a
// source of its object, made when first needed; the sound switch silences them.
void playSound(GameController& gc, const char* clip, float volume) {
    if (!progress_link::soundOn()) return;
    auto* source = gc.getComponent<AudioSource>();
    if (!source) {
        source = gc.gameObject()->addComponent<AudioSource>();
        source->playOnAwake = false;
    }
    source->playOneShot(clip, volume);
}
}  // namespace

void GameController::reflect(TypeBuilder<GameController>& t) {
    // What the scene file must hand over: the HUD's buttons and count-down, the camera, the
    // effects, the random obstacles and the explosion sound.
    t.field("propsButton", &GameController::propsButton).required()
        .field("useKitButton", &GameController::useKitButton).required()
        .field("ejectButton", &GameController::ejectButton).required()
        .field("iCamera", &GameController::iCamera).required()
        .field("prefabMap", &GameController::prefabMap)
        .field("lastSelectedPose", &GameController::lastSelectedPose)
        .field("lastDollID", &GameController::lastDollID)
        .field("lastVehicleID", &GameController::lastVehicleID)
        .field("lastKitID", &GameController::lastKitID)
        .field("gameParticles", &GameController::gameParticles).required()
        .field("hexaLevel1", &GameController::hexaLevel1).required()
        .field("hexaLevel2", &GameController::hexaLevel2).required()
        .field("hexaLevel3", &GameController::hexaLevel3).required()
        .field("explodeAudio", &GameController::explodeAudio).required()
        .field("UIs", &GameController::UIs).required()
        .field("pMission", &GameController::pMission)
        .field("ingameShopUI", &GameController::ingameShopUI).required()
        .field("lbCount", &GameController::lbCount).required();
}

// ---------------- state ----------------

void GameController::setState(GAMESTATE s) {
    if (s == _currentState) return;
    _currentState = s;
    // A launch, prop placement or a pause takes an open selection list away: choosing from
    // it then would change what the running launch is made of.
    if (ingameShopUI && ingameShopUI->isShown()) ingameShopUI->hide();
    if (iCamera) {
        iCamera->resultsView = s == GAMESTATE::POSTGAME;
        iCamera->flightView = s == GAMESTATE::SIMULATING;
    }
    OnStateChange(s);
}

void GameController::showObject(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}

// ---------------- lifecycle ----------------

void GameController::awake() {
    if (!claimInstance(this, instance, false)) return;
    // What the parts of the scene ask of the controller, each through its own small interface.
    Scene* scene = gameObject()->scene();
    scene->install<Launch>(*this, this);
    scene->install<PropHost>(*this, this);
    scene->install<SelectionHost>(*this, this);
}

void GameController::start() {
    // What the scene file made stands for every game; what games make comes and goes.
    sceneRoots_.clear();
    for (GameObject* root : gameObject()->scene()->rootObjects()) sceneRoots_.emplace_back(root);
    newGame();
    Time::setTargetFrameRate(60);
}

LaunchRecorder* GameController::recorder() const {
    auto* r = getComponent<LaunchRecorder>();
    return r && r->isActiveAndEnabled() ? r : nullptr;
}

bool GameController::routed(const ReplayInput& in) {
    LaunchRecorder* r = recorder();
    if (!r || r->applying()) return false;
    r->queue(in);
    return true;
}

void GameController::applyInput(const ReplayInput& in) {
    using K = ReplayInput::Kind;
    switch (in.kind) {
        case K::Launch: startSimulate(in.power); break;
        case K::UseKit: UseKit(); break;
        case K::Eject: Eject(); break;
        case K::Slow: setSlowSwitch(in.on); break;
        case K::Pause: pauseGame(); break;
        case K::Resume: resumeGame(); break;
        case K::Doll: useItem(SHOP_TYPE::DOLL, in.id); break;
        case K::Vehicle: useItem(SHOP_TYPE::VEHICLE, in.id); break;
        case K::Kit: useItem(SHOP_TYPE::KIT, in.id); break;
        case K::Prop:
            if (currentLevel && in.slot >= 0 && static_cast<size_t>(in.slot) < currentLevel->placers.size())
                placeProp(in.id, currentLevel->placers[static_cast<size_t>(in.slot)].get());
            break;
        case K::ClearProps: ClearProps(); break;
        case K::NextPose: nextPose(); break;
        case K::PrevPose: prevPose(); break;
        case K::PropsMode: selectProps(); break;
        case K::Ready: readySimulate(); break;
    }
}

void GameController::setSlowSwitch(bool on) {
    ReplayInput in;
    in.kind = ReplayInput::Kind::Slow;
    in.on = on;
    if (routed(in)) return;
    slowSwitch = on;
}

void GameController::clearLastGame(LevelSource* source) {
    // The doll, vehicle and kit, the level (or what a map built in it), and whatever the last
    // launch left in the scene with a body or a collider (props, meteors, arrows) go now, so
    // the new game's physics world holds the scene's own things and the new game's alone.
    for (GameObject* g : {currentDoll ? currentDoll->gameObject() : nullptr,
                          currentVehicle ? currentVehicle->gameObject() : nullptr,
                          currentKit ? currentKit->gameObject() : nullptr})
        if (g) destroy(g);
    currentDoll.reset();
    currentVehicle.reset();
    currentKit.reset();
    if (iCamera) iCamera->doll.reset();
    if (source && currentLevel) source->clearLevel(currentLevel.get());
    for (Arrow* a : findObjectsOfType<Arrow>(true)) destroy(a->gameObject());
    for (ExplodingBlade* b : findObjectsOfType<ExplodingBlade>(true)) destroy(b->gameObject());
    if (Scene* scene = gameObject()->scene()) {
        GameObject* levelRoot = currentLevel ? currentLevel->gameObject() : nullptr;
        while (levelRoot && levelRoot->transform()->parent()) levelRoot = levelRoot->transform()->parent()->gameObject();
        for (GameObject* root : scene->rootObjects()) {
            if (root == levelRoot || root->destroyPending()) continue;
            if (std::any_of(sceneRoots_.begin(), sceneRoots_.end(), [root](const Ref<GameObject>& r) { return r.get() == root; }))
                continue;
            if (root->getComponentInChildren<Collider>(true) || root->getComponentInChildren<Rigidbody>(true)) destroy(root);
        }
    }
    if (GameTimeManager::instance) GameTimeManager::instance->resetForNewGame();
    World::get().flushDestroyed();
}

void GameController::newGame() {
    LevelSource* source = levelSource();
    LaunchRecorder* rec = recorder();
    const ReplayRecord* replay = rec ? rec->playing() : nullptr;
    const bool first = !currentLevel && !currentDoll;
    if (!first && AdsController::instance) AdsController::instance->ResetCountTime();
    // The player's props stay in their slots, and the pose the doll stood in.
    std::vector<int32_t> kept;
    if (currentLevel) kept = currentLevel->keptProps();
    if (currentDoll) lastSelectedPose = currentDoll->currentPose;
    stopCountEndgame();
    clearLastGame(source);

    replaying = replay != nullptr;
    if (replay) {
        // The game the record began with.
        lastDollID = replay->doll;
        lastVehicleID = replay->vehicle;
        lastKitID = replay->kit;
        lastSelectedPose = replay->pose;
        kept = replay->props;
        slowSwitch = replay->slowMotion;
        if (replay->map)
            if (auto* map = dynamic_cast<SavedMapSource*>(source))
                map->playCarried(SavedMapSource::Carried{replay->map->record, replay->map->objects});
    } else {
        PlayerPersistentData* data = PlayerPersistentData::instance();
        slowSwitch = data ? data->Slow() : true;
    }
    // Every game has a seed of its own; its replay starts from it.
    gameSeed = replay ? replay->seed : nextGameSeed ? *nextGameSeed : Random::engine()();
    nextGameSeed.reset();
    Random::seed(gameSeed);

    spawnLevel();
    if (first && !replay) restoreChoice();
    if (currentLevel && !kept.empty()) currentLevel->keepProps(kept);
    GameObject* vehicleTemplate = lastVehicleID >= 0 ? getPrefab(SHOP_TYPE::VEHICLE, lastVehicleID) : nullptr;
    const Vehicle* v = vehicleTemplate ? vehicleTemplate->getComponent<Vehicle>() : nullptr;
    newGamePrefix_ = v ? v->prefix : std::string("NoVehicle");
    const int32_t pose = lastSelectedPose;
    startNewGame();
    newGamePrefix_.clear();
    // What the new game replaced (a template's props) goes too; then the physics world starts
    // afresh with exactly what the game is made of.
    World::get().flushDestroyed();
    PhysicsWorld::get().restart();
    if (iCamera) iCamera->restartFollow();

    if (rec) {
        ReplayRecord start;
        if (auto* map = dynamic_cast<SavedMapSource*>(source)) {
            SavedMapSource::Carried c = map->current();
            start.map = ReplayRecord::Map{c.record, c.objects};
        } else {
            start.level = currentLevel ? currentLevel->levelID : -1;
        }
        start.doll = lastDollID;
        start.vehicle = lastVehicleID;
        start.kit = lastKitID;
        if (currentLevel) start.props = currentLevel->keptProps();
        start.pose = pose;
        start.slowMotion = slowSwitch;
        start.seed = gameSeed;
        rec->gameBegan(start);
        // The game's objects all start before its first step, however it was made.
        World::get().holdStep();
    }
    // The player left the launch or its results: an owed interstitial may show now.
    if (!first && !replaying && AdsController::instance) AdsController::instance->ShowDue();
}

void GameController::onDestroy() {
    if (Scene* scene = gameObject()->scene()) {
        scene->uninstall<Launch>(this);
        scene->uninstall<PropHost>(this);
        scene->uninstall<SelectionHost>(this);
    }
    releaseInstance(this, instance);
}

void GameController::vehicleReleased() { showObject(ejectButton, false); }

void GameController::shake(float duration, float strength) {
    if (iCamera) iCamera->Shake(duration, strength);
}

AudioSource* GameController::explosionAudio() { return explodeAudio.get(); }

void GameController::hideUseKitButton() { showObject(useKitButton, false); }

void GameController::chooseProp(PropPlacer* placer) {
    if (ingameShopUI) ingameShopUI->showList(SHOP_TYPE::PROP, placer);
}

int32_t GameController::itemInUse(SHOP_TYPE type) const {
    switch (type) {
        case SHOP_TYPE::DOLL: return currentDoll ? lastDollID : -1;
        case SHOP_TYPE::VEHICLE: return currentVehicle ? lastVehicleID : -1;
        case SHOP_TYPE::KIT: return currentKit ? lastKitID : -1;
        default: return -1;
    }
}

void GameController::useItem(SHOP_TYPE type, int32_t id) {
    ReplayInput in;
    in.kind = type == SHOP_TYPE::DOLL ? ReplayInput::Kind::Doll
              : type == SHOP_TYPE::VEHICLE ? ReplayInput::Kind::Vehicle
                                           : ReplayInput::Kind::Kit;
    in.id = id;
    if ((type == SHOP_TYPE::DOLL || type == SHOP_TYPE::VEHICLE || type == SHOP_TYPE::KIT) && routed(in)) return;
    switch (type) {
        case SHOP_TYPE::DOLL: createDoll(id); break;
        case SHOP_TYPE::VEHICLE: createVehicle(id); break;
        case SHOP_TYPE::KIT: createKit(id); break;
        default: return;
    }
    if (!replaying) rememberChoice();
}

void GameController::useProp(PropPlacer* placer, int32_t id) { placeProp(id, placer); }

// The doll, vehicle and kit the player chose stay chosen for that level, across visits
// and restarts: "LevelChoice<level id>" holds "doll vehicle kit".
namespace {
std::string choiceKey(const Level& level) { return "LevelChoice" + std::to_string(level.levelID); }
}  // namespace

void GameController::rememberChoice() {
    const LevelSource* source = levelSource();
    if (!source || !source->rules().remembersChoices || !currentLevel) return;
    Prefs::setString(choiceKey(*currentLevel), std::to_string(lastDollID) + " " + std::to_string(lastVehicleID) + " " +
                                                   std::to_string(lastKitID));
}

void GameController::restoreChoice() {
    const LevelSource* source = levelSource();
    if (!source || !source->rules().remembersChoices || !currentLevel) return;
    const std::string text = Prefs::getString(choiceKey(*currentLevel), "");
    int32_t ids[3];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d %d %d %c", &ids[0], &ids[1], &ids[2], &tail) != 3) return;
    // Only what the player still owns and the catalogue still has (a hand-edited store).
    PlayerPersistentData* data = PlayerPersistentData::ensure();
    auto usable = [data](SHOP_TYPE t, int32_t id) {
        if (id == -1) return t != SHOP_TYPE::DOLL;
        return id >= 0 && getPrefab(t, id) && data && data->hasShopItem(itemString(t, id), id);
    };
    if (usable(SHOP_TYPE::DOLL, ids[0])) lastDollID = ids[0];
    if (usable(SHOP_TYPE::VEHICLE, ids[1])) lastVehicleID = ids[1];
    if (usable(SHOP_TYPE::KIT, ids[2])) lastKitID = ids[2];
}

void GameController::update() {
    // Escape is the phone's back button: it closes the topmost dialog or list first; then
    // it pauses or resumes, and on the results it leaves them for the level list. An
    // advert on screen takes the back key itself: the pause never changes under one.
    if (!Input::getKeyDown(SDLK_ESCAPE) || HouseAdPresenter::holdsScreen() || Dialog::closeTopmost()) return;
    // A replay on screen: back skips it.
    if (LaunchRecorder* r = recorder(); r && r->isPlaying()) {
        r->skip();
        return;
    }
    if (_currentState == GAMESTATE::PAUSE) {
        resumeGame();
    } else if (_currentState == GAMESTATE::POSTGAME) {
        if (auto* nav = getComponent<SceneNavigator>()) nav->toLevels();
    } else if (_currentState != GAMESTATE::JUST_LOADED) {
        pauseGame();
    }
}

// ---------------- building a game ----------------

LevelSource* GameController::levelSource() const { return sceneLink<LevelSource>(*this); }

void GameController::spawnLevel() {
    // The source replaces the last launch's level or rebuilds it in place.
    LevelSource* source = levelSource();
    Level* previous = currentLevel.get();
    currentLevel.reset(source ? source->spawnLevel(previous) : nullptr);
    if (!source) log::errorOnce("No level to play: the scene has no level source");
    if (currentLevel && iCamera) currentLevel->exportPropPlacers(iCamera->loadedPropPlacers);
    showObject(propsButton, currentLevel && currentLevel->hasPlacers());
}

std::optional<Vec3> GameController::spawnPoint(bool onVehicle) const {
    const LevelSource* source = levelSource();
    return source ? source->spawnPoint(currentLevel.get(), onVehicle) : std::nullopt;
}

void GameController::startNewGame() {
    if (GameTimeManager::instance) GameTimeManager::instance->normalTime();
    if (gameParticles) gameParticles->ResetParticles();
    if (currentLevel) currentLevel->ResetLevel();
    LevelSource* source = levelSource();
    createDoll(source ? source->dollForNewGame(lastDollID) : lastDollID);
    createVehicle(lastVehicleID);
    createKit(lastKitID);
    score.reset();
    // A saved map is the player's own design: the scattered obstacles stay out of it.
    const bool scatter = !source || source->rules().scattersObstacles;
    for (auto* h : {&hexaLevel1, &hexaLevel2, &hexaLevel3}) {
        if (!*h) continue;
        (*h)->gameObject()->setActive(scatter);
        if (scatter) (*h)->Reposition(currentLevel.get());
    }
    showUIs(true);
    if (currentLevel && pMission && currentLevel->specialUnlock.amount > 0 && !currentLevel->specialUnlock.doneFromStart)
        pMission->ShowMission(currentLevel->specialUnlock);
    setState(GAMESTATE::PREGAME_READY);
}

GameObject* GameController::getPrefab(SHOP_TYPE pool, int32_t id) {
    return progress_link::poolTemplate(pool, id);
}

// Registers each ground detector with the one on its direct parent. A parent without a detector
// breaks the chain, as the search goes no further up.
void GameController::createGDLinks(GameObject* root) {
    if (!root) return;
    for (GroundDetector* gd : root->getComponentsInChildren<GroundDetector>()) {
        Transform* p = gd->transform()->parent();
        if (!p) continue;
        if (auto* parentGd = p->gameObject()->getComponent<GroundDetector>()) parentGd->AddLink(gd);
    }
}

void GameController::createDoll(int32_t id) {
    std::string prefix = newGamePrefix_;
    if (currentDoll) {
        lastSelectedPose = currentDoll->currentPose;
        prefix = currentDoll->savedPrefix;
        destroy(currentDoll->gameObject());
    }
    currentDoll.reset();
    GameObject* templ = getPrefab(SHOP_TYPE::DOLL, id);
    if (!templ) {
        log::error("No doll with id " + std::to_string(id));
        return;
    }
    GameObject* copy = instantiate(templ, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    copy->name = "Doll";
    currentDoll.reset(copy->getComponent<Doll>());
    if (iCamera) iCamera->doll = currentDoll;
    if (!currentDoll) {
        log::error("Doll template " + std::to_string(id) + " has no Doll");
        destroy(copy);
        return;
    }
    createGDLinks(copy);
    Doll* d = currentDoll.get();
    const bool withVehicle = static_cast<bool>(currentVehicle);
    if (auto at = spawnPoint(withVehicle)) copy->transform()->setPosition(*at);
    if (d->pushStart) d->pushStart->setActive(!withVehicle);
    d->loadPose(prefix, lastSelectedPose);
    const Vec2 screen = Input::screenSize();
    ShowFace(capturedFace, screen.y > 0 ? screen.x / screen.y : 16.0f / 9.0f);
    lastDollID = id;
}

void GameController::createVehicle(int32_t id) {
    if (currentVehicle) {
        if (id != lastVehicleID) lastSelectedPose = 0;
        destroy(currentVehicle->gameObject());
        currentVehicle.reset();
    }
    lastVehicleID = id;
    Doll* d = currentDoll.get();
    GameObject* templ = id >= 0 ? getPrefab(SHOP_TYPE::VEHICLE, id) : nullptr;
    if (id >= 0 && !templ) log::error("No vehicle with id " + std::to_string(id));
    if (!templ) {
        if (d) {
            if (auto at = spawnPoint(false)) d->transform()->setPosition(*at);
            if (d->pushStart) d->pushStart->setActive(true);
        }
    } else {
        GameObject* copy = instantiate(templ, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        currentVehicle.reset(copy->getComponent<Vehicle>());
        createGDLinks(copy);
        copy->name = "Vehicle";
        if (auto at = spawnPoint(true)) {
            if (d) d->transform()->setPosition(*at);
            copy->transform()->setPosition(*at);
        }
        if (d && d->pushStart) d->pushStart->setActive(false);
    }
    if (d) d->loadPose(currentVehicle ? currentVehicle->prefix : std::string("NoVehicle"), lastSelectedPose);
}

void GameController::createKit(int32_t id) {
    if (currentKit) destroy(currentKit->gameObject());
    currentKit.reset();
    // Stored even when negative, so the choice of no kit also lasts into the next game.
    lastKitID = id;
    if (id < 0) return;
    GameObject* templ = getPrefab(SHOP_TYPE::KIT, id);
    if (!templ) {
        log::error("No kit with id " + std::to_string(id));
        return;
    }
    GameObject* copy = instantiate(templ, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    currentKit.reset(copy->getComponent<Kit>());
    if (currentKit) currentKit->Attach(currentDoll.get());
}

void GameController::placeProp(int32_t id, PropPlacer* propPlacer) {
    if (!propPlacer) return;
    if (currentLevel) {
        const auto& ps = currentLevel->placers;
        for (size_t i = 0; i < ps.size(); ++i)
            if (ps[i].get() == propPlacer) {
                ReplayInput in;
                in.kind = ReplayInput::Kind::Prop;
                in.slot = static_cast<int32_t>(i);
                in.id = id;
                if (routed(in)) return;
                break;
            }
    }
    propPlacer->placeProp(id);
}

namespace {
ReplayInput action(ReplayInput::Kind k) {
    ReplayInput in;
    in.kind = k;
    return in;
}
}  // namespace

// ---------------- the launch ----------------

void GameController::startSimulate(float amount) {
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    ReplayInput in = action(ReplayInput::Kind::Launch);
    in.power = amount;
    if (routed(in)) return;
    if (AdsController::instance && !replaying) AdsController::instance->countTime = true;
    if (currentDoll) currentDoll->StartSimulate(amount, currentVehicle.get());
    if (currentKit) currentKit->StartSimulate(currentDoll.get());
    showObject(useKitButton, static_cast<bool>(currentKit));
    showObject(ejectButton, static_cast<bool>(currentVehicle));
    lastEndReason = EndReason::None;
    playSound(*this, "whoosh", 0.45f + 0.55f * amount);
    setState(GAMESTATE::SIMULATING);
}

void GameController::ClickResetSimulate() {
    if (AdsController::instance) AdsController::instance->ResetCountTime();
    resetSimulate();
}

void GameController::resetSimulate() {
    // With a recorder the new game is made at the start of the next frame, as its replay
    // makes it.
    if (LaunchRecorder* r = recorder(); r && !r->applying()) {
        r->queueNewGame();
        return;
    }
    newGame();
}

void GameController::readySimulate() {
    if (routed(action(ReplayInput::Kind::Ready))) return;
    if (iCamera) iCamera->propsView = false;
    if (currentLevel) currentLevel->hidePropPlacers();
    setState(GAMESTATE::PREGAME_READY);
}

void GameController::selectProps() {
    if (routed(action(ReplayInput::Kind::PropsMode))) return;
    if (iCamera) iCamera->propsView = true;
    if (currentLevel) currentLevel->showPropPlacers();
    setState(GAMESTATE::PREGAME_PROPS);
}

void GameController::ClearProps() {
    if (routed(action(ReplayInput::Kind::ClearProps))) return;
    if (currentLevel) currentLevel->clearProps();
}

void GameController::selectDolls() {
    if (ingameShopUI) ingameShopUI->showList(SHOP_TYPE::DOLL, nullptr);
}
void GameController::selectVehicles() {
    if (ingameShopUI) ingameShopUI->showList(SHOP_TYPE::VEHICLE, nullptr);
}
void GameController::selectKits() {
    if (ingameShopUI) ingameShopUI->showList(SHOP_TYPE::KIT, nullptr);
}

void GameController::nextPose() {
    if (routed(action(ReplayInput::Kind::NextPose))) return;
    if (!currentDoll) return;
    if (LevelSource* source = levelSource()) source->nextPose(*currentDoll);
}

void GameController::prevPose() {
    if (routed(action(ReplayInput::Kind::PrevPose))) return;
    if (currentDoll) currentDoll->prevPose();
}

void GameController::Eject() {
    if (routed(action(ReplayInput::Kind::Eject))) return;
    if (currentDoll) currentDoll->eject();
}

void GameController::UseKit() {
    if (routed(action(ReplayInput::Kind::UseKit))) return;
    if (!currentKit) return;
    showObject(useKitButton, currentKit->useKit() > 0);
}

// ---------------- the end of a launch ----------------

Routine GameController::countRoutine() {
    // "3" shows the moment the doll comes to rest, and the launch ends three game
    // seconds later. The seconds are counted from that moment, not one after another,
    // so the frames each wait ends in never add up.
    const double from = Time::time();
    int left = 3;
    for (const char* n : {"3", "2", "1"}) {
        ui_link::setText(lbCount.get(), n);
        ui_link::replayTween(lbCount.get());
        playSound(*this, "countdown", 0.7f);
        --left;
        co_await seconds(static_cast<float>(from + 3 - left - Time::time()));
    }
    showObject(lbCount, false);
    counter = 0;
    counting = false;
    endGame(EndReason::Countdown);
}

void GameController::startCountEndGame() {
    // A count-down whose routine is gone (stopped from outside) starts again: the flag
    // alone must never hold off the end of a launch.
    if (counting && isRoutineRunning(counter)) return;
    counting = true;
    showObject(lbCount, true);
    if (counter) stopRoutine(counter);
    counter = startRoutine(countRoutine());
}

// With no count running it just hides the label again, so resetSimulate and Doll::endWatch call it
// without asking first.
void GameController::stopCountEndgame() {
    counting = false;
    if (counter) stopRoutine(counter);
    counter = 0;
    showObject(lbCount, false);
}

void GameController::endGame() { endGame(EndReason::Countdown); }

void GameController::endGame(EndReason why) {
    // A launch ends once: a count-down still running when the time limit ends the game
    // is stopped here so it cannot end it again.
    if (_currentState == GAMESTATE::POSTGAME) return;
    if (counting || counter) stopCountEndgame();
    lastEndReason = why;
    endTime = Time::time();
    logEnd(why);
    // The record is finished (or the replay compared) as the launch stands at its end.
    if (LaunchRecorder* rec = recorder()) rec->gameEnded(why);
    if (replaying) {
        // A replayed launch pays, counts and shows nothing new: the results as they were.
        showUIs(true);
        setState(GAMESTATE::POSTGAME);
        replaying = false;
        return;
    }
    if (AdsController::instance) AdsController::instance->ResetCountTime();
    if (auto* rate = getComponent<RatePrompt>()) rate->CheckShowRate();
    showUIs(true);
    {
        // What the launch earned is stored as one: its mission, its achievements and, as the
        // results open, its best score and coins.
        Prefs::Transaction tx;
        auto* books = getComponent<LaunchBookkeeping>();
        if (books) books->countMission(currentLevel.get(), score.totalScore, lastVehicleID != -1);
        setState(GAMESTATE::POSTGAME);
        if (books) books->countLaunch(currentDoll.get(), currentVehicle.get(), score.totalScore);
        tx.commit();
    }
    // The end-of-launch interstitial waits for the player to leave the results (again,
    // the level list, the menu): never over the count-up and the coins.
    if (AdsController::instance) AdsController::instance->MarkDue();
}

void GameController::logEnd(EndReason why) const {
    // One line per launch, for the players' reports and the launch soak: how long it
    // ran and since when the doll was at rest, in game and in real seconds.
    const Doll* d = currentDoll.get();
    if (!d) return;
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", v);
        return std::string(b);
    };
    const char* reason = why == EndReason::TimeLimit ? "limit" : why == EndReason::OutOfLevel ? "out" : "countdown";
    std::string line = std::string("Launch ended: ") + reason + " after " + num(Time::time() - d->startSimulateTime) +
                       " s (real " + num(Time::unscaledTime() - d->startSimulateReal) + " s)";
    if (d->restSince >= 0)
        line += ", at rest for " + num(Time::time() - d->restSince) + " s (real " +
                num(Time::unscaledTime() - d->restSinceReal) + " s)";
    log::info(line);
}

// ---------------- pause ----------------

void GameController::pauseGame() {
    if (routed(action(ReplayInput::Kind::Pause))) return;
    prevPause = _currentState;
    if (GameTimeManager::instance) GameTimeManager::instance->StopTime();
    setState(GAMESTATE::PAUSE);
}

void GameController::resumeGame() {
    if (routed(action(ReplayInput::Kind::Resume))) return;
    setState(prevPause);
    if (GameTimeManager::instance) GameTimeManager::instance->normalTime();
}

// ---------------- odds and ends ----------------

void GameController::ShowFace(const std::string& texture, float aspectRatio) {
    // Kept so that createDoll can give the same face to the next doll.
    capturedFace = texture;
    if (currentDoll) currentDoll->SetFace(texture, aspectRatio);
}


void GameController::showUIs(bool flag) {
    showObject(UIs, flag);
    if (ShopCoinUI::instance) ShopCoinUI::instance->SetCoin(flag);
}

}  // namespace td
