#pragma once
// Keeping the mix under full scale. Every clip knows the loudest sample still ahead of
// any point in it; the mix adds, over all voices playing, gain × that peak: the most the
// output can reach from now on. When the sum passes the headroom the listener gain comes
// down at once (and recovers slowly as voices end), so a crash with dozens of hits never
// clips. Before that, a clip plays at most kVoicesPerClip voices at a time (a new one
// takes the oldest one's place) and each voice joining others of its clip starts softer,
// so a pile of the same hit reads as one louder hit, not a wall.
#include <cstddef>
#include <vector>

namespace td::audiomix {

// Voices of one clip at once; a new one replaces the one playing longest.
inline constexpr size_t kVoicesPerClip = 4;
// The loudest the summed output may get (a little under full scale).
inline constexpr float kHeadroom = 0.9f;
// Seconds for the listener gain to climb back halfway once the crowd thins.
inline constexpr float kReleaseHalfLife = 0.25f;

struct Voice {
    float gain = 1;  // what OpenAL was told for the source (volume × scales)
    float peak = 1;  // the clip's loudest sample from the play position on, 0..1
};

// The worst-case level of these voices summed: Σ gain × peak.
float worstCase(const std::vector<Voice>& voices);
// The listener gain that keeps worstCase × gain within `headroom` (1 when it already is).
float limiterGain(const std::vector<Voice>& voices, float headroom = kHeadroom);
// The extra scale of a voice starting while `others` voices of the same clip play:
// 1 alone, then 1/√(1 + others).
float crowdScale(size_t others);
// One frame of the listener gain: down to `target` at once, up towards it by half every
// kReleaseHalfLife seconds.
float follow(float current, float target, float dtSeconds);

}  // namespace td::audiomix
