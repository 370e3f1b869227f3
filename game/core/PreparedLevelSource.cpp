/*
 * Acts as its scene's LevelSource from awake, where it installs itself, to onDestroy, where it
 * withdraws. spawnLevel destroys the level it is handed and instantiates the chosen template
 * again. level_ remembers that copy, which is how the score calls know the levelID to use.
 */
#include "game/core/PreparedLevelSource.h"

#include "engine/base/Log.h"
#include "game/frontend/LoadUIAsync.h"
#include "game/objects/Level.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/shared/Doll.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(PreparedLevelSource)

void PreparedLevelSource::awake() { gameObject()->scene()->install<LevelSource>(*this, this); }

void PreparedLevelSource::onDestroy() {
    if (Scene* s = gameObject()->scene()) s->uninstall<LevelSource>(this);
}

Level* PreparedLevelSource::spawnLevel(Level* previous) {
    if (previous) destroy(previous->gameObject());
    // Cleared before the template check, so a failed spawn leaves no level remembered and
    // bestScore then gives 0.
    level_.reset();
    GameObject* templ = progress_link::levelTemplate();
    if (!templ) {
        log::errorOnce("No level to play");
        return nullptr;
    }
    level_.reset(instantiate(templ, Vec3(0, 0, 0), Quat(1, 0, 0, 0))->getComponent<Level>());
    return level_.get();
}

void PreparedLevelSource::clearLevel(Level* level) {
    if (level) destroy(level->gameObject());
    level_.reset();
}

std::optional<Vec3> PreparedLevelSource::spawnPoint(const Level* level, bool onVehicle) const {
    // No level means no spawn point at all, which the caller must tell apart from a point at the
    // origin.
    if (!level) return std::nullopt;
    return onVehicle ? level->vehicleSpawn : level->noVehicleSpawn;
}

void PreparedLevelSource::nextPose(Doll& doll) { doll.nextPose(); }

int64_t PreparedLevelSource::bestScore() const {
    return level_ ? PlayerPersistentData::ensure()->getBestScore(level_->levelID) : 0;
}

bool PreparedLevelSource::recordScore(int64_t total) {
    return PlayerPersistentData::ensure()->setBestScore(level_ ? level_->levelID : 0, total);
}

void PreparedLevelSource::leaveToList() {
    if (LoadUIAsync::instance) LoadUIAsync::instance->LoadMenu();
}

}  // namespace td
