// The game's clips exist as real, audible sounds in the format the tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

namespace td {
namespace {

// The name goes to AudioClip::load, and both bounds are inclusive limits on the clip's length in
// seconds.
struct ClipCase {
    const char* name;
    float minSeconds, maxSeconds;
};
// Bounce and bounce are separate rows, so both spellings have to load.
const ClipCase kClips[] = {
    {"hit", 0.1f, 0.5f},         {"bone_crack", 0.1f, 0.5f},  {"ouch", 0.2f, 1},
    {"scream", 0.6f, 2},         {"engine_loop", 0.5f, 2},    {"crash", 0.5f, 2},
    {"explosion", 1, 3},         {"cannon_shot", 0.4f, 2},    {"saw", 0.5f, 2},
    {"SawActive", 0.2f, 1},      {"Bounce", 0.2f, 1},         {"bounce", 0.2f, 1},
    {"arrow_shoot", 0.2f, 1},    {"arrow_hit", 0.2f, 1},      {"coin", 0.2f, 1},
    {"button_click", 0.03f, 0.2f}, {"menu_music", 15, 20},
    {"whoosh", 0.3f, 1},         {"countdown", 0.1f, 0.5f},   {"count_tick", 0.02f, 0.1f},
    {"buy", 0.3f, 1},            {"tear", 0.2f, 1},           {"play_music", 8, 20},
    {"ouch_0", 0.2f, 1},         {"ouch_1", 0.2f, 1},         {"ouch_2", 0.2f, 1},
    {"ouch_3", 0.2f, 1},         {"ouch_4", 0.2f, 1},         {"ouch_5", 0.2f, 1},
    {"ouch_6", 0.2f, 1},         {"scream_0", 0.6f, 2},       {"scream_1", 0.6f, 2},
    {"scream_2", 0.6f, 2},       {"scream_3", 0.6f, 2},       {"scream_4", 0.6f, 2},
    {"scream_5", 0.6f, 2},       {"scream_6", 0.6f, 2},       {"punch", 0.2f, 1},
    {"steam_hiss", 1, 2},
};

TEST(ClipContent, EveryGameClipLoadsAndIsAudible) {
    // Opened before the first load, so the error count after the loop covers the loads of the
    // whole table.
    LogCapture log;
    for (const ClipCase& c : kClips) {
        AudioClipPtr clip = AudioClip::load(c.name);
        // An assert, because the lines below use the pointer; a missing clip ends the test and the
        // rows after it go unchecked.
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->channels(), 1) << c.name;
        EXPECT_EQ(clip->frequency(), 22050) << c.name;
        EXPECT_GE(clip->length(), c.minSeconds) << c.name;
        EXPECT_LE(clip->length(), c.maxSeconds) << c.name;
        int peak = 0;
        // Widened to int because -32768 has the magnitude 32768, which does not fit in 16 bits.
        for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // The peak must lie above about a quarter of full scale (8000 of 32768) and below the top:
        // one sample at 32767 or -32768 fails.
        EXPECT_GT(peak, 8000) << c.name << " is nearly silent";
        EXPECT_LT(peak, 32767) << c.name << " clips";
    }
    EXPECT_EQ(log.errorCount(), 0);
}

TEST(ClipContent, LoopsRunIntoTheirStartWithoutAJump) {
    for (const char* name : {"engine_loop", "saw", "menu_music", "play_music"}) {
        AudioClipPtr clip = AudioClip::load(name);
        ASSERT_NE(clip, nullptr) << name;
        const auto& s = clip->samples();
        // The step across the seam is no bigger than the largest step inside the clip.
        int inside = 0;
        // Samples 0, 300, 500, 200 have a largest step of 300; the seam from 200 back to 0 is 200,
        // so such a clip passes.
        for (size_t i = 1; i < s.size(); ++i) inside = std::max(inside, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), inside) << name;
    }
}

}  // namespace
}  // namespace td
