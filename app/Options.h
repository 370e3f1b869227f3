#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td::app {

struct Options {
    bool headless = false;
    int64_t frames = -1;  // -1: until the game quits
    std::optional<uint64_t> seed;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    std::string dataDir;
    bool freshData = false;
    std::string lang;
    std::string scene;
    std::string script;
    std::string screenshot;
    std::string screenshotDir;
    bool mute = false;
    bool stats = false;  // --stats: the frame-time overlay from the start (F3 toggles it)
    std::string replayDir;  // --replay-dir: every finished launch's replay is written there
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: refuse to start (exit status 2)
};

ParseResult parseOptions(const std::vector<std::string>& args);
// True for the options that take a value (--frames N, --data-dir DIR, ...).
bool optionTakesValue(const std::string& option);
// The --help text, one line per option.
std::string usage();

}  // namespace td::app
