#pragma once
// What the parts of the simulate command share: the throw-away store a run writes to, and
// the clean engine each run starts from.
#include <filesystem>

#include "engine/platform/Prefs.h"
#include "game/core/SimulateCommand.h"

namespace td {

// Isolates the run's stored values from the player's: a throw-away store in memory
// (nothing to sync to disk), the previous store reopened afterwards.
class ScratchPrefs {
public:
    ScratchPrefs() : previous_(Prefs::folder()) { Prefs::openInMemory(); }
    ~ScratchPrefs() {
        if (!previous_.empty()) Prefs::open(previous_);
        else Prefs::close();
    }

private:
    std::filesystem::path previous_;
};

// A fresh engine for one run: the world reset, the seed set, an empty gameplay scene with the
// player data and the catalogue in it.
void setUpRun(const SimulateOptions& o);

}  // namespace td
