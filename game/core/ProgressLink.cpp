/*
 * Backs the launch code's player data with three sources. Coins, sound and the rating values are
 * read from and written to Prefs; the chosen level, launch count and level-list flag live in one
 * in-memory RunState; templates are found by a path made of a folder prefix and an id.
 */
#include "game/core/ProgressLink.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"

namespace td::progress_link {

namespace {
struct RunState {
    GameObject* level = nullptr;
    int32_t simulateCount = 0;
    bool loadLevelsList = false;
};
RunState& run() {
    static RunState s;
    return s;
}

const char* folderOf(SHOP_TYPE p) {
    switch (p) {
        case SHOP_TYPE::DOLL: return "Dolls/Doll";
        case SHOP_TYPE::VEHICLE: return "Vehicles/Vehicle";
        case SHOP_TYPE::KIT: return "Kits/Kit";
        case SHOP_TYPE::PROP: return "Props/Prop";
        default: return nullptr;
    }
}

// The initialiser runs at static initialisation, so the hook needs no set-up call. A world reset
// drops only the level pointer; the launch count and list flag carry on.
[[maybe_unused]] const bool registered = [] {
    // Templates die with the world; so does the remembered level choice.
    World::resetHooks().push_back([] { run().level = nullptr; });
    return true;
}();
}  // namespace

GameObject* poolTemplate(SHOP_TYPE pool, int32_t id) {
    if (!poolHas(pool, id)) return nullptr;
    return Resources::load(folderOf(pool) + std::to_string(id));
}

// Negative ids and pools without a folder stop here, which lets poolTemplate use folderOf's result
// without its own null check.
bool poolHas(SHOP_TYPE pool, int32_t id) {
    const char* folder = folderOf(pool);
    return folder && id >= 0 && Resources::exists(folder + std::to_string(id));
}

GameObject* levelTemplateById(int32_t levelID) {
    if (levelID < 0) return nullptr;
    const std::string path = "Levels/Level" + std::to_string(levelID);
    return Resources::exists(path) ? Resources::load(path) : nullptr;
}

GameObject* levelTemplate() {
    if (!run().level) run().level = levelTemplateById(0);
    return run().level;
}
void setLevelTemplate(GameObject* level) { run().level = level; }

bool soundOn() { return Prefs::getInt("Sound", 1) == 1; }

// A negative stored balance is also written back as 0, so this read can change the store.
int32_t coin() {
    const int32_t c = Prefs::getInt("Coin", 0);
    if (c < 0) {
        Prefs::setInt("Coin", 0);
        return 0;
    }
    return c;
}
void setCoin(int32_t value) { Prefs::setInt("Coin", value); }

int32_t rateTheGame() { return Prefs::getInt("RateTheGame", 0); }
void setRateTheGame(int32_t value) { Prefs::setInt("RateTheGame", value); }
int32_t rateType() { return Prefs::getInt("RateType", 0); }

void updateAchievement(int32_t, int64_t) {}
void countLaunch() { ++run().simulateCount; }
int32_t simulateCount() { return run().simulateCount; }
void setLoadLevelsList(bool on) { run().loadLevelsList = on; }
bool loadLevelsList() { return run().loadLevelsList; }

void missionAtStart(Level&) {}
void missionAtEnd(Level&, int64_t, bool) {}

void resetForTests() { run() = RunState{}; }

}  // namespace td::progress_link
