#include "game/editor/EditorScene.h"

#include "engine/base/Log.h"
#include "engine/ui/SceneFile.h"
#include "game/ads/AdsController.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/editor/GameEditorController.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/ShopCoinUI.h"
#include "game/progress/UiSounds.h"

namespace td {

namespace {

constexpr const char* kSceneName = "Editor";

// What the editor relies on but does not own: the run's objects, and the editor's own
// interstitial countdown (the palette switches it on).
void runObjects() {
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    ensureAdObjects();
    LoadUIAsync::ensure();
    UiSounds::ensure();
    ShopCoinUI::useInScene(false);  // the gallery shows it, editing hides it
    if (!AdsControllerEditor::instance) buildAdsCountdownEditor();
}

void defineSteps() { SceneFile::defineStep("EditorRun", runObjects); }

}  // namespace

GameEditorController* buildEditor(Scene& scene) {
    defineSteps();
    if (!SceneFile::build(kSceneName, scene)) {
        log::error("The editor scene does not build");
        return nullptr;
    }
    return GameEditorController::instate;
}

void registerEditorScene() {
    defineSteps();
    SceneFile::registerScene(kSceneName);
}

}  // namespace td
