#pragma once
// A replay run headless: the gameplay scene built without a HUD, the record's game made and
// its actions carried out at their steps, one step a frame, to the launch's end; optionally
// filmed off-screen into an animated WebP. The replay command and the tests run replays here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/core/LaunchRecorder.h"
#include "game/core/ReplayRecord.h"

namespace td {

struct ReplayRunOptions {
    // Stop at the first check that differs (a verify has its answer then).
    bool stopAtDivergence = false;
    // A clip of the launch, from the moment it leaves to its end: the file, its size and
    // frames a second. A headless renderer of that size draws it.
    std::string clipPath;
    int clipWidth = 640, clipHeight = 360, clipFps = 30;
    // The clip's longest length in seconds (0: to the launch's end); the run stops there.
    double clipSeconds = 0;
    // How far the clip has come, 0..1 (called with every frame it takes).
    std::function<void(double)> progress;
};

struct ReplayRunResult {
    // Why it could not be played at all (the record does not fit this game): "" when it ran.
    std::string refused;
    bool ended = false;  // the launch came to its end
    std::optional<LaunchRecorder::Divergence> divergence;
    ReplayRecord replayed;  // what the run recorded as it went
    int clipFrames = 0;
    std::string clipError;
};

// Plays `r` (read and checked with replay_json::read) from a clean engine and a throw-away
// store; the world is reset afterwards.
ReplayRunResult runReplay(const ReplayRecord& r, const ReplayRunOptions& o);

}  // namespace td
