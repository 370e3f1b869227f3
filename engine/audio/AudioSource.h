#pragma once
// A sound source on a scene object, played in 2D (no distance fall-off: the listener
// is implicit). Field writes (volume, pitch, loop, mute) reach OpenAL by the end of the
// frame; the setters apply at once. Pitch is what the game sets: slow motion lowers it
// through the game-time signal, the engine sound raises it with revs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMix.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class AudioSource : public Component {
    TD_COMPONENT(AudioSource, Component)
public:
    std::string clip;  // name under content/sounds
    float volume = 1;  // 0..1
    float pitch = 1;   // 1 is normal speed; 0..kMaxPitch
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    static constexpr float kMaxPitch = 10;

    static void reflect(TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("mute", &AudioSource::mute);
    }

    // Plays `clip` from its start (restarting it when already playing).
    void play();
    void stop();
    // Holds the main clip where it is / carries on from there (a paused game's music).
    void pause();
    void unpause();
    bool isPaused() const;
    // The main clip is playing (one-shots are not counted). Without a device the clip
    // still "plays" for its length, so game logic behaves the same when silent.
    bool isPlaying() const;
    // Plays a clip over whatever is playing, at volume × volumeScale and the current pitch.
    void playOneShot(const std::string& clipName, float volumeScale = 1);
    void playOneShot(const AudioClipPtr& c, float volumeScale = 1);

    void setClip(const std::string& name) { clip = name; }
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool on);
    void setMute(bool on);

    // The loaded main clip (null when the name is empty or missing).
    AudioClipPtr clipData();
    // The OpenAL source of the main clip, made on demand; 0 when silent (tests read it back).
    unsigned alSource();
    // Every OpenAL source this component plays on, main first.
    std::vector<unsigned> alSources() const;
    // Pushes changed fields to OpenAL and frees finished one-shot voices (the audio system
    // calls it every frame).
    void sync();

    // The gain and pitch OpenAL receives for these field values (NaN and out-of-range refused).
    static float effectiveGain(float volume, bool mute, float scale = 1);
    static float effectivePitch(float pitch);

    // The mix: every voice playing now, as the limiter sees it (gain sent to OpenAL and
    // the clip's peak still ahead), and a pass of the limiter over them (the audio system
    // runs it every frame with the frame's real time; a new voice runs it at once with 0).
    static std::vector<audiomix::Voice> mixVoices();
    static void updateMix(float dtSeconds);

    ~AudioSource() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct Voice {
        unsigned id = 0;
        uint64_t epoch = 0;
        float scale = 1;  // one-shots: the volume scale
        float crowd = 1;  // softer when it joined other voices of its clip
        AudioClipPtr clip;  // kept alive while it plays
    };
    bool valid(const Voice& v) const;
    void applyTo(const Voice& v, bool isMain);
    void releaseAll();
    void registerSelf();
    // Before a voice of `c` starts: the oldest voice of that clip gives way when the clip
    // already plays its maximum; returns the new voice's crowd scale.
    static float makeRoom(const AudioClip* c);
    // Voices of this source that are playing, with the clip each plays.
    template <class F>
    void forEachPlaying(F&& f);

    Voice main_;
    std::vector<Voice> shots_;
    AudioClipPtr loaded_;
    std::string loadedName_;
    // What OpenAL was last told, so sync() only talks to it on a change.
    float sentVolume_ = -1, sentPitch_ = -1;
    bool sentLoop_ = false, sentMute_ = false;
    // Silent mode: when the main clip would end (real seconds), infinite when looping.
    double silentUntil_ = -1;
    bool registered_ = false;
};

}  // namespace td
