/*
 * Computes the listener gain that keeps the summed voices within the headroom, from plain numbers
 * without touching OpenAL.
 */
#include "engine/audio/AudioMix.h"

#include <algorithm>
#include <cmath>

namespace td::audiomix {

float worstCase(const std::vector<Voice>& voices) {
    float sum = 0;
    for (const Voice& v : voices)
        if (std::isfinite(v.gain) && std::isfinite(v.peak)) sum += std::max(v.gain, 0.0f) * std::clamp(v.peak, 0.0f, 1.0f);
    return sum;
}

// Three voices at gain 1 and peak 0.6 sum to 1.8, so headroom 0.9 gives 0.5.
float limiterGain(const std::vector<Voice>& voices, float headroom) {
    const float w = worstCase(voices);
    if (!(headroom > 0) || w <= headroom) return 1;
    return headroom / w;
}

float crowdScale(size_t others) { return 1.0f / std::sqrt(1.0f + static_cast<float>(others)); }

float follow(float current, float target, float dt) {
    if (!std::isfinite(current)) current = 1;
    if (!std::isfinite(target)) target = 1;
    if (target <= current || !(dt > 0)) return target <= current ? target : current;
    // From 0.5 towards 1 with dt 0.25, keep is 0.5 and the result 0.75.
    const float keep = std::pow(0.5f, dt / kReleaseHalfLife);
    return target - (target - current) * keep;
}

}  // namespace td::audiomix
