// Start-up and scene loading: the splash's 8 s of game time, one loader and one start-up
// component for the run, the bar within 894 px, the 0.1 time scale after every load.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/frontend/FrontendRules.h"
#include "game/frontend/LoadUIAsync.h"
#include "tests/frontend/FrontendFixture.h"

namespace td {
namespace {

using testing_frontend::FrontendTest;
using StartupTest = FrontendTest;

// No active scene reads as an empty name, so the tests can compare strings without a null check.
std::string activeScene() { return World::get().activeScene() ? World::get().activeScene()->name() : ""; }

// Has to run before a test's first load. The splash scene holds nothing but a GameLoaderStart, so
// loading it is enough to begin the start-up sequence.
void registerTestScenes() {
    World::registerScene("SplashTest", [](Scene&) { createObject("GameLoaderStart")->addComponent<GameLoaderStart>(); });
    World::registerScene("Menu", [](Scene&) { createObject("MenuMarker"); });
    // A scene with a few resources to preload, so its load takes frames and reports progress.
    World::registerScene("Gameplay", [](Scene&) { createObject("GameplayMarker"); },
                         {"UI/Hud", "UI/RateDialog", "UI/SelectionList", "UI/Menu", "UI/LuckySpin"});
}

TEST_F(StartupTest, SplashStaysEightSecondsOfGameTimeThenTheMenuLoads) {
    registerTestScenes();
    ASSERT_TRUE(World::get().loadScene("SplashTest"));
    frames(1);
    ASSERT_EQ(activeScene(), "SplashTest");
    // 7.9 s of game time: still the splash (no tap skips it).
    frames(474);
    EXPECT_EQ(activeScene(), "SplashTest");
    ASSERT_NE(GameLoaderStart::instance, nullptr);
    EXPECT_FALSE(GameLoaderStart::instance->finished);
    // The splash has run 1 + 474 frames, about 7.92 s, so this window ends near 8.42 s and a late
    // menu fails as surely as an early one.
    EXPECT_TRUE(runUntil([] { return activeScene() == "Menu"; }, 0.5));
    frames(2);
    EXPECT_TRUE(GameLoaderStart::instance->finished);
}

TEST_F(StartupTest, SplashFollowsTheTimeScale) {
    registerTestScenes();
    ASSERT_TRUE(World::get().loadScene("SplashTest"));
    frames(1);
    Time::setTimeScale(0.5f);
    // 8 s of real time at half speed is 4 s of game time.
    frames(480);
    EXPECT_EQ(activeScene(), "SplashTest");
    // About 4 s of game time are left, which take 8 s at half speed; the other half second is
    // room.
    EXPECT_TRUE(runUntil([] { return activeScene() == "Menu"; }, 8.5));
}

TEST_F(StartupTest, ASecondStartUpComponentOrLoaderDestroysItself) {
    registerTestScenes();
    ASSERT_TRUE(World::get().loadScene("SplashTest"));
    frames(1);
    GameLoaderStart* first = GameLoaderStart::instance;
    ASSERT_NE(first, nullptr);
    GameObject* second = createObject("GameLoaderStart2");
    second->addComponent<GameLoaderStart>();
    // Kept as a Ref because the object is expected to be destroyed, and a raw pointer could not be
    // asked about that afterwards.
    Ref<GameObject> secondRef(second);
    // Fetched before the other loader is added, so this is the earlier one and the one that must
    // remain.
    LoadUIAsync* loader = LoadUIAsync::ensure();
    GameObject* otherLoader = createObject("LoadUIAsync2");
    otherLoader->addComponent<LoadUIAsync>();
    Ref<GameObject> otherRef(otherLoader);
    frames(2);
    EXPECT_FALSE(secondRef) << "the later start-up component destroys its object";
    EXPECT_FALSE(otherRef) << "the later loader destroys its object";
    EXPECT_EQ(GameLoaderStart::instance, first);
    EXPECT_EQ(LoadUIAsync::instance, loader);
    EXPECT_EQ(LoadUIAsync::ensure(), loader);
    // The sequence runs once: the menu loads once after 8 s.
    int menuLoads = 0;
    std::string last = activeScene();
    // 720 frames are 12 s, well past the 8 s mark, so a second sequence begun a frame later would
    // still show up here.
    for (int i = 0; i < 60 * 12; ++i) {
        frames(1);
        // Counts the change into the menu, so the many frames spent there add one and not
        // hundreds.
        if (activeScene() != last && activeScene() == "Menu") ++menuLoads;
        last = activeScene();
    }
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(StartupTest, TheSplashLeavesAnotherSceneAlone) {
    registerTestScenes();
    ASSERT_TRUE(World::get().loadScene("SplashTest"));
    frames(1);
    World::get().loadScene("Gameplay");
    // Nine seconds carry the test past the moment when the splash would have loaded the menu.
    frames(60 * 9);
    EXPECT_EQ(activeScene(), "Gameplay") << "a run that left the splash keeps its scene";
}

TEST_F(StartupTest, LoaderShowsTheOverlayGrowsTheBarAndLeavesTimeAtOneTenth) {
    registerTestScenes();
    LoadUIAsync* loader = LoadUIAsync::ensure();
    ASSERT_TRUE(loader->mask);
    ASSERT_TRUE(loader->sprProg);
    frames(1);
    EXPECT_FALSE(loader->mask->activeSelf());
    // Starts from 1 so that the 0.1 read below can come only from the load.
    Time::setTimeScale(1);
    loader->LoadGameplay();  // "gameplay": names ignore case
    EXPECT_TRUE(loader->loading());
    EXPECT_TRUE(loader->mask->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    float widest = 0;
    int grew = 0;
    float last = 0;
    // The 120 frame limit keeps a load that never ends from hanging the test; the check after the
    // loop then reports it.
    for (int i = 0; i < 120 && loader->loading(); ++i) {
        frames(1);
        const float w = loader->sprProg->width();
        EXPECT_LE(w, front::kProgressFullWidth);
        EXPECT_EQ(w, std::round(w)) << "whole pixels";
        // A bar that jumped from nothing to full width would grow once, so more than one growth
        // proves widths in between.
        if (w > last) ++grew;
        last = w;
        widest = std::max(widest, w);
    }
    EXPECT_FALSE(loader->loading());
    EXPECT_EQ(activeScene(), "Gameplay");
    EXPECT_GT(grew, 1) << "the bar follows the load's progress";
    EXPECT_FALSE(loader->mask->activeSelf()) << "the overlay goes once the scene is in place";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f) << "until the new scene sets its own";
    // The loader and its overlay survive the change.
    EXPECT_EQ(LoadUIAsync::instance, loader);
}

TEST_F(StartupTest, ASecondLoadDuringALoadIsIgnored) {
    registerTestScenes();
    LoadUIAsync* loader = LoadUIAsync::ensure();
    loader->LoadGameplay();
    // Capturing starts after the first load, so the "ignored" line must come from the second call.
    LogCapture log;
    loader->LoadMenu();
    EXPECT_TRUE(log.contains("ignored"));
    runUntil([&] { return !loader->loading(); }, 5);
    frames(3);
    EXPECT_EQ(activeScene(), "Gameplay");
    // An unknown scene is an error line, not a load.
    LogCapture log2;
    // registerTestScenes gives this call no scene to find, so it is refused at once, and the new
    // capture counts this call's errors alone.
    loader->LoadGameEditorMode();
    EXPECT_FALSE(loader->loading());
    EXPECT_EQ(log2.errorCount(), 1);
}

TEST(ProgressBar, WidthIsProgressTimes894RoundedHalfToEven) {
    // 0.25 * 894 is 223.5 and goes to the even 224, while 0.75 * 894 is 670.5 and goes down to the
    // even 670, where rounding halves up would give 671. Progress outside 0 to 1 is held to the
    // ends, and NaN counts as no progress.
    const struct {
        float progress;
        int32_t width;
    } cases[] = {{0, 0}, {1, 894}, {0.5f, 447}, {0.25f, 224}, {0.75f, 670}, {1.5f, 894}, {-1, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(front::progressBarWidth(c.progress), c.width) << c.progress;
}

}  // namespace
}  // namespace td
