// Connects the command line to the game's parts.
#include "app/Commands.h"
#include "app/Frontend.h"
#include "engine/base/Log.h"
#include "engine/platform/PrefsCommand.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Automation.h"
#include "engine/ui/Button.h"
#include "engine/base/World.h"
#include "game/core/GameplayScene.h"
#include "game/core/SaveNotice.h"
#include "game/core/SimulateCommand.h"
#include "game/frontend/Showcase.h"
#include "game/progress/CatalogueCommand.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/LangPack.h"

namespace td::app {

int runPrefs(const std::vector<std::string>& args) { return runPrefsCommand(args); }

int runCatalogue(const std::vector<std::string>& args) { return runCatalogueCommand(args); }

int runSimulate(const std::vector<std::string>& args) { return runSimulateCommand(args); }

void applyLanguage(const std::string& code) {
    if (!code.empty()) setLanguageOverride(parseLanguage(code));
}
void registerScenes() {
    registerShowcaseScene();
    registerGameplayScene();
}

void createRunObjects() {
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    SaveNotice::ensure();

    // Every button clicks, while the player's sound switch is on.
    GameObject* ui = createObject("UiSound");
    dontDestroyOnLoad(ui);
    Ref<AudioSource> click = ui->addComponent<AudioSource>();
    Button::clickSound = [click](const Button&) {
        PlayerPersistentData* data = PlayerPersistentData::instance();
        if (click && (!data || data->Sound())) click->playOneShot("button_click");
    };
}

bool startScript(const Options& o) { return Automation::start(o.script, o.screenshotDir); }
int scriptStatus() { return Automation::exitStatus(); }

}  // namespace td::app
