/*
 * Turns a clip name into playable 16-bit samples and hands them to the audio device when first
 * asked. A load goes from the name check to a file search, WAV conversion and fromSamples, which
 * also builds the table of peaks that peakFrom reads. The outcome, null included, goes into one
 * process-wide map, so later loads of that name don't touch the disk. The device buffer is made
 * separately and is tied to the device epoch, so the samples stay in memory for another upload.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>

#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"
#include "engine/platform/Paths.h"

namespace td {

namespace {

// The transparent comparator lets load() search with a string_view without building a string
// first.
std::map<std::string, AudioClipPtr, std::less<>>& cache() {
    static std::map<std::string, AudioClipPtr, std::less<>> c;
    return c;
}

// Clip names come from templates; they must stay inside content/sounds.
bool safeName(std::string_view n) {
    // A leading slash must be refused because joining an absolute path to the root would discard
    // the root.
    if (n.empty() || n.size() > 200 || n.front() == '/' || n.back() == '/') return false;
    for (char ch : n) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-' || ch == '/' || ch == ' ' || ch == '.';
        if (!ok) return false;
    }
    // Checks each part between slashes: "a/../b" fails at its second part, and "a//b" fails on the
    // empty one. Dots inside a longer part, as in "hit.2", pass.
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string_view::npos) end = n.size();
        std::string_view part = n.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// content/sounds/<name>.wav; when that exact file is absent, a file whose name differs only
// in letter case (templates say "Bounce" for bounce.wav), the first in name order.
std::filesystem::path findClipFile(const std::filesystem::path& root, const std::string& name) {
    std::error_code ec;
    auto exact = root / (name + ".wav");
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    // Only the file name is matched without regard to case; folders in the clip name are used as
    // written.
    const auto dir = exact.parent_path();
    const std::string want = lower(exact.filename().string());
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == want && it->is_regular_file(ec)) matches.push_back(it->path());
    if (matches.empty()) return {};
    // Directory iteration order is unspecified, so sorting keeps the choice stable when several
    // files match.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

// Reads a WAV file and converts it to 16-bit mono or stereo at its own rate.
bool readWav(const std::string& path, std::vector<int16_t>& out, int& channels, int& rate, std::string& err) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len)) {
        err = SDL_GetError();
        return false;
    }
    const Uint8 outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    // The same rate is given on both sides, so nothing is resampled. The result is negative on
    // error, 0 when the data already fits and 1 when SDL_ConvertAudio must run.
    int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, outChannels, spec.freq);
    if (built < 0) {
        err = SDL_GetError();
        SDL_FreeWAV(buf);
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size, len times
    // len_mult.
    std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::copy(buf, buf + len, work.begin());
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0) {
        err = SDL_GetError();
        return false;
    }
    // len_cvt holds the converted size only after a conversion; otherwise the loaded length
    // stands.
    const size_t bytes = built > 0 ? static_cast<size_t>(cvt.len_cvt) : len;
    const size_t frameBytes = sizeof(int16_t) * outChannels;
    // Rounds down to whole frames: 1002 bytes of stereo at 4 bytes a frame give 250 frames.
    const size_t frames = bytes / frameBytes;
    if (frames == 0) {
        err = "no samples";
        return false;
    }
    out.resize(frames * outChannels);
    std::memcpy(out.data(), work.data(), frames * frameBytes);
    channels = outChannels;
    rate = spec.freq;
    return true;
}

}  // namespace

AudioClipPtr AudioClip::load(std::string_view name) {
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    AudioClipPtr clip;
    std::string key(name);
    if (!safeName(name)) {
        log::error("Audio clip name not allowed: \"" + key + "\"");
    } else {
        const auto path = findClipFile(Paths::contentDir() / "sounds", key);
        if (path.empty()) {
            log::error("Audio clip not found: " + key + " (" + (Paths::contentDir() / "sounds" / (key + ".wav")).string() + ")");
        } else {
            std::vector<int16_t> samples;
            int channels = 1, rate = 0;
            std::string err;
            if (readWav(path.string(), samples, channels, rate, err))
                clip = fromSamples(key, std::move(samples), channels, rate);
            else
                log::error("Audio clip unreadable: " + key + " (" + err + ")");
        }
    }
    c.emplace(std::move(key), clip);  // a failure is remembered too: one error per name
    return clip;
}

AudioClipPtr AudioClip::fromSamples(std::string name, std::vector<int16_t> samples, int channels, int rate) {
    // Requires at least one full frame and a positive rate, which peaks_ and the division in
    // length() rely on.
    if ((channels != 1 && channels != 2) || rate <= 0 || rate > 384000 || samples.size() < static_cast<size_t>(channels))
        return nullptr;
    // Drops a trailing partial frame: 5 stereo samples become 4.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    AudioClipPtr clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->samples_ = std::move(samples);
    clip->channels_ = channels;
    clip->rate_ = rate;
    // The peak still ahead of each block, so the mixer can bound what a voice can add.
    const size_t frames = clip->frames(), blocks = (frames + kPeakBlock - 1) / kPeakBlock;
    clip->peaks_.assign(blocks, 0.0f);
    float ahead = 0;
    // Runs from the last block to the first, carrying the maximum along: block peaks 0.2, 0.9, 0.1
    // are stored as 0.9, 0.9, 0.1.
    for (size_t b = blocks; b-- > 0;) {
        const size_t from = b * kPeakBlock * static_cast<size_t>(channels);
        const size_t to = std::min(clip->samples_.size(), (b + 1) * kPeakBlock * static_cast<size_t>(channels));
        int m = 0;
        for (size_t i = from; i < to; ++i) m = std::max(m, std::abs(static_cast<int>(clip->samples_[i])));
        ahead = std::max(ahead, static_cast<float>(m) / 32768.0f);
        clip->peaks_[b] = ahead;
    }
    return clip;
}

float AudioClip::peakFrom(double seconds) const {
    if (peaks_.empty()) return 0;
    if (!(seconds > 0)) return peaks_.front();  // also NaN
    const double frame = seconds * rate_;
    // Must precede the cast below, since converting an out-of-range double to size_t is undefined.
    if (frame >= static_cast<double>(frames())) return 0;
    // Answers from the start of the containing block, so the result may be higher than the exact
    // peak but never lower. At 22050 Hz, 0.05 s is frame 1102, in block 4, which starts at frame
    // 1024.
    return peaks_[std::min(peaks_.size() - 1, static_cast<size_t>(frame) / kPeakBlock)];
}

// Drops only the cache's references: clips held elsewhere live on, and a later load of the same
// name builds a separate clip.
void AudioClip::clearCache() { cache().clear(); }

AudioClip::~AudioClip() {
    if (!buffer_) return;
    if (AudioDevice* d = AudioDevice::tryGet()) d->deleteBuffer(buffer_, bufferEpoch_);
}

unsigned AudioClip::alBuffer() {
    AudioDevice* d = AudioDevice::tryGet();
    if (!d || !d->available()) return 0;
    AudioDevice& dev = *d;
    // A buffer id counts only within the epoch it was made in. An id of 0 is not taken as done, so
    // the next call tries the upload again.
    if (buffer_ && bufferEpoch_ == AudioDevice::epoch()) return buffer_;
    // First use, or the device was reopened since: upload again.
    buffer_ = dev.createBuffer(samples_.data(), frames(), channels_, rate_);
    bufferEpoch_ = AudioDevice::epoch();
    return buffer_;
}

}  // namespace td
