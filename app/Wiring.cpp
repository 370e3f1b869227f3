// Connects the command line to the game's parts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Commands.h"
#include "app/Frontend.h"
#include "engine/base/Log.h"
#include "engine/platform/PrefsCommand.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Automation.h"
#include "engine/ui/Button.h"
#include "engine/base/World.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#include "engine/platform/Web.h"
#include "game/ads/AdsApplovinManager.h"
#include "game/ads/AnalyticsCommand.h"
#include "game/ads/HouseAdPresenter.h"
#include "game/core/GameplayScene.h"
#include "game/core/ReplayCommand.h"
#include "game/core/ReplayShelf.h"
#include "game/core/SaveNotice.h"
#include "game/core/SimulateCommand.h"
#include "game/editor/EditorScene.h"
#include "game/editor/MapsCommand.h"
#include "game/frontend/FrontClock.h"
#include "game/frontend/FrontendScenes.h"
#include "game/frontend/Showcase.h"
#include "game/objects/HazardBench.h"
#include "game/progress/CatalogueCommand.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/LangPack.h"

namespace td::app {

int runPrefs(const std::vector<std::string>& args) { return runPrefsCommand(args); }

int runCatalogue(const std::vector<std::string>& args) { return runCatalogueCommand(args); }

int runSimulate(const std::vector<std::string>& args) { return runSimulateCommand(args); }

int runAnalytics(const std::vector<std::string>& args) { return runAnalyticsCommand(args); }

int runMaps(const std::vector<std::string>& args) { return runMapsCommand(args); }

int runReplay(const std::vector<std::string>& args) {
    // Like a simulation, a replay keeps nothing: the process ends once its answer is out.
    const int status = runReplayCommand(args);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

void keepReplaysIn(const std::string& dir) { replay_shelf::keepEvery(dir); }

void installServices(const Options& o) {
    const std::filesystem::path data = Paths::dataDir();
    ServiceSettings settings = ServiceSettings::load(data);
    if (!o.script.empty()) {
        // A scenario brings its own advert settings beside it; one that brings none runs
        // without adverts, so nothing it did not expect covers the screen.
        std::filesystem::path side = o.script;
        side.replace_extension(".services.json");
        std::error_code ec;
        if (std::filesystem::exists(side, ec)) {
            settings = ServiceSettings::readFile(side);
            settings.applyEnvironment();
            // A remote-settings file named relative to the scenario.
            const std::string& url = settings.remote.url;
            if (!url.empty() && url.find("://") == std::string::npos)
                settings.remote.url = web::fileUrl(std::filesystem::absolute(side.parent_path() / url).string());
        } else {
            settings.ads.fillRate = 0;
        }
    }
    Services::installLocal(data, std::move(settings));
}

void applyLanguage(const std::string& code) {
    if (!code.empty()) setLanguageOverride(parseLanguage(code));
}
void registerScenes() {
    // Each area defines the set-up steps its scene files name and registers its scenes
    // (content/scenes/; docs/scenes.md).
    registerShowcaseScene();
    registerHazardBenchScene();
    registerGameplayScene();
    registerFrontendScenes();
    registerEditorScene();
}

void createRunObjects() {
    PlayerPersistentData::ensure();
    if (!GameFlowData::instance()) createObject("GameFlowData")->addComponent<GameFlowData>();
    SaveNotice::ensure();
    ensureAdObjects();
    // The start-up app-open advert, asked for once the network has one.
    GameObject* aoa = createObject("CheckAOA");
    dontDestroyOnLoad(aoa);
    aoa->addComponent<CheckAOA>()->destroyWhenDone = true;

    // Every button clicks, while the player's sound switch is on.
    GameObject* ui = createObject("UiSound");
    dontDestroyOnLoad(ui);
    Ref<AudioSource> click = ui->addComponent<AudioSource>();
    Button::clickSound = [click](const Button&) {
        PlayerPersistentData* data = PlayerPersistentData::instance();
        if (click && (!data || data->Sound())) click->playOneShot("button_click");
    };
}

bool startScript(const Options& o) {
    // Scenarios may set the front end's clock ("clock set", "clock advance").
    Automation::onClockSet = [](const std::string& text) {
        int32_t f[5];
        if (!FrontClock::parse(text, f)) return false;
        FrontClock::setLocal(f[0], f[1], f[2], f[3], f[4]);
        return true;
    };
    Automation::onClockAdvance = [](double s) { FrontClock::advance(s); };
    return Automation::start(o.script, o.screenshotDir);
}
int scriptStatus() { return Automation::exitStatus(); }

}  // namespace td::app
