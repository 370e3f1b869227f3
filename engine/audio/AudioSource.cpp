/*
 * Plays one main clip and a few overlapping one-shots per component through OpenAL sources, and
 * keeps the sum of all voices within the mix headroom. A component joins a process-wide list on
 * first use; once a frame a system walks that list, sends changed fields to OpenAL, frees finished
 * one-shots and recomputes the listener gain. Starting a clip goes in a fixed order: make room
 * among voices of the same clip, apply gain and pitch, play, then update the mix. Voices hold the
 * device epoch they came from and count as gone once it changes. With no device, a main clip is
 * only timed, so isPlaying() still gives a sensible answer.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Time.h"

namespace td {

TD_REGISTER_COMPONENT(AudioSource)

namespace {

// At most this many one-shots overlap on one source; a new one replaces the oldest.
constexpr size_t kMaxShots = 8;

// Never destroyed: sources still leave it while the world tears down at exit.
std::vector<AudioSource*>& liveSources() {
    static auto* all = new std::vector<AudioSource*>();
    return *all;
}

class AudioSystem : public EngineSystem {
public:
    // After lateUpdate: every field the game changed this frame reaches OpenAL.
    void render() override {
        // A copy, since a sync may end a source; kept, so a frame allocates nothing.
        list_.assign(liveSources().begin(), liveSources().end());
        for (AudioSource* s : list_) s->sync();
        // Follows the syncs, so finished one-shots are already gone. Unscaled time lets the gain
        // recover whatever the game's time scale.
        AudioSource::updateMix(Time::unscaledDeltaTime());
    }

private:
    std::vector<AudioSource*> list_;
};

AudioSystem& audioSystem() {
    static AudioSystem sys;
    return sys;
}

}  // namespace

// Non-finite input falls back to 1, as clamp would let a NaN through. Only the volume is capped at
// 1: volume 0.5 with scale 3 gives 1.5, and the limiter counts that full value.
float AudioSource::effectiveGain(float v, bool m, float scale) {
    if (m) return 0;
    if (!std::isfinite(v)) v = 1;
    if (!std::isfinite(scale)) scale = 1;
    return std::clamp(v, 0.0f, 1.0f) * std::max(scale, 0.0f);
}

float AudioSource::effectivePitch(float p) {
    if (!std::isfinite(p)) return 1;
    return std::clamp(p, 0.0f, kMaxPitch);
}

// The flag keeps a source in the list once; a second entry would count its voices twice in the
// mix.
void AudioSource::registerSelf() {
    if (registered_) return;
    registered_ = true;
    liveSources().push_back(this);
    World::get().addSystem(&audioSystem());
}

// Leaving the list matters as much as freeing the voices: makeRoom(), mixVoices() and the frame
// system follow these raw pointers.
AudioSource::~AudioSource() {
    releaseAll();
    if (registered_) {
        auto& all = liveSources();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

void AudioSource::onEnable() {
    registerSelf();
    if (playOnAwake && !clip.empty()) play();
}

// Halts only the main voice, which keeps its id for the next play(); one-shots run out by
// themselves.
void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { releaseAll(); }

// The epoch is compared too, because a reopened device may hand out the same id number again.
bool AudioSource::valid(const Voice& v) const { return v.id != 0 && v.epoch == AudioDevice::epoch(); }

void AudioSource::releaseAll() {
    // Only touch the device when this source ever had a voice (never open it just to close).
    AudioDevice* d = main_.id || !shots_.empty() ? AudioDevice::tryGet() : nullptr;
    if (d) {
        d->releaseSource(main_.id, main_.epoch);
        for (auto& s : shots_) d->releaseSource(s.id, s.epoch);
    }
    // Resetting makes a repeated call harmless: onDestroy() and the destructor both come here.
    main_ = Voice{};
    shots_.clear();
    silentUntil_ = -1;
}

// Looks the clip up only when the name has changed, so a missing clip is not requested again on
// each play().
AudioClipPtr AudioSource::clipData() {
    if (clip != loadedName_) {
        loadedName_ = clip;
        loaded_ = clip.empty() ? nullptr : AudioClip::load(clip);
    }
    return loaded_;
}

// Returns the main voice's id, acquiring one on first use or after the device closed; 0 when
// silent or no source is left.
unsigned AudioSource::alSource() {
    registerSelf();
    if (valid(main_)) return main_.id;
    main_ = Voice{};
    AudioDevice* d = AudioDevice::tryGet();
    if (!d || !d->available()) return 0;
    main_.id = d->acquireSource();
    main_.epoch = AudioDevice::epoch();
    if (!main_.id) return 0;
    // sync() sends fields only when they change, so a newly acquired source must get the current
    // ones here.
    applyTo(main_, true);
    return main_.id;
}

std::vector<unsigned> AudioSource::alSources() const {
    std::vector<unsigned> out;
    if (valid(main_)) out.push_back(main_.id);
    for (auto& s : shots_)
        if (valid(s)) out.push_back(s.id);
    return out;
}

void AudioSource::applyTo(const Voice& v, bool isMain) {
    if (!valid(v)) return;
    alSourcef(v.id, AL_GAIN, effectiveGain(volume, mute, v.scale * v.crowd));
    alSourcef(v.id, AL_PITCH, effectivePitch(pitch));
    // One-shots are never set to loop: sync() frees them only once they stop playing.
    if (isMain) alSourcei(v.id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::sync() {
    const bool changed = volume != sentVolume_ || pitch != sentPitch_ || loop != sentLoop_ || mute != sentMute_;
    if (changed) {
        applyTo(main_, true);
        for (auto& s : shots_) applyTo(s, false);
        sentVolume_ = volume;
        sentPitch_ = pitch;
        sentLoop_ = loop;
        sentMute_ = mute;
    }
    // Finished one-shots give their voice back.
    if (shots_.empty()) return;
    AudioDevice* d = AudioDevice::tryGet();
    // The index moves on only when nothing was erased, since erasing shifts the next shot into
    // this slot.
    for (size_t i = 0; i < shots_.size();) {
        Voice& s = shots_[i];
        // Stays stopped for a voice of an older epoch, so that one is dropped without asking
        // OpenAL about it.
        ALint state = AL_STOPPED;
        if (valid(s)) alGetSourcei(s.id, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            if (d) d->releaseSource(s.id, s.epoch);
            shots_.erase(shots_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AudioSource::play() {
    AudioClipPtr c = clipData();
    silentUntil_ = -1;
    if (!c) {
        stop();
        return;
    }
    unsigned id = alSource();
    unsigned buffer = c->alBuffer();
    if (!id || !buffer) {
        // Silent: the clip still lasts its length (at this pitch), or forever when looping.
        const float p = effectivePitch(pitch);
        // A 2 s clip at pitch 0.5 counts as playing for 4 s; pitch 0 would never reach the end,
        // hence infinity.
        silentUntil_ = loop || p <= 0 ? std::numeric_limits<double>::infinity()
                                      : Time::unscaledTime() + static_cast<double>(c->length() / p);
        return;
    }
    // Must come first: OpenAL refuses a new buffer on a playing source, and makeRoom() would
    // otherwise count this voice's old run as a rival.
    alSourceStop(id);
    main_.clip = c;
    main_.crowd = makeRoom(c.get());
    alSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
    applyTo(main_, true);
    alSourcePlay(id);
    // Zero elapsed time lets the listener gain drop at once for the new voice without any
    // recovery.
    updateMix(0);
}

void AudioSource::stop() {
    silentUntil_ = -1;
    if (valid(main_)) alSourceStop(main_.id);
}

bool AudioSource::isPlaying() const {
    if (valid(main_)) {
        ALint state = AL_STOPPED;
        alGetSourcei(main_.id, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    // -1 means no silent playback is being timed.
    return silentUntil_ >= 0 && Time::unscaledTime() < silentUntil_;
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    if (clipName.empty()) return;
    playOneShot(AudioClip::load(clipName), volumeScale);
}

void AudioSource::playOneShot(const AudioClipPtr& c, float volumeScale) {
    registerSelf();
    if (!c) return;
    AudioDevice* d = AudioDevice::tryGet();
    if (!d || !d->available()) return;
    unsigned buffer = c->alBuffer();
    if (!buffer) return;
    // Shots are kept in starting order, so the front is the oldest. It leaves before makeRoom()
    // counts voices.
    if (shots_.size() >= kMaxShots) {
        d->releaseSource(shots_.front().id, shots_.front().epoch);
        shots_.erase(shots_.begin());
    }
    const float crowd = makeRoom(c.get());
    Voice v;
    v.id = d->acquireSource();
    v.epoch = AudioDevice::epoch();
    v.scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    v.crowd = crowd;
    v.clip = c;
    if (!v.id) return;
    alSourcei(v.id, AL_BUFFER, static_cast<ALint>(buffer));
    applyTo(v, false);
    alSourcePlay(v.id);
    shots_.push_back(v);
    updateMix(0);
}

void AudioSource::pause() {
    if (valid(main_)) alSourcePause(main_.id);
}

void AudioSource::unpause() {
    if (!valid(main_)) return;
    ALint state = AL_STOPPED;
    alGetSourcei(main_.id, AL_SOURCE_STATE, &state);
    // Playing a stopped source would restart it from the beginning, so only a paused one is
    // resumed.
    if (state == AL_PAUSED) alSourcePlay(main_.id);
}

bool AudioSource::isPaused() const {
    if (!valid(main_)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(main_.id, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}

template <class F>
void AudioSource::forEachPlaying(F&& f) {
    auto visit = [&](Voice& v, bool isMain) {
        if (!valid(v) || !v.clip) return;
        ALint state = AL_STOPPED;
        alGetSourcei(v.id, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) f(v, isMain);
    };
    visit(main_, true);
    for (Voice& v : shots_) visit(v, false);
}

// Counts the clip's voices across all sources and returns the new voice's crowd scale. Call it
// before starting that voice. With 4 already playing, the one furthest into the clip is stopped, 3
// remain, and the result is 1/√4 = 0.5.
float AudioSource::makeRoom(const AudioClip* c) {
    if (!c) return 1;
    struct Playing {
        unsigned id;
        float offset;
    };
    std::vector<Playing> same;
    for (AudioSource* s : liveSources())
        s->forEachPlaying([&](Voice& v, bool) {
            if (v.clip.get() != c) return;
            ALfloat at = 0;
            alGetSourcef(v.id, AL_SEC_OFFSET, &at);
            same.push_back({v.id, std::isfinite(at) ? at : 0});
        });
    // The longest-playing give way until the new one fits; their sources free themselves
    // (one-shots at the next sync, a main clip simply stops).
    std::sort(same.begin(), same.end(), [](const Playing& a, const Playing& b) { return a.offset > b.offset; });
    size_t left = same.size();
    for (const Playing& p : same) {
        if (left < audiomix::kVoicesPerClip) break;
        alSourceStop(p.id);
        --left;
    }
    return audiomix::crowdScale(left);
}

std::vector<audiomix::Voice> AudioSource::mixVoices() {
    std::vector<audiomix::Voice> out;
    for (AudioSource* s : liveSources())
        s->forEachPlaying([&](Voice& v, bool isMain) {
            ALfloat at = 0;
            alGetSourcef(v.id, AL_SEC_OFFSET, &at);
            // A looping voice will reach its loudest sample again, so the whole clip's peak
            // counts, not just the rest.
            const bool looping = isMain && s->loop;
            const float gain = effectiveGain(s->volume, s->mute, v.scale * v.crowd);
            out.push_back({gain, looping ? v.clip->peak() : v.clip->peakFrom(at)});
        });
    return out;
}

void AudioSource::updateMix(float dt) {
    AudioDevice* d = AudioDevice::tryGet();
    if (!d || !d->available()) return;
    // Two voices of gain 1 and peak 0.9 sum to 1.8, so a headroom of 0.9 gives a target of 0.5.
    const float target = audiomix::limiterGain(mixVoices());
    d->setMixGain(audiomix::follow(d->mixGain(), target, dt));
}

// A non-finite value leaves the old volume in place. Syncing here makes the change audible without
// waiting for the frame's end.
void AudioSource::setVolume(float v) {
    if (!std::isfinite(v)) return;
    volume = std::clamp(v, 0.0f, 1.0f);
    sync();
}

void AudioSource::setPitch(float p) {
    if (!std::isfinite(p)) return;
    // Stored as given; effectivePitch() limits it when it is sent.
    pitch = p;
    sync();
}

void AudioSource::setLoop(bool on) {
    loop = on;
    sync();
}

// Muting sets the gain to 0 while voices play on, so unmuting picks the sound up further along.
void AudioSource::setMute(bool on) {
    mute = on;
    sync();
}

}  // namespace td
