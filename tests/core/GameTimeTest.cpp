// Game time: slow motion lengths and restarts, pitch events only during a launch,
// the pause, and the scene-content time setters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CoreTestKit.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Collects the pitches raised by OnGameTimeChange in the order they arrive. The callback holds
// this object's address, so a Pitches must stay where it was constructed. Since values is declared
// before sub, it exists before the first event can arrive and outlives the subscription.
struct Pitches {
    std::vector<float> values;
    Subscription sub;
    explicit Pitches(GameTimeManager* m) : sub(m->OnGameTimeChange.subscribe([this](float p) { values.push_back(p); })) {}
};

// Real seconds until the time scale is back to 1, at 60 frames per second.
double realSecondsUntilNormal(double limit = 10) {
    const double start = Time::unscaledTime();
    // The limit counts frames, 600 by default, so a scale that never returns to 1 yields about 10
    // s and fails the caller's check instead of hanging the test.
    for (int i = 0; i < limit * 60 && Time::timeScale() != 1.0f; ++i) GameplayScene::frame();
    return Time::unscaledTime() - start;
}

TEST(GameTimeTest, SlowMotionLastsTwiceItsGameTimeInRealTime) {
    const float durations[] = {0.5f, 1.0f, 2.0f};
    for (float d : durations) {
        World::get().reset();
        GameplayScene scene;
        scene.gc->setState(GAMESTATE::SIMULATING);
        Pitches p(scene.time);
        scene.time->slowTime(d);
        EXPECT_EQ(Time::timeScale(), 0.5f);
        // The physics step shrinks with the scale: 1/60 times 0.5 is 1/120, which keeps the same
        // number of steps per real second.
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 120.0f);
        // At half speed, d seconds of game time take 2 * d real seconds, so 0.5 lasts 1 s. Two
        // frames of slack cover the rounding to whole frames.
        EXPECT_NEAR(realSecondsUntilNormal(), 2 * d, 2.0 / 60) << d;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 60.0f);
        // The pitch is not the time scale: half speed raises 0.75, and the return to normal raises
        // 1. Each is raised once.
        EXPECT_EQ(p.values, (std::vector<float>{0.75f, 1.0f})) << d;
    }
}

TEST(GameTimeTest, ASecondSlowdownRestartsTheFullDuration) {
    GameplayScene scene;
    scene.gc->setState(GAMESTATE::SIMULATING);
    scene.time->slowTime(0.5f);
    GameplayScene::run(0.6);  // 0.3 s of game time
    scene.time->slowTime(0.5f);
    const double second = Time::time();
    while (Time::timeScale() != 1.0f) GameplayScene::frame();
    // Measured on the game clock, so the full 0.5 is expected. Without the restart, only the 0.2 s
    // left of the first slowdown would pass.
    EXPECT_NEAR(Time::time() - second, 0.5, 1.0 / 60);
}

TEST(GameTimeTest, SlowMotionBeforeTheLaunchRaisesNoPitchEvent) {
    GameplayScene scene;
    scene.gc->setState(GAMESTATE::PREGAME_READY);
    Pitches p(scene.time);
    scene.time->slowTime(0.5f);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    // Runs past the end of the slowdown, because the return to normal could raise an event too.
    realSecondsUntilNormal();
    EXPECT_TRUE(p.values.empty());
}

TEST(GameTimeTest, StopTimeKeepsTheSlowStepUntilNormalTime) {
    GameplayScene scene;
    scene.gc->setState(GAMESTATE::SIMULATING);
    scene.time->slowTime(0.5f);
    scene.time->StopTime();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Longer than the one real second the slowdown would need at half speed. The step must still
    // be the slow one afterwards, until normalTime() restores it.
    GameplayScene::run(3);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 120.0f);
    scene.time->normalTime();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 60.0f);
}

TEST(GameTimeTest, ASecondManagerRemovesItself) {
    GameplayScene scene;
    Ref<GameObject> extra(createObject("Time2"));
    extra->addComponent<GameTimeManager>();
    GameplayScene::frame();
    EXPECT_FALSE(extra);
    EXPECT_EQ(GameTimeManager::instance, scene.time);
}

// Real seconds the time scale stays at 0, at 60 frames per second.
double realSecondsFrozen() {
    const double start = Time::unscaledTime();
    // Gives up after 60 frames, so a freeze that never ends reads as about 1 s and one that never
    // began as 0. Both fall outside the caller's bounds.
    for (int i = 0; i < 60 && Time::timeScale() == 0; ++i) GameplayScene::frame();
    return Time::unscaledTime() - start;
}

TEST(GameTimeTest, AHitPauseFreezesForItsRealTimeAndGivesBackTheScaleItFound) {
    struct Case {
        const char* what;
        float scaleBefore;
    };
    for (const Case& c : {Case{"normal speed", 1.0f}, Case{"slow motion", 0.5f}}) {
        GameplayScene scene;
        scene.gc->setState(GAMESTATE::SIMULATING);
        // Two seconds of game time outlast the hit pause, so 0.5 is still the scale to give back.
        if (c.scaleBefore < 1) scene.time->slowTime(2);
        const double gameTime = Time::time();
        scene.time->hitPause(0.065f);
        EXPECT_EQ(Time::timeScale(), 0.0f) << c.what;
        EXPECT_TRUE(scene.time->hitPaused());
        // If this call added to the first, the freeze would near 0.13 s. If it saved the current
        // scale of 0 as the one to restore, the game would stay frozen.
        scene.time->hitPause(0.065f);  // one at a time
        const double frozen = realSecondsFrozen();
        // 0.065 s is 3.9 frames, so the thaw is due around the fourth, at 0.067 s.
        EXPECT_GE(frozen, 0.05) << c.what;
        EXPECT_LE(frozen, 0.08) << c.what;
        EXPECT_FLOAT_EQ(Time::timeScale(), c.scaleBefore) << c.what;
        EXPECT_NEAR(Time::time() - gameTime, 0, 1.0 / 60 * c.scaleBefore + 1e-9) << c.what << ": the game clock stood still";
    }
}

TEST(GameTimeTest, AHitPauseLeavesThePlayersPauseAndANewGameAlone) {
    {
        GameplayScene scene;
        scene.gc->setState(GAMESTATE::SIMULATING);
        scene.time->hitPause(0.065f);
        scene.gc->pauseGame();
        // Well past the 0.065 s, so the end of the hit pause has had its chance to lift the
        // player's pause.
        GameplayScene::run(0.2);
        EXPECT_EQ(Time::timeScale(), 0.0f) << "still paused";
        scene.gc->resumeGame();
        // The player paused while the scale was already 0, yet resuming must give 1 and not that
        // 0.
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
    {
        GameplayScene scene;
        scene.gc->setState(GAMESTATE::SIMULATING);
        scene.time->hitPause(0.065f);
        scene.time->normalTime();  // a new game
        GameplayScene::run(0.2);
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
    {
        GameplayScene scene;
        scene.gc->setState(GAMESTATE::PREGAME_READY);
        scene.time->hitPause(0.065f);
        EXPECT_EQ(Time::timeScale(), 1.0f) << "only while a launch runs";
        scene.gc->setState(GAMESTATE::SIMULATING);
        // The state is SIMULATING by now, so it is the value that gets refused. NaN needs its own
        // case because every ordered comparison with it is false.
        scene.time->hitPause(NAN);
        scene.time->hitPause(-1);
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST(GameTimeTest, SlowTimeOnHitCrawlsForFortyRealSecondsOnce) {
    World::get().newScene("Test");
    auto* s = createObject("Trigger")->addComponent<SlowTimeOnHit>();
    s->onTriggerEnter(nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f);
    GameplayScene::run(20);
    s->onTriggerEnter(nullptr);  // ignored: the crawl is not restarted
    // 40.05 s in total, just past the end of the first crawl. Had the second hit restarted it,
    // about 20 s would remain and the scale would still be 0.1.
    GameplayScene::run(20.05);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST(GameTimeTest, SceneContentSetsTimeScaleAndStep) {
    World::get().newScene("Test");
    createObject("SetTime")->addComponent<SetTime>();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    // Starts from a step other than the expected one, so the check below proves that
    // SetTimeFixedTime changed it.
    Time::setFixedDeltaTime(0.02f);
    createObject("Step")->addComponent<SetTimeFixedTime>();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01666667f);
}

}  // namespace
}  // namespace td
