// Game time: slow motion lengths and restarts, pitch events only during a launch,
// the pause, and the scene-content time setters.
#include <gtest/gtest.h>

#include <vector>

#include "CoreTestKit.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Records the pitch values in order. The callback holds this, so the object must not move while it
// is subscribed.
struct Pitches {
    std::vector<float> values;
    Subscription sub;
    explicit Pitches(GameTimeManager* m) : sub(m->OnGameTimeChange.subscribe([this](float p) { values.push_back(p); })) {}
};

// Real seconds until the time scale is back to 1, at 60 frames per second.
double realSecondsUntilNormal(double limit = 10) {
    const double start = Time::unscaledTime();
    // The limit caps the loop at 600 frames by default, so a slowdown that never ends returns
    // about 10 seconds and fails the caller's check.
    for (int i = 0; i < limit * 60 && Time::timeScale() != 1.0f; ++i) GameplayScene::frame();
    return Time::unscaledTime() - start;
}

// At half speed, 0.5 seconds of game time take 1 real second. The physics step shrinks from 1/60
// to 1/120 with the scale, which keeps the number of steps per real second the same.
TEST(GameTimeTest, SlowMotionLastsTwiceItsGameTimeInRealTime) {
    const float durations[] = {0.5f, 1.0f, 2.0f};
    for (float d : durations) {
        World::get().reset();
        GameplayScene scene;
        // Pitch events are raised only in this state. The slowdown then gives 0.75 and the return
        // to normal 1.0.
        scene.gc->setState(GAMESTATE::SIMULATING);
        Pitches p(scene.time);
        scene.time->slowTime(d);
        EXPECT_EQ(Time::timeScale(), 0.5f);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 120.0f);
        EXPECT_NEAR(realSecondsUntilNormal(), 2 * d, 2.0 / 60) << d;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 60.0f);
        EXPECT_EQ(p.values, (std::vector<float>{0.75f, 1.0f})) << d;
    }
}

TEST(GameTimeTest, ASecondSlowdownRestartsTheFullDuration) {
    GameplayScene scene;
    scene.gc->setState(GAMESTATE::SIMULATING);
    scene.time->slowTime(0.5f);
    GameplayScene::run(0.6);  // 0.3 s of game time
    // 0.2 seconds of game time were still left. The second call must give the full 0.5 again and
    // not add to the rest or keep it.
    scene.time->slowTime(0.5f);
    const double second = Time::time();
    while (Time::timeScale() != 1.0f) GameplayScene::frame();
    EXPECT_NEAR(Time::time() - second, 0.5, 1.0 / 60);
}

TEST(GameTimeTest, SlowMotionBeforeTheLaunchRaisesNoPitchEvent) {
    GameplayScene scene;
    scene.gc->setState(GAMESTATE::PREGAME_READY);
    Pitches p(scene.time);
    scene.time->slowTime(0.5f);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    realSecondsUntilNormal();
    EXPECT_TRUE(p.values.empty());
}

TEST(GameTimeTest, StopTimeKeepsTheSlowStepUntilNormalTime) {
    GameplayScene scene;
    scene.gc->setState(GAMESTATE::SIMULATING);
    scene.time->slowTime(0.5f);
    scene.time->StopTime();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Game time stands still at scale 0, so the slowdown cannot run out here, although 3 real
    // seconds are longer than the 1 it needs.
    GameplayScene::run(3);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 120.0f);
    scene.time->normalTime();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 60.0f);
}

TEST(GameTimeTest, ASecondManagerRemovesItself) {
    GameplayScene scene;
    // The reference turns false once its object is destroyed, which shows that the whole object
    // goes and not just the component.
    Ref<GameObject> extra(createObject("Time2"));
    extra->addComponent<GameTimeManager>();
    GameplayScene::frame();
    EXPECT_FALSE(extra);
    EXPECT_EQ(GameTimeManager::instance, scene.time);
}

TEST(GameTimeTest, SlowTimeOnHitCrawlsForFortyRealSecondsOnce) {
    World::get().newScene("Test");
    auto* s = createObject("Trigger")->addComponent<SlowTimeOnHit>();
    s->onTriggerEnter(nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f);
    GameplayScene::run(20);
    s->onTriggerEnter(nullptr);  // ignored: the crawl is not restarted
    // The crawl has now run 40.05 real seconds. Had the second hit restarted it at 20, it would
    // last until 60 and the scale would still be 0.1.
    GameplayScene::run(20.05);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST(GameTimeTest, SceneContentSetsTimeScaleAndStep) {
    World::get().newScene("Test");
    createObject("SetTime")->addComponent<SetTime>();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    // Moves the step away from the expected value first, so the check can only pass if the
    // component sets it.
    Time::setFixedDeltaTime(0.02f);
    createObject("Step")->addComponent<SetTimeFixedTime>();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01666667f);
}

}  // namespace
}  // namespace td
