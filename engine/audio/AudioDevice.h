#pragma once
// The one OpenAL Soft device and context of the process. Opened on first use; with no
// device, or once disabled (headless runs, --mute), the game runs silent and the log
// says so once. Sources and buffers are handed out here so that closing the device
// (at exit or on disable) can free them all, and holders can tell their ids went stale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class AudioDevice {
public:
    // Opens the device on the first call unless audio was disabled.
    static AudioDevice& get();
    // Closes the device (if open) and keeps the game silent: logs "Audio disabled: <reason>".
    static void disable(std::string_view reason);
    // Lets the next get() open the device again (tests; a settings screen).
    static void enable();
    static bool disabled();
    // Like get(), but null once the process-wide device has been torn down at exit.
    static AudioDevice* tryGet();
    // Changes whenever the device closes: ids handed out before are no longer valid.
    static uint64_t epoch();

    bool available() const { return context_ != nullptr; }
    const std::string& deviceName() const { return name_; }

    // A fresh source (2D: relative to the listener, no distance fall-off); 0 when none is left.
    unsigned acquireSource();
    // Stops the source and keeps it for reuse. Ids of an older epoch are ignored.
    void releaseSource(unsigned id, uint64_t ofEpoch);
    // Uploads 16-bit PCM (1 or 2 channels); 0 when silent or on failure.
    unsigned createBuffer(const int16_t* samples, size_t frames, int channels, int rate);
    void deleteBuffer(unsigned id, uint64_t ofEpoch);

    // The listener's gain, 0..1.
    void setMasterVolume(float v);
    float masterVolume() const { return masterVolume_; }
    // Silences everything at once (the game's sound switch); the master volume is kept.
    void setMuted(bool on);
    bool muted() const { return muted_; }
    // The mix limiter's share of the listener gain, 0..1 (set by the sources every frame).
    void setMixGain(float g);
    float mixGain() const { return mixGain_; }
    // What OpenAL's listener gets: master × mix, 0 when muted.
    float listenerGain() const { return muted_ ? 0.0f : masterVolume_ * mixGain_; }

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    AudioDevice();
    void open();
    void close();

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    std::string name_;
    std::vector<unsigned> free_, all_, buffers_;
    float masterVolume_ = 1;
    float mixGain_ = 1;
    bool muted_ = false;
    void applyListener();
};

}  // namespace td
