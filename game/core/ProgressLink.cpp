#include "game/core/ProgressLink.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"

namespace td::progress_link {

namespace {
struct RunState {
    GameObject* level = nullptr;
    bool sound = true;
    int32_t coin = 0;
    int32_t rate = 0;
    int32_t simulateCount = 0;
    bool loadLevelsList = false;
};
RunState& run() {
    static RunState s;
    return s;
}

const char* folderOf(Pool p) {
    switch (p) {
        case Pool::DOLL: return "Dolls/Doll";
        case Pool::VEHICLE: return "Vehicles/Vehicle";
        case Pool::KIT: return "Kits/Kit";
        case Pool::PROP: return "Props/Prop";
    }
    return "";
}

[[maybe_unused]] const bool registered = [] {
    World::resetHooks().push_back([] { run() = RunState{}; });
    return true;
}();
}  // namespace

GameObject* poolTemplate(Pool pool, int32_t id) {
    if (id < 0) return nullptr;
    const std::string path = folderOf(pool) + std::to_string(id);
    if (!Resources::exists(path)) return nullptr;
    return Resources::load(path);
}

bool poolHas(Pool pool, int32_t id) {
    return id >= 0 && Resources::exists(folderOf(pool) + std::to_string(id));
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

bool soundOn() { return run().sound; }
void setSoundOn(bool on) { run().sound = on; }
int32_t coin() { return run().coin; }
void setCoin(int32_t value) { run().coin = value < 0 ? 0 : value; }

int32_t rateTheGame() { return run().rate; }
void setRateTheGame(int32_t value) { run().rate = value; }

void updateAchievement(int32_t, int64_t) {}
void countLaunch() { ++run().simulateCount; }
int32_t simulateCount() { return run().simulateCount; }
void setLoadLevelsList(bool on) { run().loadLevelsList = on; }
bool loadLevelsList() { return run().loadLevelsList; }

void missionAtStart(Level&) {}
void missionAtEnd(Level&, int64_t, bool) {}

void resetForTests() { run() = RunState{}; }

}  // namespace td::progress_link
