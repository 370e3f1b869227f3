// The gameplay scene as the game loads it (content/scenes/Gameplay.json): its controller is
// handed the HUD's own objects, a build without presentation has no HUD, and a broken
// reference in the file is a load error naming it.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/base/Log.h"
#include "engine/ui/SceneFile.h"
#include "game/core/GameplayScene.h"
#include "game/core/IngameCamera.h"
#include "game/core/IngameShopUI.h"
#include "game/core/RatePrompt.h"
#include "game/shared/Doll.h"

namespace td {
namespace {

// Gives each test an empty active scene for buildGameplay() to fill, and drops cached scene files
// afterwards.
class GameplaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::get().reset();
        World::get().newScene("Gameplay");
        coretest::useTempPrefs();
    }
    void TearDown() override {
        // The broken text that a test puts in through useText() must not reach the next test's
        // load.
        SceneFile::clearCache();
        World::get().reset();
    }
    // An unreadable file becomes empty text, which the caller's search for the eject path then
    // reports.
    static std::string fileText() { return Resources::loadText("scenes/Gameplay.json").value_or(""); }
};

TEST_F(GameplaySceneTest, TheControllerGetsTheHudsObjectsAndPlaysALevel) {
    GameController* gc = buildGameplay(*World::get().activeScene(), GameplaySetup{});
    ASSERT_NE(gc, nullptr);
    coretest::GameplayScene::run(0.2);
    // Stops here if a reference is unset, since the lines below dereference them.
    ASSERT_TRUE(gc->ejectButton && gc->useKitButton && gc->propsButton && gc->lbCount);
    // Comparing the whole path shows that the controller holds the object inside the HUD, not
    // merely one with the same name.
    EXPECT_EQ(gc->ejectButton->path(), "UIs/Hud/Simulating/GroupBottomSimulating/Eject");
    EXPECT_EQ(gc->useKitButton->path(), "UIs/Hud/Simulating/GroupBottomSimulating/UseKit");
    EXPECT_EQ(gc->lbCount->name, "lbCount");
    EXPECT_EQ(gc->ingameShopUI->gameObject()->name, "SelectionList");
    EXPECT_EQ(gc->iCamera->gameObject()->name, "Main Camera");
    EXPECT_NE(gc->getComponent<RatePrompt>()->rateText.get(), nullptr);
    // Nothing to eject from on foot, no kit to use: both stay hidden before and after a launch.
    EXPECT_FALSE(gc->ejectButton->activeInHierarchy());
    EXPECT_EQ(gc->State(), GAMESTATE::PREGAME_READY);
    ASSERT_TRUE(gc->currentDoll);
    EXPECT_EQ(gc->iCamera->doll.get(), gc->currentDoll.get()) << "the camera follows the doll the controller made";
    gc->startSimulate(1);
    coretest::GameplayScene::run(0.5);
    EXPECT_EQ(gc->State(), GAMESTATE::SIMULATING);
    EXPECT_FALSE(gc->ejectButton->activeInHierarchy());
    EXPECT_FALSE(gc->useKitButton->activeInHierarchy());
}

TEST_F(GameplaySceneTest, WithoutPresentationThereIsNoHud) {
    // False leaves the presentation out; the default setup in the test above builds it.
    GameController* gc = buildGameplay(*World::get().activeScene(), GameplaySetup{false});
    ASSERT_NE(gc, nullptr);
    coretest::GameplayScene::frame();
    EXPECT_EQ(findObject("UIs"), nullptr);
    EXPECT_EQ(findObject("PlayMusic"), nullptr);
    EXPECT_FALSE(gc->ejectButton);
    EXPECT_TRUE(gc->currentDoll) << "the launch itself is all there";
}

TEST_F(GameplaySceneTest, ABrokenReferenceInTheFileFailsTheLoadNamingIt) {
    const std::string text = fileText();
    // The quotes are part of the search, so it matches a complete JSON string and not the start of
    // a longer path.
    const std::string eject = "\"UIs/Hud/Simulating/GroupBottomSimulating/Eject\"";
    ASSERT_NE(text.find(eject), std::string::npos);
    // Each case replaces the first occurrence of from with to and expects error in the log. The
    // first misspells the path, so it leads to no object. The second removes the key together with
    // its comma, which leaves valid JSON and tests the missing reference rather than a syntax
    // error.
    struct Case {
        std::string from, to, error;
    } cases[] = {
        {eject, "\"UIs/Hud/Simulating/GroupBottomSimulating/Ejct\"",
         "/components/0/ejectButton: no object at \"UIs/Hud/Simulating/GroupBottomSimulating/Ejct\" in this scene"},
        {"\"ejectButton\": " + eject + ",", "", "/components/0/ejectButton: required, but not set"},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so the faults do not add up.
        std::string broken = text;
        const size_t at = broken.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        broken.replace(at, c.from.size(), c.to);
        // Clears what the previous case left behind before the new text goes in under the same
        // scene name.
        SceneFile::clearCache();
        SceneFile::useText("Gameplay", broken);
        // A new capture for each case, opened before the build, so a message from the previous
        // case cannot satisfy these checks.
        LogCapture log;
        EXPECT_EQ(buildGameplay(*World::get().activeScene(), GameplaySetup{}), nullptr);
        EXPECT_TRUE(log.contains("scenes/Gameplay.json: /objects/")) << c.error;
        EXPECT_TRUE(log.contains(c.error)) << c.error;
        // One frame passes before the search, so objects the failed load has marked for removal
        // can go. No controller may be left behind.
        coretest::GameplayScene::frame();
        EXPECT_EQ(findObjectOfType<GameController>(true), nullptr);
    }
}

}  // namespace
}  // namespace td
