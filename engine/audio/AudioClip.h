#pragma once
// A sound clip: 16-bit PCM, mono or stereo, loaded by name from content/sounds/<name>.wav
// and cached. A missing or unreadable clip logs one error line per name and yields null;
// playing null plays nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Reflect.h"

namespace td {

class AudioClip {
public:
    // Cached by name. Null (one error line per name) when missing, unreadable or the name is unsafe.
    static std::shared_ptr<AudioClip> load(std::string_view name);
    // A clip made from samples (interleaved when stereo); not cached. Null when the data is unusable.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int rate);
    // Forgets the cache (and the names already reported missing).
    static void clearCache();

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return rate_; }
    size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    // Seconds at pitch 1.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(rate_); }
    const std::vector<int16_t>& samples() const { return samples_; }
    // The loudest sample (0..1 of full scale) from `seconds` into the clip to its end; 0
    // past the end. Looping clips should ask for 0: their whole length lies ahead again.
    float peakFrom(double seconds) const;
    float peak() const { return peakFrom(0); }

    // The OpenAL buffer, uploaded on first use; 0 when audio is silent.
    unsigned alBuffer();

private:
    AudioClip() = default;
    std::string name_;
    std::vector<int16_t> samples_;
    int channels_ = 1, rate_ = 22050;
    // peaks_[k]: the loudest sample from frame k × kPeakBlock on.
    std::vector<float> peaks_;
    static constexpr size_t kPeakBlock = 256;
    unsigned buffer_ = 0;
    uint64_t bufferEpoch_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// A clip field in a template is the clip's name (or null).
template <>
struct FieldTraits<AudioClipPtr> {
    static Json toJson(const AudioClipPtr& v, const RefContext&) { return v ? Json(v->name()) : Json(nullptr); }
    static bool fromJson(AudioClipPtr& v, const Json& j, const RefContext&, std::string& err) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!j.is_string()) {
            err = "expects a sound clip name";
            return false;
        }
        v = AudioClip::load(j.get<std::string>());  // a missing clip is logged there and plays nothing
        return true;
    }
    static void copy(AudioClipPtr& d, const AudioClipPtr& s, const RefContext&) { d = s; }
};

}  // namespace td
