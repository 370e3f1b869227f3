// The power bar: the sweep while the launch button is held, and which buttons show
// in each phase of a launch.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/base/Log.h"
#include "game/core/PowerBar.h"
#include "game/objects/Level.h"

namespace td {
namespace {

using coretest::GameplayScene;

struct Bar {
    PowerBar* bar;
    GameObject *skeddle, *reset, *ready;
    Bar() {
        bar = createObject("PowerBar")->addComponent<PowerBar>();
        skeddle = createObject("Skeddle");
        reset = createObject("Reset");
        ready = createObject("Ready");
        bar->skeddle.reset(skeddle);
        bar->reset.reset(reset);
        bar->ready.reset(ready);
    }
    std::array<bool, 3> buttons() const { return {skeddle->activeSelf(), reset->activeSelf(), ready->activeSelf()}; }
};

TEST(PowerBarTest, HoldingSweepsUpAndBackDown) {
    struct Case {
        int frames;  // frames the button is held, at 60 per second
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {1, 0.0f, 0.001f},    // released at once: nothing gained
        {34, 0.99f, 0.02f},   // about 0.56 s: near full
        {66, 0.07f, 0.03f},   // about 1.1 s: back near empty
        {100, 0.93f, 0.05f},  // and up again
    };
    for (const Case& c : cases) {
        World::get().reset();
        GameplayScene scene;
        Bar b;
        GameplayScene::frame();
        b.bar->skeddleDown();
        for (int i = 0; i < c.frames; ++i) {
            GameplayScene::frame();
            EXPECT_GE(b.bar->Value(), 0.0f);
            EXPECT_LE(b.bar->Value(), 1.0f);
        }
        const float v = b.bar->Value();
        b.bar->skeddleUp();
        EXPECT_NEAR(v, c.expected, c.tolerance) << c.frames;
        EXPECT_EQ(scene.gc->State(), GAMESTATE::SIMULATING);
    }
}

TEST(PowerBarTest, ButtonsFollowThePhasesAndResetShowsTenGameSecondsIn) {
    GameplayScene scene;
    Bar b;
    GameplayScene::frame();
    EXPECT_EQ(b.buttons(), (std::array<bool, 3>{true, false, false}));
    b.bar->propsplacing();
    EXPECT_EQ(b.buttons(), (std::array<bool, 3>{false, false, true}));
    LogCapture log;
    b.bar->simulating();
    EXPECT_TRUE(log.contains("Start Simulate"));
    EXPECT_EQ(b.buttons(), (std::array<bool, 3>{false, false, false}));
    Time::setTimeScale(0.5f);  // slow motion: ten game seconds take twenty real ones
    GameplayScene::run(19.5);
    EXPECT_FALSE(b.reset->activeSelf());
    GameplayScene::run(0.6);
    EXPECT_TRUE(b.reset->activeSelf());
    b.bar->prepare();
    EXPECT_EQ(b.buttons(), (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(b.bar->Value(), 0.0f);
}

TEST(PowerBarTest, PreparingCancelsAPendingResetButton) {
    GameplayScene scene;
    Bar b;
    GameplayScene::frame();
    b.bar->simulating();
    GameplayScene::run(5);
    b.bar->prepare();
    GameplayScene::run(6);
    EXPECT_FALSE(b.reset->activeSelf());
}

TEST(PowerBarTest, ResetAndReadyReachTheController) {
    coretest::registerLevel();
    GameplayScene scene;
    Bar b;
    GameplayScene::frame();
    // Ready leaves prop placement.
    scene.gc->selectProps();
    ASSERT_EQ(scene.gc->State(), GAMESTATE::PREGAME_PROPS);
    b.bar->readySkeddle();
    EXPECT_EQ(scene.gc->State(), GAMESTATE::PREGAME_READY);

    // Reset ends a running launch: a new game on a fresh copy of the level.
    b.bar->skeddleDown();
    GameplayScene::frame();
    b.bar->skeddleUp();
    ASSERT_EQ(scene.gc->State(), GAMESTATE::SIMULATING);
    const Ref<Level> before = scene.gc->currentLevel;
    ASSERT_TRUE(before);
    b.bar->resetSkeddle();
    GameplayScene::frame();
    EXPECT_EQ(scene.gc->State(), GAMESTATE::PREGAME_READY);
    EXPECT_FALSE(before) << "the old level copy stays";
    EXPECT_TRUE(scene.gc->currentLevel);
}

}  // namespace
}  // namespace td
