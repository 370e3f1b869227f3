#pragma once
// Scene changes. GameLoaderStart shows the splash for 8 s of game time, then loads the
// menu. LoadUIAsync is the loader every later change goes through: it shows a blocking
// overlay, loads the scene in the background while its bar grows (894 px when full), and
// leaves the time scale at 0.1 until the new scene sets its own. Both exist once for the
// whole run; a later copy destroys its own object.
#include <memory>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/Routine.h"
#include "engine/base/World.h"

namespace td {

class UiSprite;
struct AsyncOperation;

// The loading overlay's progress bar, on the root of UI/Loading.
class LoadingScreen : public Component {
    TD_COMPONENT(LoadingScreen, Component)
public:
    Ref<UiSprite> fill;
    static void reflect(TypeBuilder<LoadingScreen>& t);
};

class LoadUIAsync : public Component {
    TD_COMPONENT(LoadUIAsync, Component)
public:
    static inline LoadUIAsync* instance = nullptr;

    // The progress bar (its width is set in pixels of the reference screen).
    Ref<UiSprite> sprProg;
    // The overlay shown while a scene loads; it swallows every tap.
    Ref<GameObject> mask;

    static void reflect(TypeBuilder<LoadUIAsync>& t);
    // The live loader, made with its overlay (UI/Loading on a canvas of its own) when none.
    static LoadUIAsync* ensure();

    void awake() override;
    void onDestroy() override { releaseInstance(this, instance); }

    void LoadMenu();
    void LoadGameplay();
    void LoadGameEditorMode();
    // A load is under way (its overlay shows).
    bool loading() const { return loading_; }

private:
    void load(const char* scene);
    Routine loadRoutine(std::string scene);
    bool loading_ = false;
};

class GameLoaderStart : public Component {
    TD_COMPONENT(GameLoaderStart, Component)
public:
    static inline GameLoaderStart* instance = nullptr;
    // Seconds of game time the splash stays.
    float splashSeconds = 8;

    static void reflect(TypeBuilder<GameLoaderStart>& t);

    void awake() override;
    void start() override;
    void onDestroy() override { releaseInstance(this, instance); }

    Routine ToMenuSceneGame();
    Routine SplashToLoading();
    Routine LoadingToMenu();
    Routine LoadYourAsyncScene(std::string name);
    void LoadSceneLoading() { LoadScene("Loading"); }
    void LoadSceneMenu() { LoadScene("Menu"); }
    void LoadScene(const std::string& name);
    void MenuScene() {}

    // The splash sequence ran to its end (the menu was asked for).
    bool finished = false;

private:
    bool claimed_ = false;
    std::string splashScene_;
};

}  // namespace td
