/*
 * Hands a finished launch's figures to the level's mission and to the achievement counters. The
 * two methods share no state; only countLaunch asks the scene's LevelSource for its rules, so the
 * mission is told even where progress does not count.
 */
#include "game/core/LaunchBookkeeping.h"

#include "engine/base/Math.h"
#include "game/objects/Level.h"
#include "game/objects/LevelSource.h"
#include "game/progress/GameAchievement.h"
#include "game/shared/Doll.h"
#include "game/shared/ProgressLink.h"
#include "game/shared/Vehicle.h"

namespace td {

TD_REGISTER_COMPONENT(LaunchBookkeeping)

void LaunchBookkeeping::countMission(Level* level, int64_t totalScore, bool hasVehicle) {
    if (level) level->specialUnlock.AddUnlock(totalScore, hasVehicle);
}

void LaunchBookkeeping::countLaunch(const Doll* d, const Vehicle* vehicle, int64_t totalScore) {
    // Saved maps count no launches and feed no achievements.
    const LevelSource* source = sceneLink<LevelSource>(*this);
    // A scene without a LevelSource is treated like a level that does not count.
    if (!source || !source->rules().countsProgress) return;
    using progress_link::updateAchievement;
    updateAchievement(ACHIEVEMENT::LAUNCHES, 1);
    updateAchievement(ACHIEVEMENT::SCORE, totalScore);
    updateAchievement(ACHIEVEMENT::BONE_BREAKS, d ? static_cast<int64_t>(d->listBreakPart.size()) : 0);
    updateAchievement(ACHIEVEMENT::TORN_PARTS, d ? static_cast<int64_t>(d->listTearedPart.size()) : 0);
    // Air time rounds to the nearest whole number with halves going to even, so 2.5 gives 2; flips
    // drop their fraction, so 1.9 gives 1.
    updateAchievement(ACHIEVEMENT::AIR_SECONDS, d ? roundHalfEven(d->TotalAirTime) : 0);
    updateAchievement(ACHIEVEMENT::FLIPS, d ? truncateTowardZero(d->TotalFlipCount) : 0);
    updateAchievement(ACHIEVEMENT::VEHICLE_PARTS, vehicle ? vehicle->totalBreaks : 0);
    progress_link::countLaunch();
}

}  // namespace td
