#include "app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/Commands.h"
#include "app/FrameStats.h"
#include "app/Frontend.h"
#include "app/Options.h"
#include "app/Signals.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/PrefsCommand.h"
#include "engine/platform/Web.h"
#include "engine/platform/Worker.h"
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

// A scenario must be a file this process can read (a folder "ran" as an empty scenario).
bool scriptReadable(const std::string& path, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) why = "does not exist";
    else if (!std::filesystem::is_regular_file(path, ec)) why = "is not a file";
    else if (!std::ifstream(path).good()) why = "cannot be read";
    return why.empty();
}

// The end of every run that gets to its loop: what the game still holds is written and
// the store is copied to its last-good backup before it is closed.
void closeStore() {
    if (Prefs::pendingCount() > 0) Prefs::flush();
    Prefs::backup();
    Prefs::close();
}

int runGame(const Options& o) {
    if (std::string why; !o.script.empty() && !scriptReadable(o.script, why)) {
        std::cerr << "--script: \"" << o.script << "\" " << why << "\n";
        return 2;
    }
    if (o.seed) Random::seed(*o.seed);
    web::init();  // here, on the main thread, before any service starts a worker
    struct JoinWorkers {
        ~JoinWorkers() { Worker::joinAll(); }  // on every way out, early ones too
    } joinWorkers;
    if (!prepareData(o)) return 2;
    keepReplaysIn(o.replayDir);
    installServices(o);
    applyLanguage(o.lang);

    // SDL's handlers would only post a quit event, which a headless run never reads; the
    // game's own were installed first thing (run()).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (const int sig = signals::received()) {
        // Asked to stop while starting: no window is opened for nothing.
        closeStore();
        return 128 + sig;
    }
    std::unique_ptr<Host> host = o.headless ? makeHeadlessHost(o) : makeWindowHost(o);
    if (!host) return 1;

    registerScenes();
    createRunObjects();
    const std::string scene = firstScene(o);
    if (scene.empty() || !World::get().loadScene(scene)) {
        log::error("No scene to start in" + (scene.empty() ? std::string() : ": \"" + scene + "\""));
        closeStore();
        return 2;
    }
    if (!o.script.empty() && !startScript(o)) return 2;

    std::optional<FrameStats> stats(std::in_place, host->renderer(), o.stats);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int64_t frame = 0; (o.frames < 0 || frame < o.frames) && !signals::received(); ++frame) {
        if (!host->pumpEvents()) break;
        if (Input::getKeyDown(SDLK_F3)) stats->toggle();
        const auto began = Clock::now();
        double dt = kHeadlessFrame;
        if (!o.headless) {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        World::get().frame(dt);
        stats->frameDone(std::chrono::duration<double>(Clock::now() - began).count());
        if (World::get().quitRequested()) break;
        if (!o.headless) host->pace(last);
    }
    if (!o.screenshot.empty()) host->screenshot(o.screenshot);
    // How often a frame took longer than its physics steps may cover (the launch soak reads it).
    if (!o.headless)
        log::info("Slow frames: " + std::to_string(World::get().slowFrames()) + " of " +
                  std::to_string(Time::frameCount()));
    const int status = scriptStatus();
    World::get().reset();
    // Every background job (a request, a timer, a worker's answer) ends before anything it
    // might touch is torn down; then the services go, writing the events still queued.
    Worker::joinAll();
    Services::clear();
    const int sig = signals::received();
    if (sig) Prefs::setBusyTimeout(200);  // asked to stop: do not wait long for a locked store
    closeStore();
    stats.reset();  // its overlay belongs to the host's renderer
    host.reset();
    signals::uninstall();
    return sig ? 128 + sig : status;
}

// The catalogue command reads no saves; --help and --data-dir are taken here so that
// every subcommand accepts them.
int catalogueCommand(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    for (size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == "--help" || argsIn[i] == "-h") {
            std::cout << "usage: tumbledoll catalogue [--json] [--data-dir DIR]\n"
                         "Prints the catalogue: pools with ids, names and prices, levels in list order with\n"
                         "their missions, achievements; --json prints the same as JSON.\n";
            return 0;
        }
        if (argsIn[i] == "--data-dir") {
            if (i + 1 >= argsIn.size() || argsIn[i + 1].empty()) {
                std::cerr << "catalogue: --data-dir needs a folder\n";
                return 2;
            }
            Paths::setDataDirOverride(argsIn[++i]);
            continue;
        }
        args.push_back(argsIn[i]);
    }
    return runCatalogue(args);
}

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    // Keeps nothing (its store lives in memory): once its report is out, a process of its own
    // ends without taking the world and its caches down piece by piece.
    bool leavesWithoutTeardown = false;
};

constexpr Command kCommands[] = {{"prefs", runPrefs},
                                 {"catalogue", catalogueCommand},
                                 {"simulate", runSimulate, true},
                                 {"analytics", runAnalytics},
                                 {"maps", runMaps},
                                 {"replay", runReplay}};

// Runs a subcommand; `globals` are the options written before its name.
int runCommand(const Command& cmd, const std::vector<std::string>& globals, std::vector<std::string> rest) {
    ParseResult parsed = parseOptions(globals);
    if (parsed.error.empty()) {
        for (size_t i = 0; i < globals.size(); i += optionTakesValue(globals[i]) ? 2 : 1) {
            const std::string& a = globals[i];
            if (a != "--data-dir" && a != "--lang" && a != "--help" && a != "-h") {
                parsed.error = a + " does not apply to the " + cmd.name + " command (see tumbledoll " + cmd.name +
                               " --help)";
                break;
            }
        }
    }
    if (!parsed.error.empty()) {
        std::cerr << parsed.error << "\n";
        return 2;
    }
    const Options& g = parsed.options;
    if (!g.dataDir.empty()) Paths::setDataDirOverride(g.dataDir);
    applyLanguage(g.lang);
    if (g.help) rest.insert(rest.begin(), "--help");
    return cmd.run(rest);
}

}  // namespace

namespace {
bool g_ownsProcess = false;
}

int run(int argc, char** argv) {
    // Before anything else: a SIGTERM in the first moments of start-up ends the run cleanly
    // (with 128 + 15) instead of by the default action. The commands below take the default
    // actions back, since they have no frame loop to read the flag.
    signals::install();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Options may come before a subcommand: skip them (and their values) to find it.
    size_t i = 0;
    while (i < args.size() && args[i].rfind("-", 0) == 0) i += optionTakesValue(args[i]) ? 2 : 1;
    if (i < args.size()) {
        for (const Command& cmd : kCommands) {
            if (args[i] != cmd.name) continue;
            signals::uninstall();
            const int status =
                runCommand(cmd, std::vector<std::string>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i)),
                           std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()));
            if (g_ownsProcess && cmd.leavesWithoutTeardown) {
                std::cout.flush();
                std::cerr.flush();
                std::fflush(nullptr);
                std::_Exit(status);
            }
            return status;
        }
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
    const int status = runGame(parsed.options);
    if (g_ownsProcess)
        signals::finishing();
    else
        signals::uninstall();
    if (const int sig = signals::received(); sig && status != 128 + sig) return 128 + sig;
    return status;
}

int runProcess(int argc, char** argv) {
    g_ownsProcess = true;
    return run(argc, argv);
}

}  // namespace td::app
