#include "game/shared/ProgressLink.h"

#include "engine/assets/Prefab.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/PlayerPersistentData.h"

namespace td::progress_link {

namespace {
struct Fallback {
    int32_t simulateCount = 0;
};
Fallback& fallback() {
    static Fallback f;
    return f;
}

// Gives nullptr for a pool without a content folder, so callers must check before appending an id.
const char* folderOf(SHOP_TYPE p) {
    switch (p) {
        case SHOP_TYPE::DOLL: return "Dolls/Doll";
        case SHOP_TYPE::VEHICLE: return "Vehicles/Vehicle";
        case SHOP_TYPE::KIT: return "Kits/Kit";
        case SHOP_TYPE::PROP: return "Props/Prop";
        default: return nullptr;
    }
}

// The null and negative checks come first, since the path is built by appending to the folder:
// DOLL with id 3 looks for "Dolls/Doll3".
bool pathExists(SHOP_TYPE pool, int32_t id) {
    const char* folder = folderOf(pool);
    return folder && id >= 0 && Resources::exists(folder + std::to_string(id));
}
}  // namespace

GameObject* poolTemplate(SHOP_TYPE pool, int32_t id) {
    // A live catalogue's answer is final: a null from it does not lead to a try by path.
    if (GameFlowData* g = GameFlowData::instance()) return g->getPrefab(pool, id);
    return pathExists(pool, id) ? Resources::load(folderOf(pool) + std::to_string(id)) : nullptr;
}

bool poolHas(SHOP_TYPE pool, int32_t id) {
    if (GameFlowData* g = GameFlowData::instance()) return g->findItem(pool, id) != nullptr;
    return pathExists(pool, id);
}

GameObject* levelTemplateById(int32_t levelID) {
    if (GameFlowData* g = GameFlowData::instance()) {
        const CatalogueLevel* l = g->findLevel(levelID);
        return l ? l->getTemplate() : nullptr;
    }
    if (levelID < 0) return nullptr;
    const std::string path = "Levels/Level" + std::to_string(levelID);
    return Resources::exists(path) ? Resources::load(path) : nullptr;
}

bool levelExists(int32_t levelID) {
    if (GameFlowData* g = GameFlowData::instance()) return g->findLevel(levelID) != nullptr;
    return levelID >= 0 && Resources::exists("Levels/Level" + std::to_string(levelID));
}

GameObject* levelTemplate() {
    GameFlowData* g = GameFlowData::instance();
    // Without a chosen level this falls to id 0, which still goes through the catalogue if one is
    // live.
    if (g && g->levelPrefab) return g->levelPrefab.get();
    return levelTemplateById(0);
}

bool soundOn() {
    if (PlayerPersistentData* p = PlayerPersistentData::instance()) return p->Sound();
    // A missing key reads as 1, so sound starts on; a stored value other than 1 means off.
    return Prefs::getInt(prefkey::Sound, 1) == 1;
}

int32_t coin() { return PlayerPersistentData::ensure()->Coin(); }
void addCoin(int64_t delta) { PlayerPersistentData::ensure()->addCoin(delta); }

int32_t rateTheGame() { return Prefs::getInt("RateTheGame", 0); }
void setRateTheGame(int32_t value) { Prefs::setInt("RateTheGame", value); }
int32_t rateType() { return Prefs::getInt("RateType", 0) == 1 ? 1 : 0; }  // the dialog's two forms

void updateAchievement(ACHIEVEMENT id, int64_t amount) {
    if (GameFlowData* g = GameFlowData::instance()) g->UpdateAchievement(id, amount);
}

void countLaunch() {
    if (GameFlowData* g = GameFlowData::instance()) ++g->simulateCount;
    else ++fallback().simulateCount;
}

// Reads the same counter countLaunch() raises; counts made without a catalogue are not carried
// over once one appears.
int32_t simulateCount() {
    if (GameFlowData* g = GameFlowData::instance()) return g->simulateCount;
    return fallback().simulateCount;
}

void setLoadLevelsList(bool on) {
    if (GameFlowData* g = GameFlowData::instance()) g->loadLevelsList = on;
}

void resetForTests() { fallback() = Fallback{}; }

}  // namespace td::progress_link
