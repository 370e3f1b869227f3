// Sound sources over OpenAL (ALSOFT_DRIVERS=null gives a real device that outputs nothing).
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"

namespace td {
namespace {

// Checks sound sources by reading gain, pitch and looping back from OpenAL. Writing a field takes
// effect by the end of the frame, while a setter acts at once and also reaches one-shots that are
// playing. The device is shared by the whole process, so the test that disables it enables it
// again at the end. Queries start from -1, a value no test expects, so a failed read cannot pass.
float alFloat(unsigned id, ALenum what) {
    ALfloat v = -1;
    alGetSourcef(id, what, &v);
    return v;
}

// A mono sine at 22050 samples a second, so the default 0.2 s gives 4410 samples. The peak of 8000
// stays well inside the 16-bit range.
AudioClipPtr tone(float seconds = 0.2f) {
    std::vector<int16_t> s(static_cast<size_t>(22050 * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.1));
    return AudioClip::fromSamples("tone", std::move(s), 1, 22050);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioDevice::enable();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without a
        // device.
        ASSERT_TRUE(AudioDevice::get().available()) << "run with ALSOFT_DRIVERS=null";
        World::get().newScene("audio");
    }
    AudioSource* makeSource(const std::string& clip = "") {
        GameObject* g = createObject("speaker");
        // The object is inactive while the fields are set, so playOnAwake is already false when it
        // comes alive.
        g->setActive(false);
        auto* s = g->addComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = false;
        g->setActive(true);
        return s;
    }
};

struct LevelCase {
    float volume, pitch;
    bool mute;
    float gain, alPitch;
};
// Volume is held to 0 to 1 and pitch to 0 to kMaxPitch, and NaN counts as 1 for both. Mute brings
// the gain to 0 but leaves the pitch as it is.
const LevelCase kLevels[] = {
    {1, 1, false, 1, 1},
    {0.5f, 0.75f, false, 0.5f, 0.75f},   // slow motion
    {0.1f, 5, false, 0.1f, 5},           // an engine at full revs
    {2, 0, false, 1, 0},                 // volume caps at 1; pitch 0 is the pause
    {-1, -3, false, 0, 0},               // nothing negative reaches OpenAL
    {0.8f, 1e9f, false, 0.8f, AudioSource::kMaxPitch},
    {std::nanf(""), std::nanf(""), false, 1, 1},
    {0.7f, 1.2f, true, 0, 1.2f},
};

TEST_F(AudioTest, FieldWritesReachOpenAlByTheEndOfTheFrame) {
    AudioSource* s = makeSource("hit");
    const unsigned id = s->alSource();
    ASSERT_NE(id, 0u);
    for (const LevelCase& c : kLevels) {
        s->volume = c.volume;
        s->pitch = c.pitch;
        s->mute = c.mute;
        World::get().frame(1.0 / 60);
        EXPECT_FLOAT_EQ(alFloat(id, AL_GAIN), c.gain) << c.volume << " " << c.pitch;
        EXPECT_FLOAT_EQ(alFloat(id, AL_PITCH), c.alPitch) << c.volume << " " << c.pitch;
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
}

TEST_F(AudioTest, SettersApplyAtOnceAndReachOneShots) {
    AudioSource* s = makeSource();
    ASSERT_NE(s->alSource(), 0u);
    // The clip lasts two seconds, so the one-shot still has its voice while the values are read.
    s->playOneShot(tone(2), 0.5f);
    auto ids = s->alSources();
    ASSERT_EQ(ids.size(), 2u);  // the main voice and the one-shot
    s->setVolume(0.6f);
    s->setPitch(0.75f);
    EXPECT_FLOAT_EQ(alFloat(ids[0], AL_GAIN), 0.6f);
    // 0.6 x 0.5 = 0.3: the scale given to the one-shot stays in force when the source's volume
    // changes.
    EXPECT_FLOAT_EQ(alFloat(ids[1], AL_GAIN), 0.3f);  // volume x volumeScale
    EXPECT_FLOAT_EQ(alFloat(ids[1], AL_PITCH), 0.75f);
    s->setMute(true);
    EXPECT_FLOAT_EQ(alFloat(ids[1], AL_GAIN), 0);
    // The setter keeps the old pitch on NaN, whereas NaN written straight to the field plays at 1.
    s->setPitch(std::nanf(""));  // refused
    EXPECT_FLOAT_EQ(s->pitch, 0.75f);
}

TEST_F(AudioTest, PlayStopAndLoop) {
    AudioSource* s = makeSource("engine_loop");
    s->loop = true;
    s->play();
    EXPECT_TRUE(s->isPlaying());
    ALint looping = 0;
    alGetSourcei(s->alSource(), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    s->gameObject()->setActive(false);  // disabling stops too
    // Enabling again does not resume the sound, since playOnAwake is false.
    s->gameObject()->setActive(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheObjectComesAlive) {
    GameObject* g = createObject("music");
    g->setActive(false);
    auto* s = g->addComponent<AudioSource>();
    s->clip = "menu_music";
    s->loop = true;
    EXPECT_FALSE(s->isPlaying());
    g->setActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, MissingClipsLogOnceAndPlayNothing) {
    LogCapture log;
    AudioSource* s = makeSource("no_such_clip");
    s->play();
    s->play();
    s->playOneShot("no_such_clip");
    s->playOneShot(AudioClipPtr{});
    World::get().frame(1.0 / 60);
    EXPECT_FALSE(s->isPlaying());
    // One error for all the attempts: the same missing name is not logged again, and a null clip
    // adds no error.
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("no_such_clip"));
}

TEST_F(AudioTest, ClipNamesCannotLeaveTheSoundsFolder) {
    // Covers parent steps, an absolute path, a backslash, a semicolon, an empty name and a
    // trailing slash. Each gives no clip and one error.
    const char* names[] = {"../prefabs/x", "/etc/passwd", "a/../../b", "sub\\x", "a;b", "", "x/"};
    for (const char* n : names) {
        LogCapture log;
        EXPECT_EQ(AudioClip::load(n), nullptr) << n;
        EXPECT_EQ(log.errorCount(), 1) << n;
    }
}

TEST_F(AudioTest, OneShotsOverlapAndGiveTheirVoicesBack) {
    AudioSource* s = makeSource();
    auto shortClip = tone(0.01f);
    for (int i = 0; i < 20; ++i) s->playOneShot(shortClip);
    EXPECT_LE(s->alSources().size(), 9u);  // a capped number of overlapping voices plus the main one
    // The voices are stopped by hand because the stepped frame below takes almost no real time, so
    // they might still be playing.
    for (const unsigned id : s->alSources()) alSourceStop(id);
    World::get().frame(1.0 / 60);
    EXPECT_LE(s->alSources().size(), 1u);
}

TEST_F(AudioTest, ReflectedFieldsTravelWithCopies) {
    GameObject* g = createObject("src");
    auto* s = g->addComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = "coin";
    s->volume = 0.25f;
    s->pitch = 1.5f;
    s->loop = true;
    s->mute = true;
    // The copy is made through the reflected fields, so a field left out of them would lose its
    // value here.
    GameObject* copy = instantiate(g);
    auto* c = copy->getComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, "coin");
    EXPECT_FLOAT_EQ(c->volume, 0.25f);
    EXPECT_FLOAT_EQ(c->pitch, 1.5f);
    EXPECT_TRUE(c->loop);
    EXPECT_TRUE(c->mute);
    EXPECT_FALSE(c->playOnAwake);

    AudioClipPtr field;
    std::string err;
    // In JSON a clip is its name: reading loads the clip, writing gives the name back, and a
    // number is refused.
    ASSERT_TRUE(FieldTraits<AudioClipPtr>::fromJson(field, Json("bounce"), RefContext{}, err));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(FieldTraits<AudioClipPtr>::toJson(field, RefContext{}), Json("bounce"));
    EXPECT_FALSE(FieldTraits<AudioClipPtr>::fromJson(field, Json(3), RefContext{}, err));
}

TEST_F(AudioTest, DisabledAudioRunsSilentAndSaysSoOnce) {
    AudioSource* s = makeSource("button_click");
    s->play();
    LogCapture log;
    // Disabled twice with the same reason; the second call must not log again.
    AudioDevice::disable("test run");
    AudioDevice::disable("test run");
    EXPECT_FALSE(AudioDevice::get().available());
    int said = 0;
    for (auto& l : log.lines()) said += l.text.find("Audio disabled: test run") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(s->isPlaying());  // the device went away under it
    EXPECT_EQ(s->alSource(), 0u);

    // Silent, a clip still lasts its length so that game logic does not change.
    auto clip = AudioClip::load("button_click");
    ASSERT_NE(clip, nullptr);
    s->play();
    s->playOneShot("hit");
    EXPECT_TRUE(s->isPlaying());
    // At most 60 frames of 1/60 s, so the silent clip has to end within one second of game time.
    for (int i = 0; i < 60 && s->isPlaying(); ++i) World::get().frame(1.0 / 60);
    EXPECT_FALSE(s->isPlaying());

    AudioDevice::enable();  // back for the next tests: buffers upload again
    ASSERT_TRUE(AudioDevice::get().available());
    s->play();
    EXPECT_NE(s->alSource(), 0u);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace td
