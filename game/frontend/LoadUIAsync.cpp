/*
 * Changes scenes in the background and runs the splash that leads to the menu. LoadUIAsync's
 * public loads all pass through load(), which turns away a request it cannot serve, and then
 * loadRoutine(), which drives the overlay, the bar and the loading flag until the scene is done.
 * GameLoaderStart asks the World directly, so its loads show no overlay, leave the time scale
 * alone and are not seen by loading().
 */
#include "game/frontend/LoadUIAsync.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/ads/ApplovinBridge.h"
#include "game/frontend/FrontendRules.h"

namespace td {

TD_REGISTER_COMPONENT(LoadUIAsync)
TD_REGISTER_COMPONENT(GameLoaderStart)
TD_REGISTER_COMPONENT(LoadingScreen)

void LoadingScreen::reflect(TypeBuilder<LoadingScreen>& t) { t.field("fill", &LoadingScreen::fill); }

void LoadUIAsync::reflect(TypeBuilder<LoadUIAsync>& t) {
    t.field("sprProg", &LoadUIAsync::sprProg).field("mask", &LoadUIAsync::mask);
}

void LoadUIAsync::awake() {
    // A copy that loses the claim stops here and does not touch its overlay.
    if (!claimInstance(this, instance, true)) return;
    if (GameObject* m = mask.get()) m->setActive(false);
}

LoadUIAsync* LoadUIAsync::ensure() {
    if (instance) return instance;
    // The overlay sits on the loader's own canvas, above every screen, and travels with it.
    Canvas* canvas = ui::makeCanvas("LoadUIAsync", 1000);
    GameObject* root = canvas->gameObject();
    auto* loader = root->addComponent<LoadUIAsync>();
    // Without this screen the loader still works: mask and sprProg stay empty, and loadRoutine
    // tests both before each use.
    if (GameObject* screen = ui::loadScreen("UI/Loading", root)) {
        loader->mask.reset(screen);
        if (auto* view = screen->getComponent<LoadingScreen>()) loader->sprProg = view->fill;
        screen->setActive(false);
    }
    return loader;
}

void LoadUIAsync::load(const char* scene) {
    // A second request is dropped, not queued, so two loads never compete for the one overlay and
    // bar.
    if (loading_) {
        log::info(std::string("Load of \"") + scene + "\" ignored: a scene is already loading");
        return;
    }
    // Checked before the routine starts, so an unknown name never brings up the overlay.
    if (!World::hasScene(scene)) {
        log::error(std::string("Scene \"") + scene + "\" is not registered");
        return;
    }
    startRoutine(loadRoutine(scene));
}

// The name is taken by value because the routine outlives the call that started it; its frame
// keeps this copy across the waits.
Routine LoadUIAsync::loadRoutine(std::string scene) {
    loading_ = true;
    if (GameObject* m = mask.get()) m->setActive(true);
    // Clears the width left by the previous load before the first progress arrives.
    if (UiSprite* bar = sprProg.get()) bar->setWidth(0);
    std::shared_ptr<AsyncOperation> op = World::get().loadSceneAsync(scene);
    // Not restored at the end of this routine; the scene that was loaded has to set its own scale.
    Time::setTimeScale(0.1f);
    // A null operation skips the loop, so the overlay still goes away and the flag is cleared.
    while (op && !op->isDone) {
        if (UiSprite* bar = sprProg.get()) bar->setWidth(static_cast<float>(front::progressBarWidth(op->progress)));
        co_await nextFrame();
    }
    if (GameObject* m = mask.get()) m->setActive(false);
    loading_ = false;
}

// The loaders name the scenes in small letters; scene names are looked up ignoring case.
void LoadUIAsync::LoadMenu() { load("menu"); }
void LoadUIAsync::LoadGameplay() { load("gameplay"); }
void LoadUIAsync::LoadGameEditorMode() { load("editor"); }

// ---------------- GameLoaderStart ----------------

void GameLoaderStart::reflect(TypeBuilder<GameLoaderStart>& t) { t.field("splashSeconds", &GameLoaderStart::splashSeconds); }

// Remembered for start(), so that a copy which lost the claim does not run a second splash.
void GameLoaderStart::awake() { claimed_ = claimInstance(this, instance, true); }

void GameLoaderStart::start() {
    if (!claimed_) return;
    // The name is kept, not the scene, for comparison once the splash time has passed. With no
    // active scene it stays empty.
    if (World::get().activeScene()) splashScene_ = World::get().activeScene()->name();
    startRoutine(ToMenuSceneGame());
}

Routine GameLoaderStart::ToMenuSceneGame() {
    co_await seconds(splashSeconds);
    // Only from the splash: a run started elsewhere (a test, a scenario) keeps its scene.
    Scene* active = World::get().activeScene();
    if (!active || active->name() != splashScene_) {
        log::info("Splash ended away from the start-up scene; the menu is not loaded");
        // Set on this way out too, so code waiting for the end of the splash is not left waiting
        // when no menu load was asked for.
        finished = true;
        co_return;
    }
    co_await SplashToLoading();
    finished = true;
}

Routine GameLoaderStart::SplashToLoading() { co_await LoadYourAsyncScene("Menu"); }

// Loads the "GamePlay" scene and, only after that load is done, has the advert bridge check for an
// opening advert, if the bridge exists.
Routine GameLoaderStart::LoadingToMenu() {
    co_await LoadYourAsyncScene("GamePlay");
    if (ApplovinBridge::instance) ApplovinBridge::instance->CheckOpenAds();
}

// Waits frame by frame until the load is done, so a routine awaiting this one goes on only then; a
// null operation ends it at once.
Routine GameLoaderStart::LoadYourAsyncScene(std::string name) {
    std::shared_ptr<AsyncOperation> op = World::get().loadSceneAsync(name);
    while (op && !op->isDone) co_await nextFrame();
}

// The reference is copied into the routine's own parameter, so the caller's string may go away
// while the load runs.
void GameLoaderStart::LoadScene(const std::string& name) { startRoutine(LoadYourAsyncScene(name)); }

}  // namespace td
