#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/Commands.h"
#include "app/Frontend.h"
#include "app/Options.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"

namespace td::app {

namespace {

constexpr double kHeadlessFrame = 1.0 / 60.0;

// The scene a run starts in: the one asked for, else the first of the game's own that exists.
std::string firstScene(const Options& o) {
    if (!o.scene.empty()) return o.scene;
    for (const char* name : {"Startup", "Menu", "Gameplay", "showcase"})
        if (World::hasScene(name)) return name;
    return {};
}

int runGame(const Options& o) {
    if (o.seed) Random::seed(*o.seed);
    if (!prepareData(o)) return 2;
    installServices(o);
    applyLanguage(o.lang);

    std::unique_ptr<Host> host = o.headless ? makeHeadlessHost(o) : makeWindowHost(o);
    if (!host) return 1;

    registerScenes();
    createRunObjects();
    const std::string scene = firstScene(o);
    if (scene.empty() || !World::get().loadScene(scene)) {
        log::error("No scene to start in" + (scene.empty() ? std::string() : ": \"" + scene + "\""));
        return 2;
    }
    if (!o.script.empty() && !startScript(o)) return 2;

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int64_t frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
        if (!host->pumpEvents()) break;
        double dt = kHeadlessFrame;
        if (!o.headless) {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        World::get().frame(dt);
        if (World::get().quitRequested()) break;
        if (!o.headless) host->pace(last);
    }
    if (!o.screenshot.empty()) host->screenshot(o.screenshot);
    const int status = scriptStatus();
    World::get().reset();
    return status;
}

}  // namespace

int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
        if (args[0] == "prefs") return runPrefs(std::vector<std::string>(args.begin() + 1, args.end()));
        if (args[0] == "catalogue") return runCatalogue(std::vector<std::string>(args.begin() + 1, args.end()));
        if (args[0] == "simulate") return runSimulate(std::vector<std::string>(args.begin() + 1, args.end()));
        if (args[0] == "analytics") return runAnalytics(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << usage();
        return 0;
    }
    return runGame(parsed.options);
}

}  // namespace td::app
