/*
 * Drives the engine's time scale and physics step. Slow motion and the hit pause run as separate
 * routines over that one shared clock: slow motion ends through normalTime(), while the pause puts
 * back only the scale, and only if it is still zero. Pitch listeners are told of a change only
 * while a launch is simulating. The small scene components at the end write the same clock
 * directly, so the last writer wins.
 */
#include "game/shared/GameTimeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "game/shared/Doll.h"
#include "game/shared/Launch.h"

namespace td {

TD_REGISTER_COMPONENT(GameTimeManager)
TD_REGISTER_COMPONENT(SlowTimeOnHit)
TD_REGISTER_COMPONENT(SetTime)
TD_REGISTER_COMPONENT(SetTimeFixedTime)

void GameTimeManager::awake() { claimInstance(this, instance, false); }

void GameTimeManager::start() { Time::setFixedDeltaTime(fixedDeltaTime); }

void GameTimeManager::onDestroy() { releaseInstance(this, instance); }

bool GameTimeManager::launchRunning() const {
    const Launch* l = launchOf(*this);
    return l && l->State() == GAMESTATE::SIMULATING;
}

void GameTimeManager::normalTime() {
    Time::setTimeScale(globalTime);
    Time::setFixedDeltaTime(fixedDeltaTime);
    if (launchRunning()) OnGameTimeChange(globalTime);
}

Routine GameTimeManager::slowRoutine(float time) {
    // Scale and step shrink together, so physics keeps its number of steps per real second: with
    // the defaults, scale 0.5 and step 1/120 s still give 60.
    Time::setTimeScale(globalTime * slowAmount);
    Time::setFixedDeltaTime(fixedDeltaTime * slowAmount);
    co_await seconds(time);
    cSlow = 0;
    normalTime();
}

void GameTimeManager::slowTime(float time) {
    if (cSlow) stopRoutine(cSlow);
    // A routine always waits at least one frame, so the id stays valid until its wait ends.
    cSlow = startRoutine(slowRoutine(time));
    // The pitch drops less than the speed: a slowAmount of 0.5 gives 0.75.
    if (launchRunning()) OnGameTimeChange(slowAmount * 1.5f);
}

void GameTimeManager::StopTime() { Time::setTimeScale(0); }

void GameTimeManager::resetForNewGame() {
    stopAllRoutines();
    cSlow = 0;
    // A stopped freezeRoutine never reaches its own clearing of this flag, and hitPause would then
    // refuse every later blow.
    frozen_ = false;
}

Routine GameTimeManager::freezeRoutine(float realSeconds, float resumeScale) {
    frozen_ = true;
    Time::setTimeScale(0);
    co_await td::realSeconds(realSeconds);
    frozen_ = false;
    // A pause or a new game took over the clock while it stood still: leave it to them.
    if (Time::timeScale() == 0 && launchRunning()) Time::setTimeScale(resumeScale);
}

void GameTimeManager::hitPause(float realSeconds) {
    // Written as a negated comparison so that a NaN scale is refused too.
    if (frozen_ || !launchRunning() || !(Time::timeScale() > 0)) return;
    if (!std::isfinite(realSeconds) || realSeconds <= 0) return;
    startRoutine(freezeRoutine(std::min(realSeconds, 0.25f), Time::timeScale()));
}

// ---------------- SlowTimeOnHit ----------------

void SlowTimeOnHit::reflect(TypeBuilder<SlowTimeOnHit>& t) { t.field("menuDummy", &SlowTimeOnHit::menuDummy); }

Routine SlowTimeOnHit::crawl() {
    Time::setTimeScale(0.1f);
    Time::setFixedDeltaTime(0.002f);
    co_await realSeconds(40);
    Time::setTimeScale(1);
    Time::setFixedDeltaTime(0.02f);
}

void SlowTimeOnHit::onTriggerEnter(Collider*) {
    if (slowing) return;
    slowing = true;
    stopAllRoutines();
    startRoutine(crawl());
}

// ---------------- SetTime / SetTimeFixedTime ----------------

void SetTime::awake() { Time::setTimeScale(0.1f); }

void SetTimeFixedTime::onEnable() { Time::setFixedDeltaTime(0.01666667f); }
void SetTimeFixedTime::start() { Time::setFixedDeltaTime(0.01666667f); }

}  // namespace td
