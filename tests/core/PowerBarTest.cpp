// The power bar: the sweep while the launch button is held, and which buttons show
// in each phase of a launch.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Widget.h"
#include "game/core/PowerBar.h"
#include "game/objects/Level.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Drives a power bar by hand through the phases of a launch, one 60th of a second per frame. Bar
// builds it with plain objects as its buttons, hint and mark, so the tests can read which of them
// are active. A press starts the sweep, frames move it, and the release either launches through
// the scene's controller or, after a tap, shows the hint. A GameplayScene has to exist before the
// release, since the launch shows in that scene's controller.
struct Bar {
    PowerBar* bar;
    GameObject *skeddle, *reset, *ready, *hint, *mark;
    Bar() {
        GameObject* g = createObject("PowerBar");
        g->addComponent<Widget>();
        bar = g->addComponent<PowerBar>();
        skeddle = createObject("Skeddle");
        reset = createObject("Reset");
        ready = createObject("Ready");
        hint = createObject("Hint");
        mark = createObject("FullMark");
        bar->skeddle.reset(skeddle);
        bar->reset.reset(reset);
        bar->ready.reset(ready);
        bar->hint.reset(hint);
        bar->fullMark.reset(mark);
    }
    // With 0 frames the press and release meet with no frame between them, the shortest tap there
    // is.
    void hold(int frames) {
        bar->skeddleDown();
        for (int i = 0; i < frames; ++i) GameplayScene::frame();
        bar->skeddleUp();
    }
    std::array<bool, 3> buttons() const { return {skeddle->activeSelf(), reset->activeSelf(), ready->activeSelf()}; }
};

TEST(PowerBarTest, HoldingSweepsUpAndBackDown) {
    struct Case {
        int frames;  // frames the button is held, at 60 per second
        float expected;
        float tolerance;
    };
    // The values fit a steady sweep of about 0.57 s each way. Held for 66 frames, or 1.1 s, the
    // bar has gone up once and is nearly down again: 2 - 1.1 / 0.57 is about 0.07. The tolerance
    // is wider for the longer holds, where a small difference in speed adds up.
    const Case cases[] = {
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
        // Read while the button is still held, so the launch cannot change it.
        const float v = b.bar->Value();
        b.bar->skeddleUp();
        EXPECT_NEAR(v, c.expected, c.tolerance) << c.frames;
        EXPECT_EQ(scene.gc->State(), GAMESTATE::SIMULATING);
    }
}

TEST(PowerBarTest, ATapLaunchesNothingAndShowsTheHintInstead) {
    for (int frames : {0, 1, 3, 7}) {  // up to about 0.12 s: a tap, not a launch
        GameplayScene scene;
        Bar b;
        Prefs::setInt(PowerBar::kHintSeenKey, 1);  // even a player who knows gets the reminder
        GameplayScene::frame();
        EXPECT_FALSE(b.hint->activeSelf());
        b.hold(frames);
        EXPECT_EQ(scene.gc->State(), GAMESTATE::PREGAME_READY) << frames;
        EXPECT_TRUE(b.hint->activeSelf()) << frames;
        EXPECT_EQ(b.bar->Value(), 0.0f);
        GameplayScene::run(PowerBar::kTapHintSeconds + 0.1);
        EXPECT_FALSE(b.hint->activeSelf()) << "the reminder goes away again";
    }
}

TEST(PowerBarTest, TheHintShowsUntilTheFirstRealLaunchThenNever) {
    {
        GameplayScene scene;
        Bar b;
        GameplayScene::run(1);
        EXPECT_TRUE(b.hint->activeSelf()) << "a new player sees it";
        b.bar->skeddleDown();
        GameplayScene::frame();
        EXPECT_FALSE(b.hint->activeSelf()) << "not while holding";
        // With the frame above this makes 21 frames, or 0.35 s, well past the 7 frames that still
        // count as a tap.
        for (int i = 0; i < 20; ++i) GameplayScene::frame();
        b.bar->skeddleUp();
        EXPECT_EQ(scene.gc->State(), GAMESTATE::SIMULATING);
        EXPECT_TRUE(PowerBar::hintSeen());
        GameplayScene::frame();
        EXPECT_FALSE(b.hint->activeSelf());
    }
}

TEST(PowerBarTest, AStoredFirstLaunchKeepsTheHintAway) {
    GameplayScene scene;
    Prefs::setInt(PowerBar::kHintSeenKey, 1);
    Bar b;
    GameplayScene::run(1);
    EXPECT_FALSE(b.hint->activeSelf());
}

TEST(PowerBarTest, FullPowerLightsTheMarkAndTheBarFadesDuringTheFlight) {
    GameplayScene scene;
    Bar b;
    GameplayScene::frame();
    b.bar->skeddleDown();
    bool litAtTop = false, litBelow = false;
    // 60 frames are one second: the bar reaches the top after about 0.57 s and then comes most of
    // the way down, so the mark is watched both at the top and well below it.
    for (int i = 0; i < 60; ++i) {
        GameplayScene::frame();
        if (b.bar->fullLit()) (b.bar->Value() >= 0.97f ? litAtTop : litBelow) = true;
    }
    EXPECT_TRUE(litAtTop);
    EXPECT_FALSE(litBelow);
    b.bar->skeddleUp();
    b.bar->simulating();  // what the HUD does on the launch
    GameplayScene::frame();
    EXPECT_FALSE(b.bar->fullLit());
    // One frame in, the fade has only begun, so the bar must not vanish at once.
    EXPECT_GT(b.bar->alpha(), 0.9f);
    GameplayScene::run(PowerBar::kFadeSeconds + 0.1);
    EXPECT_FLOAT_EQ(b.bar->alpha(), 0) << "gone once the doll flies";
    b.bar->prepare();
    GameplayScene::run(PowerBar::kFadeSeconds + 0.1);
    EXPECT_FLOAT_EQ(b.bar->alpha(), 1) << "back for the next launch";
    b.bar->propsplacing();
    GameplayScene::run(PowerBar::kFadeSeconds + 0.1);
    EXPECT_FLOAT_EQ(b.bar->alpha(), 0) << "out of the way of the prop slots";
    b.bar->prepare();
    GameplayScene::run(PowerBar::kFadeSeconds + 0.1);
    EXPECT_FLOAT_EQ(b.bar->alpha(), 1);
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
    // 19.5 real seconds are 9.75 game seconds, just short of ten; the 0.6 that follow bring it to
    // 10.05.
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
    // Five and six seconds make eleven since the launch, past the ten at which the button would
    // have shown.
    GameplayScene::run(6);
    EXPECT_FALSE(b.reset->activeSelf());
}

TEST(PowerBarTest, ResetAndReadyReachTheController) {
    // Registered before the scene is made, so the controller has a level to load and later copy
    // again.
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
    b.hold(20);
    ASSERT_EQ(scene.gc->State(), GAMESTATE::SIMULATING);
    // A Ref turns false once its object is destroyed, so it can show below that the old copy is
    // gone; a plain pointer could not.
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
