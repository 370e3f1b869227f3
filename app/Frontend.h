#pragma once
// What the frame loop runs on: a window or nothing, and the game's wiring around it.
#include <chrono>
#include <memory>
#include <string>

#include "app/Options.h"

namespace td {
class Renderer;
}

namespace td::app {

class Host {
public:
    virtual ~Host() = default;
    // Feeds input from the platform; false when the player closed the game.
    virtual bool pumpEvents() = 0;
    // Waits out the rest of the frame (windowed runs keep to the target frame rate).
    virtual void pace(std::chrono::steady_clock::time_point frameStart) = 0;
    // Writes the frame on screen as PNG.
    virtual void screenshot(const std::string& path) = 0;
    // What draws the frames.
    virtual Renderer* renderer() = 0;
};

std::unique_ptr<Host> makeHeadlessHost(const Options& o);
std::unique_ptr<Host> makeWindowHost(const Options& o);

// Data folder override and --fresh-data; false when the folder cannot be used.
bool prepareData(const Options& o);
void applyLanguage(const std::string& code);
// The local advert, analytics and remote-settings services, from the data folder's settings
// (a scenario's own "<script>.services.json" when it has one).
void installServices(const Options& o);
// --replay-dir: every finished launch's replay is written into the folder (none when empty).
void keepReplaysIn(const std::string& dir);
// The objects that live for the whole run (player data, catalogue), made once at start-up.
void createRunObjects();
// Registers every scene of the game with the engine.
void registerScenes();
bool startScript(const Options& o);
// 0 unless a scenario failed (then 1).
int scriptStatus();

}  // namespace td::app
