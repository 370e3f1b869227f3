#include "game/editor/EditorScene.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/ui/UiBuilder.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/editor/MapGallery.h"
#include "game/editor/PinchAndZoom.h"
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
    // The editor's own interstitial countdown (switched on by the palette).
    if (!AdsControllerEditor::instance) buildAdsCountdownEditor();
}

template <class T>
T* comp(GameObject* g) {
    return g ? g->getComponent<T>() : nullptr;
}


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
    UIMainGame* panels = addEditorPanels(canvas->gameObject());
    // The gallery, then the dialogs above everything else on the canvas.
    GameObject* gallery = ui::loadScreen("UI/PanelGridLevel", canvas->gameObject());
    GameObject* finished = ui::loadScreen("UI/PanelMapname", canvas->gameObject());
    GameObject* naming = ui::loadScreen("UI/PanelName", canvas->gameObject());
    GameObject* palette = panels ? panels->panelCreateMap.get() : nullptr;
    if (panels) {
        panels->panelGridLevel.reset(gallery);
        panels->panelNameMap.reset(finished);
        panels->panelName.reset(naming);
        if (auto* p = comp<UIPanelCreatMap>(palette)) p->panelRealize.reset(finished);
    }
    if (auto* g = comp<UIGirdLevel>(gallery)) {
        g->panelNameLevel.reset(naming);
        g->canvas.reset(canvas->gameObject());
    }
    if (auto* n = comp<UIPanelName>(naming)) {
        n->uIGirdLevel.reset(gallery);
        n->panelCreatMap.reset(palette);
        n->panelGridLevel.reset(gallery);
    }
    if (auto* f = comp<UIPanelMapName>(finished)) f->panelName.reset(naming);
    // While the gallery or a dialog is shown the map's camera stays still.
    if (PinchAndZoom* cam = PinchAndZoom::instance) {
        cam->panelGridLevel.reset(gallery);
        cam->panelMapName.reset(finished);
        cam->panelName.reset(naming);
    }
    return gc;
}

void registerEditorScene() {
    World::registerScene("editor", [](Scene& s) { buildEditor(s); }, {kSceneFile});
}

}  // namespace td
