#include "game/editor/EditorScene.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/ScreenshotHandle.h"
#include "game/editor/UIPanelCreatMap.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/UiSounds.h"

namespace td {

namespace {

constexpr const char* kSceneFile = "Editor/EditorScene";

void runObjects() {
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    ensureAdObjects();
    LoadUIAsync::ensure();
    UiSounds::ensure();
    ShopCoinUI::ensure();
}

// The scene has no gallery yet: it opens the newest map, or a new one when there is none.
class OpenLatestMap : public Component {
    TD_COMPONENT(OpenLatestMap, Component)
public:
    Ref<GameEditorController> controller;
    static void reflect(TypeBuilder<OpenLatestMap>&) {}
    void start() override {
        GameEditorController* gc = controller.get();
        if (!gc || gc->idLevelCurrent != 0) return;
        std::vector<LevelEditor> maps = GameDataEditorMode::GetLevelEditor();
        for (auto it = maps.rbegin(); it != maps.rend(); ++it)
            if (!it->isDelete) return gc->LoadLevelCurrent(it->id, it->name, it->bestScore);
        LevelEditor r;
        r.id = GameDataEditorMode::nextMapId();
        r.name = "No Name";
        r.canPlay = true;
        GameDataEditorMode::WriteLevelEditor(r);
        GameDataEditorMode::setLevelCurrent(r.id + 1);
        gc->LoadLevelCurrent(r.id, r.name, 0);
    }
};
TD_REGISTER_COMPONENT(OpenLatestMap)

}  // namespace

GameEditorController* buildEditor(Scene&) {
    runObjects();
    GameObject* templ = Resources::load(kSceneFile);
    if (!templ) {
        log::error("The editor scene file " + std::string(kSceneFile) + " does not load");
        return nullptr;
    }
    GameObject* world = instantiate(templ, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    world->name = "EditorScene";
    auto* gc = world->getComponent<GameEditorController>();
    Canvas* canvas = ui::makeCanvas("EditorUI", 10);
    if (auto* shot = world->getComponent<ScreenshotHandle>()) shot->canvas.reset(canvas->gameObject());
    addEditorPanels(canvas->gameObject());
    if (gc) createObject("OpenLatestMap")->addComponent<OpenLatestMap>()->controller.reset(gc);
    return gc;
}

void registerEditorScene() {
    World::registerScene("editor", [](Scene& s) { buildEditor(s); }, {kSceneFile});
}

}  // namespace td
