/*
 * Plays a saved map as a level, taken either from a carried copy in memory or from the stored
 * editor data. Once playCarried has set carried_, spawning, the doll, the score and current all
 * use that copy. Otherwise they look up the entry whose id is id_level_current. mapDoll also
 * refreshes posDoll, which spawnPoint returns, so the doll has to be asked for before the spawn
 * point.
 */
#include "game/editor/SavedMapSource.h"

#include "engine/assets/Prefab.h"
#include "game/ads/ApplovinBridge.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/PrefabMap.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/objects/Level.h"
#include "game/shared/Doll.h"

namespace td {

TD_REGISTER_COMPONENT(SavedMapSource)

void SavedMapSource::reflect(TypeBuilder<SavedMapSource>& t) {
    t.field("map", &SavedMapSource::map).field("posDoll", &SavedMapSource::posDoll);
}

void SavedMapSource::awake() { gameObject()->scene()->install<LevelSource>(*this, this); }

void SavedMapSource::onDestroy() {
    // The scene may already be gone at this point, and then there is nothing to uninstall from.
    if (Scene* s = gameObject()->scene()) s->uninstall<LevelSource>(this);
}

Level* SavedMapSource::spawnLevel(Level*) {
    PrefabMap* builder = map.get();
    // Without a builder there is nowhere to put the objects, so the caller gets null.
    if (!builder) return nullptr;
    // The level that stands ready for maps is made once; every spawn rebuilds the map in it.
    if (!builder->level)
        if (GameObject* t = Resources::load("Levels/MapLevel"))
            builder->level.reset(instantiate(t, Vec3(0, 0, 0), Quat(1, 0, 0, 0))->getComponent<Level>());
    // The builder clears its earlier objects itself, so spawning again replaces the map instead of
    // doubling it.
    if (carried_) builder->LoadObjects(carried_->record.id, carried_->objects);
    else builder->LoadPrefabInMap(GameDataEditorMode::id_level_current);
    return builder->level.get();
}

void SavedMapSource::clearLevel(Level*) {
    // The map's level stands for every game; what was built in it goes.
    if (PrefabMap* builder = map.get()) builder->DeleteMap();
}

SavedMapSource::Carried SavedMapSource::current() const {
    if (carried_) return *carried_;
    Carried c;
    // Set before the search, so the copy has the right id even when no record matches.
    c.record.id = GameDataEditorMode::id_level_current;
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor())
        if (!e.isDelete && e.id == GameDataEditorMode::id_level_current) c.record = e;
    // Removed objects are left out here, so the carried list holds only standing ones.
    for (const ObjectMapInfo& o : GameDataEditorMode::GetLevelEditorMap(GameDataEditorMode::id_level_current))
        if (o.isExist) c.objects.push_back(o);
    return c;
}

int32_t SavedMapSource::mapDoll() {
    if (carried_) {
        posDoll = carried_->record.posDoll;
        return static_cast<int32_t>(carried_->record.doll);
    }
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor()) {
        if (!e.isDelete && e.id == GameDataEditorMode::id_level_current) {
            posDoll = e.posDoll;
            return static_cast<int32_t>(e.doll);
        }
    }
    // With no matching record posDoll keeps its previous value.
    return 0;
}

int32_t SavedMapSource::dollForNewGame(int32_t) { return mapDoll(); }

// Neither argument matters: the doll starts at the same stored point with or without a vehicle.
std::optional<Vec3> SavedMapSource::spawnPoint(const Level*, bool) const { return posDoll; }

// Reads the map's doll again, which also refreshes posDoll.
void SavedMapSource::nextPose(Doll& doll) { doll.nextPoseEditor(mapDoll()); }

int64_t SavedMapSource::bestScore() const {
    if (carried_) return 0;
    for (const LevelEditor& e : GameDataEditorMode::GetLevelEditor())
        if (e.id == GameDataEditorMode::id_level_current) return e.bestScore;
    return 0;
}

bool SavedMapSource::recordScore(int64_t total) {
    if (carried_) return false;
    // Takes a copy of the entry, so the new score reaches the stored data only through
    // WriteLevelEditor.
    for (LevelEditor entry : GameDataEditorMode::GetLevelEditor()) {
        if (entry.isDelete || entry.id != GameDataEditorMode::id_level_current) continue;
        // An equal score is no new best: with 500 stored, 500 returns false and 501 is written.
        if (entry.bestScore >= total) return false;
        entry.bestScore = total;
        GameDataEditorMode::WriteLevelEditor(entry);
        return true;
    }
    return false;
}

void SavedMapSource::leaveToList() {
    // Set before the load is requested, so the flag is already in place when the editor scene
    // starts.
    GameDataEditorMode::isBackToLevelCurrent = true;
    if (LoadUIAsync::instance) LoadUIAsync::instance->LoadGameEditorMode();
    // Back to the map list from a played map: an interstitial when the gap allows (none
    // when the owed one just showed).
    if (ApplovinBridge::instance) ApplovinBridge::instance->ShowInterAdsApplovin(nullptr);
}

LevelSource::Rules SavedMapSource::rules() const {
    Rules r;
    r.paysCoins = false;
    r.countsProgress = false;
    r.scattersObstacles = false;
    r.remembersChoices = false;
    r.mayBeLocked = false;
    r.backToEditor = true;
    return r;
}

}  // namespace td
