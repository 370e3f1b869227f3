#pragma once
// Small fixtures for the launch core: a gameplay scene with the controller and time
// manager, and code-registered templates for a level, dolls and vehicles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/assets/Prefab.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Prefs.h"
#include "game/core/DebugKeys.h"
#include "game/core/GameController.h"
#include "game/core/GameplayScene.h"
#include "game/editor/PrefabMap.h"
#include "game/editor/SavedMapSource.h"
#include "game/core/LaunchBookkeeping.h"
#include "game/core/RatePrompt.h"
#include "game/core/SceneNavigator.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/shared/GameTimeManager.h"
#include "game/shared/ProgressLink.h"
#include "game/core/UiLink.h"
#include "engine/ui/Label.h"

namespace td::coretest {

// A fresh preference store of this test process's own, never the player's.
inline void useTempPrefs() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("td-core-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    if (Prefs::filePath().empty() || Prefs::filePath().parent_path() != dir) Prefs::open(dir);
    Prefs::deleteAll();
}

inline void registerJson(const std::string& path, const std::string& json) {
    GameObject* t = Prefab::fromText(json, path);
    ASSERT_NE(t, nullptr) << path;
    Resources::registerTemplate(path, t);
}

// A plain level with both spawn points and no prop slots.
inline void registerLevel(const std::string& extraChildren = "") {
    registerJson("Levels/Level0", R"({"name": "Level0", "components": [{"type": "Level", "levelID": 0,
        "noVehicleSpawn": [-10, 2, 0], "vehicleSpawn": [-12, 3, 0], "xBound": [-5, 5], "yBound": [1, 4]}],
        "children": [)" + extraChildren + "]}");
}

// A doll with the pose player and its launch arrow, no bodies.
inline void registerDoll(int id) {
    registerJson("Dolls/Doll" + std::to_string(id), R"({"name": "Doll)" + std::to_string(id) + R"(",
        "components": [{"type": "Doll", "id": )" + std::to_string(id) + R"(, "pushStart": "PushStart",
                        "pushEnd": "PushEnd"}, {"type": "DollAnimator", "blendTime": 0}, {"type": "DollAnima"}],
        "children": [{"name": "Hip", "children": [{"name": "Spine"}]}, {"name": "PushStart"}, {"name": "PushEnd", "position": [2, 1]}]})");
}

inline void registerVehicle(int id, const std::string& prefix) {
    registerJson("Vehicles/Vehicle" + std::to_string(id), R"({"name": "V", "components": [{"type": "Vehicle", "id": )" +
                                                               std::to_string(id) + R"(, "prefix": ")" + prefix + R"("}]})");
}

// The scene as the gameplay scene builds it, minus the HUD: time manager, controller
// with its jobs, a count-down label and a rate dialog.
struct GameplayScene {
    GameController* gc = nullptr;
    RatePrompt* rate = nullptr;
    GameTimeManager* time = nullptr;
    GameObject* label = nullptr;
    GameObject* rateDialog = nullptr;
    GameObject* rateText = nullptr;
    Component* source = nullptr;

    explicit GameplayScene(bool startFrames = true) {
        World::get().newScene("Gameplay");
        progress_link::resetForTests();
        useTempPrefs();
        time = createObject("Time")->addComponent<GameTimeManager>();
        GameObject* g = createObject("GameController");
        label = createObject("lbCount");
        label->addComponent<Label>();
        rateDialog = createObject("RateDialog");
        rateText = createObject("RateText");
        rateText->addComponent<Label>();
        rateDialog->setActive(false);
        label->setActive(false);
        gc = g->addComponent<GameController>();
        rate = g->addComponent<RatePrompt>();
        g->addComponent<SceneNavigator>();
        g->addComponent<LaunchBookkeeping>();
        g->addComponent<DebugKeys>();
        gc->lbCount.reset(label);
        rate->rateDialog.reset(rateDialog);
        rate->rateText.reset(rateText);
        // As the gameplay scene's builder does: the level comes from the menu's level, or
        // from a saved map when the game mode says the editor asked for one.
        source = dynamic_cast<Component*>(installLevelSource(*gc));
        if (startFrames) frame();
    }
    // From now on the scene plays a saved map (built by `map`, when given): what a scene
    // built while the editor's map was chosen would have had from its start.
    SavedMapSource* playSavedMap(PrefabMap* map = nullptr) {
        if (source) destroy(source->gameObject());
        GameObject* g = createObject("SavedMapSource");
        auto* saved = g->addComponent<SavedMapSource>();
        saved->map = map;
        source = saved;
        return saved;
    }
    static void frame(double dt = 1.0 / 60.0) { World::get().frame(dt); }
    static void run(double seconds, double dt = 1.0 / 60.0) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) World::get().frame(dt);
    }
};

}  // namespace td::coretest
