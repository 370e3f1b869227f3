// The mix stays under full scale: the limiter's arithmetic, and the loudest moment the
// game makes (a doll crashing on a vehicle into an exploding barrel, music and engine
// running) rendered offline from what OpenAL was told.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMix.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/World.h"

namespace td {
namespace {

using audiomix::Voice;

TEST(MixTest, LimiterKeepsTheWorstCaseUnderTheHeadroom) {
    struct Case {
        std::vector<Voice> voices;
        float gain;
    };
    const Case cases[] = {
        {{}, 1},
        {{{0.8f, 0.85f}}, 1},                                   // one hit: untouched
        {{{1, 0.9f}}, 1},                                       // exactly at the headroom
        {{{1, 0.9f}, {1, 0.9f}}, 0.5f},                         // two: halved
        {{{0.8f, 0.85f}, {0.3f, 0.7f}, {0.0f, 1}}, 0.9f / (0.68f + 0.21f)},  // silent voices count nothing
        {{{std::nanf(""), 1}, {1, std::nanf("")}, {-1, 1}}, 1},  // nonsense adds nothing
    };
    for (const Case& c : cases) {
        const float g = audiomix::limiterGain(c.voices);
        EXPECT_NEAR(g, std::min(1.0f, c.gain), 1e-5f);
        EXPECT_LE(audiomix::worstCase(c.voices) * g, audiomix::kHeadroom + 1e-5f);
    }
    // Thirty hits at once, each near full scale.
    std::vector<Voice> pile(30, Voice{0.8f, 0.85f});
    EXPECT_LE(audiomix::worstCase(pile) * audiomix::limiterGain(pile), audiomix::kHeadroom + 1e-5f);
}

TEST(MixTest, CrowdedClipsStartSofterAndTheGainRecoversSlowly) {
    EXPECT_FLOAT_EQ(audiomix::crowdScale(0), 1);
    EXPECT_NEAR(audiomix::crowdScale(3), 0.5f, 1e-6f);
    EXPECT_GT(audiomix::crowdScale(1), audiomix::crowdScale(2));
    EXPECT_FLOAT_EQ(audiomix::follow(1, 0.3f, 0.016f), 0.3f);  // down at once
    EXPECT_NEAR(audiomix::follow(0.5f, 1, audiomix::kReleaseHalfLife), 0.75f, 1e-5f);  // up by half
    EXPECT_FLOAT_EQ(audiomix::follow(0.5f, 1, 0), 0.5f);
}

TEST(MixTest, PeakAheadFallsAsTheClipPlays) {
    std::vector<int16_t> s(22050, 0);
    s[100] = 30000;  // a loud click at the start, then quiet
    for (size_t i = 1000; i < s.size(); ++i) s[i] = static_cast<int16_t>(i % 2 ? 3000 : -3000);
    AudioClipPtr c = AudioClip::fromSamples("click", s, 1, 22050);
    EXPECT_NEAR(c->peak(), 30000 / 32768.0f, 1e-4f);
    EXPECT_NEAR(c->peakFrom(0.5), 3000 / 32768.0f, 1e-4f);
    EXPECT_EQ(c->peakFrom(2), 0);
    EXPECT_NEAR(c->peakFrom(std::nan("")), c->peak(), 1e-6f);
}

class LoudestMoment : public ::testing::Test {
protected:
    void SetUp() override {
        AudioDevice::enable();
        ASSERT_TRUE(AudioDevice::get().available()) << "run with ALSOFT_DRIVERS=null";
        World::get().newScene("mix");
    }
    std::vector<AudioSource*> sources;
    AudioSource* source(const std::string& clip, float volume, bool loop = false) {
        GameObject* g = createObject(clip);
        g->setActive(false);
        auto* s = g->addComponent<AudioSource>();
        s->clip = clip;
        s->volume = volume;
        s->loop = loop;
        s->playOnAwake = false;
        g->setActive(true);
        sources.push_back(s);
        return s;
    }
};

TEST_F(LoudestMoment, ACrashOnAVehicleIntoABarrelNeverClips) {
    // Every doll part hits at once (the doll's hit sources play at 0.8), bones crack, the
    // doll cries, the vehicle crashes, the barrel explodes, the engine and music run.
    source("play_music", 0.3f, true)->play();
    source("engine_loop", 0.7f, true)->play();
    for (int i = 0; i < 14; ++i) source("hit", 0.8f)->play();
    for (int i = 0; i < 5; ++i) source("bone_crack", 1)->play();
    source("ouch", 1)->play();
    source("scream", 1)->play();
    source("crash", 1)->play();
    source("tear", 1)->play();
    AudioSource* fx = source("explosion", 1);
    fx->play();
    fx->playOneShot("whoosh");

    // Read back what OpenAL plays and mix it offline, every voice from its first sample
    // (they all started now: the worst alignment).
    std::map<ALint, AudioClipPtr> byBuffer;
    for (const char* n : {"play_music", "engine_loop", "hit", "bone_crack", "ouch", "scream", "crash", "tear",
                          "explosion", "whoosh"}) {
        AudioClipPtr c = AudioClip::load(n);
        ASSERT_NE(c, nullptr) << n;
        byBuffer[static_cast<ALint>(c->alBuffer())] = c;
    }
    ALfloat listener = 0;
    alGetListenerf(AL_GAIN, &listener);
    std::vector<double> mix(22050 * 2, 0.0), naive(mix.size(), 0.0);
    int hitsPlaying = 0;
    for (AudioSource* s : sources)
        for (unsigned id : s->alSources()) {
            ALint state = 0, buffer = 0;
            ALfloat gain = 0;
            alGetSourcei(id, AL_SOURCE_STATE, &state);
            alGetSourcei(id, AL_BUFFER, &buffer);
            alGetSourcef(id, AL_GAIN, &gain);
            if (state != AL_PLAYING) continue;
            const AudioClipPtr& c = byBuffer.at(buffer);
            if (c->name() == "hit") ++hitsPlaying;
            const auto& smp = c->samples();
            for (size_t i = 0; i < mix.size() && i < smp.size(); ++i) {
                mix[i] += smp[i] / 32768.0 * gain * listener;
                naive[i] += smp[i] / 32768.0 * s->volume;
            }
        }
    double peak = 0, naivePeak = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
        peak = std::max(peak, std::fabs(mix[i]));
        naivePeak = std::max(naivePeak, std::fabs(naive[i]));
    }
    EXPECT_EQ(hitsPlaying, static_cast<int>(audiomix::kVoicesPerClip));
    EXPECT_GT(naivePeak, 3.0) << "the plain sum would clip hard";
    EXPECT_LT(peak, 1.0) << "the mix clips";
    EXPECT_GT(peak, 0.3) << "and stays loud";
    EXPECT_LE(audiomix::worstCase(AudioSource::mixVoices()) * AudioDevice::get().mixGain(), audiomix::kHeadroom + 1e-4f);
}

}  // namespace
}  // namespace td
