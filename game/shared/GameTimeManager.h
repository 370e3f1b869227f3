#pragma once
// The one owner of time-scale changes in the gameplay scene: normal speed, slow
// motion and the pause. Tells sound sources the pitch to play at.
#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Doll;

class GameTimeManager : public Component {
    TD_COMPONENT(GameTimeManager, Component)
public:
    static inline GameTimeManager* instance = nullptr;

    RoutineId cSlow = 0;
    float globalTime = 1.0f;
    float slowAmount = 0.5f;
    float fixedDeltaTime = 1.0f / 60.0f;
    // Pitch factor for sounds; raised only while a launch runs.
    Event<float> OnGameTimeChange;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void normalTime();
    void slowTime(float time);
    void StopTime();
    // A new game: no slow motion or hit pause of the last one is still waiting to end.
    void resetForNewGame();
    // A freeze of `realSeconds` of real time on the hardest blows (a hit-pause): the time
    // scale drops to 0 and comes back to what it was, unless something changed it in the
    // meantime (the player paused, a new game began). Only while a launch runs, never while
    // time already stands still, and at most one at a time.
    void hitPause(float realSeconds);
    bool hitPaused() const { return frozen_; }

    static void reflect(TypeBuilder<GameTimeManager>& t) {
        t.field("globalTime", &GameTimeManager::globalTime)
            .field("slowAmount", &GameTimeManager::slowAmount)
            .field("fixedDeltaTime", &GameTimeManager::fixedDeltaTime);
    }

private:
    Routine slowRoutine(float time);
    Routine freezeRoutine(float realSeconds, float resumeScale);
    bool launchRunning() const;
    bool frozen_ = false;
};

// Scene content: the first thing entering the trigger slows time to a crawl for 40
// real seconds. Works on the engine settings directly, without the manager.
class SlowTimeOnHit : public Component {
    TD_COMPONENT(SlowTimeOnHit, Component)
public:
    bool slowing = false;
    Ref<Doll> menuDummy;  // the menu's doll; kept for the scene, not used here

    void onTriggerEnter(Collider* other) override;

    static void reflect(TypeBuilder<SlowTimeOnHit>& t);

private:
    Routine crawl();
};

// Scene content: sets the time scale to 0.1 when created.
class SetTime : public Component {
    TD_COMPONENT(SetTime, Component)
public:
    void awake() override;
};

// Scene content: puts the physics step back to 1/60 s when it becomes active and at start.
class SetTimeFixedTime : public Component {
    TD_COMPONENT(SetTimeFixedTime, Component)
public:
    void onEnable() override;
    void start() override;
};

}  // namespace td
