/*
 * Opens the default OpenAL device the first time get() is called, hands out source and buffer ids,
 * and keeps lists of them so that close() can delete them. The file-level flags outlive the device
 * object and decide whether it may open or still be used. Closing an open device raises the epoch,
 * and releases or deletions that carry an older epoch are ignored. Master volume, mute and mix
 * gain meet in applyListener(), which sends OpenAL one listener gain.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace td {

namespace {
// Plain statics: still readable while other statics are being destroyed at exit.
bool gDisabled = false;
bool gTornDown = false;
bool gAnnounced = false;
// Starts at 1, so a voice whose epoch is still 0 does not match.
uint64_t gEpoch = 1;
// OpenAL Soft mixes 256 sources by default; keep a margin for other users of the context.
constexpr size_t kMaxSources = 240;

void announceSilence(const std::string& reason) {
    if (gAnnounced) return;
    gAnnounced = true;
    log::info("Audio disabled: " + reason);
}
}  // namespace

AudioDevice& AudioDevice::get() {
    static AudioDevice device;
    if (!device.available() && !gDisabled && !device.device_) device.open();
    return device;
}

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() {
    close();
    gTornDown = true;
}

AudioDevice* AudioDevice::tryGet() { return gTornDown ? nullptr : &get(); }
uint64_t AudioDevice::epoch() { return gEpoch; }
bool AudioDevice::disabled() { return gDisabled; }

void AudioDevice::disable(std::string_view reason) {
    gDisabled = true;
    // gDisabled is already true here, so get() cannot open a device just to close it.
    if (AudioDevice* d = gTornDown ? nullptr : &get()) d->close();
    announceSilence(std::string(reason));
}

void AudioDevice::enable() {
    gDisabled = false;
    gAnnounced = false;
}

void AudioDevice::open() {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        gDisabled = true;  // do not retry every frame
        announceSilence("no audio device could be opened");
        return;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        gDisabled = true;
        announceSilence("the audio device has no usable context");
        return;
    }
    device_ = dev;
    context_ = ctx;
    const ALCchar* n = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    name_ = n ? n : "";
    // Sends the volume, mute and mix gain that were set while no context existed.
    applyListener();
    log::info("Audio: " + (name_.empty() ? std::string("device open") : name_));
}

void AudioDevice::close() {
    if (context_) {
        // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
        // source.
        for (unsigned s : all_) alSourceStop(s);
        if (!all_.empty()) alDeleteSources(static_cast<ALsizei>(all_.size()), all_.data());
        if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
    // A close with nothing open invalidates no ids, so the epoch stays as it is.
    if (device_ || context_) ++gEpoch;
    device_ = context_ = nullptr;
    free_.clear();
    all_.clear();
    buffers_.clear();
}

unsigned AudioDevice::acquireSource() {
    if (!context_) return 0;
    ALuint id = 0;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        // all_ counts idle sources too, but this point is reached only with free_ empty, so at the
        // limit all 240 are in use.
        if (all_.size() >= kMaxSources) {
            log::errorOnce("Audio: too many sounds at once; some are not played");
            return 0;
        }
        // Clears any earlier error, so the check below reports on alGenSources alone.
        alGetError();
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR || id == 0) {
            log::errorOnce("Audio: cannot create a sound source");
            return 0;
        }
        all_.push_back(id);
    }
    // Reset to a plain 2D voice: no leftovers from a previous holder.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0, 0, 0);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0);
    alSourcef(id, AL_GAIN, 1);
    alSourcef(id, AL_PITCH, 1);
    alSourcei(id, AL_LOOPING, AL_FALSE);
    alSourcei(id, AL_BUFFER, 0);
    return id;
}

void AudioDevice::releaseSource(unsigned id, uint64_t ofEpoch) {
    // After a reopen OpenAL may give the same number to a new source, so the epoch is checked
    // before the id is looked up.
    if (!id || ofEpoch != gEpoch || !context_) return;
    if (std::find(all_.begin(), all_.end(), id) == all_.end()) return;
    // A second release must not put the id in free_ twice, or two later holders would share one
    // source.
    if (std::find(free_.begin(), free_.end(), id) != free_.end()) return;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    free_.push_back(id);
}

unsigned AudioDevice::createBuffer(const int16_t* samples, size_t frames, int channels, int rate) {
    if (!context_ || !samples || frames == 0 || rate <= 0 || (channels != 1 && channels != 2)) return 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR || b == 0) {
        log::errorOnce("Audio: cannot create a sound buffer");
        return 0;
    }
    // A frame holds one sample per channel: 100 stereo frames are 100 × 2 × 2 = 400 bytes.
    const size_t bytes = frames * static_cast<size_t>(channels) * sizeof(int16_t);
    alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples, static_cast<ALsizei>(bytes), rate);
    if (alGetError() != AL_NO_ERROR) {
        // The id is not in buffers_ yet, so it must be deleted here or close() would not free it.
        alDeleteBuffers(1, &b);
        log::errorOnce("Audio: cannot fill a sound buffer");
        return 0;
    }
    buffers_.push_back(b);
    return b;
}

void AudioDevice::deleteBuffer(unsigned id, uint64_t ofEpoch) {
    if (!id || ofEpoch != gEpoch || !context_) return;
    auto it = std::find(buffers_.begin(), buffers_.end(), id);
    if (it == buffers_.end()) return;
    buffers_.erase(it);
    // A buffer still queued on a source cannot be deleted: take it off first.
    for (unsigned s : all_) {
        ALint b = 0;
        alGetSourcei(s, AL_BUFFER, &b);
        if (static_cast<unsigned>(b) == id) {
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
        }
    }
    alDeleteBuffers(1, &id);
}

void AudioDevice::setMasterVolume(float v) {
    // std::clamp lets NaN through, so non-finite values are refused and the old volume stays.
    if (!std::isfinite(v)) return;
    masterVolume_ = std::clamp(v, 0.0f, 1.0f);
    applyListener();
}

void AudioDevice::setMuted(bool on) {
    muted_ = on;
    applyListener();
}

void AudioDevice::setMixGain(float g) {
    if (!std::isfinite(g)) return;
    g = std::clamp(g, 0.0f, 1.0f);
    // The mix sends its gain every frame, so an unchanged value skips the OpenAL call.
    if (g == mixGain_) return;
    mixGain_ = g;
    applyListener();
}

void AudioDevice::applyListener() {
    if (context_) alListenerf(AL_GAIN, listenerGain());
}

}  // namespace td
