// The pause panel's switches write the store, show their state, and the sound switch
// silences the running game at once (the music loop and everything else).
#include <gtest/gtest.h>

#include <AL/al.h>

#include "CoreTestKit.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSprite.h"
#include "game/core/PauseSwitches.h"
#include "game/core/PlayMusic.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Drives the pause panel of a loaded HUD in a running gameplay scene and follows its clicks
// outward: to the saved setting, to the switch's sprite, and for sound to the device's mute, the
// listener gain and the music source. The steps build on one another: sound goes off in one pause
// and on again in the next, and the music is checked after each of those resumes.
TEST(PauseSwitchesTest, SwitchesWriteTheStoreAndTheSoundSwitchSilencesTheGame) {
    AudioDevice::enable();
    ASSERT_TRUE(AudioDevice::get().available()) << "run with ALSOFT_DRIVERS=null";
    GameplayScene scene;
    auto* music = createObject("PlayMusic")->addComponent<PlayMusic>();
    // Set before the first frame, so the music has its controller by the time that frame runs.
    music->gc.reset(scene.gc);  // as the scene file hands it the controller
    GameObject* hud = ui::loadScreen("UI/Hud", ui::makeCanvas("UIs", 10)->gameObject());
    ASSERT_NE(hud, nullptr);
    GameplayScene::frame();
    ASSERT_TRUE(music->source->isPlaying()) << "the loop plays in a launch";

    scene.gc->pauseGame();
    GameplayScene::frame();
    EXPECT_TRUE(music->source->isPaused()) << "a pause holds the music";
    GameObject* sound = hud->find("Pause/Panel/Sound");
    GameObject* slow = hud->find("Pause/Panel/Slow");
    ASSERT_TRUE(sound && slow);
    auto sprite = [](GameObject* g) { return g->getComponent<UiSprite>()->sprite; };
    EXPECT_EQ(sprite(sound), PauseSwitches::kSoundOn);
    EXPECT_EQ(sprite(slow), PauseSwitches::kSlowOn);

    PlayerPersistentData* data = PlayerPersistentData::ensure();
    auto listener = [] {
        // The start value of -1 is one no listener gain can have, so a query that writes nothing
        // fails both the zero check and the above-zero check below.
        ALfloat g = -1;
        alGetListenerf(AL_GAIN, &g);
        return g;
    };
    sound->getComponent<Button>()->click();
    EXPECT_FALSE(data->Sound());
    // The fallback of 1 makes a key that was never written read as on, so 0 proves the click
    // stored it.
    EXPECT_EQ(Prefs::getInt(prefkey::Sound, 1), 0);
    EXPECT_EQ(sprite(sound), PauseSwitches::kSoundOff);
    EXPECT_TRUE(AudioDevice::get().muted());
    EXPECT_EQ(listener(), 0.0f) << "what already rings stops too";
    // Off means stopped, not merely held: a paused source would pass a check on isPlaying alone.
    EXPECT_FALSE(music->source->isPlaying() || music->source->isPaused());
    scene.gc->resumeGame();
    GameplayScene::frame();
    EXPECT_FALSE(music->source->isPlaying()) << "no music with the sound off";

    scene.gc->pauseGame();
    sound->getComponent<Button>()->click();
    EXPECT_TRUE(data->Sound());
    EXPECT_GT(listener(), 0.0f);
    scene.gc->resumeGame();
    GameplayScene::frame();
    EXPECT_TRUE(music->source->isPlaying());

    scene.gc->pauseGame();
    slow->getComponent<Button>()->click();
    EXPECT_FALSE(data->Slow());
    EXPECT_EQ(sprite(slow), PauseSwitches::kSlowOff);
    slow->getComponent<Button>()->click();
    EXPECT_TRUE(data->Slow());

    destroy(music->gameObject());
    GameplayScene::frame();
    EXPECT_FALSE(AudioDevice::get().muted()) << "the scene's hold on the output ends with it";
}

}  // namespace
}  // namespace td
