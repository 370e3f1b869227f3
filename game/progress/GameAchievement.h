#pragma once
// A game-wide counter with a target and a coin reward. Its progress is the text
// "amount:state" under `achiePref` in the preference store (default "0:0"); state 0 is
// in progress, 1 target reached and reward waiting, 2 reward collected.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"

namespace td {

// What each achievement id (`achieID`) counts. Values are fixed: the catalogue stores
// them as integers, and may hold ids without a name here (they count nothing).
enum class ACHIEVEMENT : int32_t {
    LAUNCHES = 0,       // finished launches of prepared levels
    SCORE = 1,          // score points
    BONE_BREAKS = 2,    // broken bones
    TORN_PARTS = 3,     // torn-off parts
    AIR_SECONDS = 4,    // seconds in the air
    FLIPS = 5,          // flips
    VEHICLE_PARTS = 6,  // broken vehicle parts
    COINS_EARNED = 7,   // coins earned
    VIDEOS = 8,         // nothing in the game adds to it
};
constexpr int32_t achievementId(ACHIEVEMENT a) { return static_cast<int32_t>(a); }

struct GameAchievement {
    int32_t achieID = 0;      // an ACHIEVEMENT value
    int32_t achieAmount = 0;  // the target
    int32_t achieReward = 0;  // coins paid on collection
    std::string achiePref;    // its preference key

    enum State : int32_t { InProgress = 0, Reached = 1, Collected = 2 };

    int64_t currentPlayingAmount() const;
    void setCurrentPlayingAmount(int64_t amount);
    int32_t currentState() const;
    void setCurrentState(int32_t state);

    // Adds to the amount while in progress; reaching the target moves it to state 1.
    void UpdateAchievement(int64_t amount);
    // Pays the reward and moves to state 2; only a reached, uncollected achievement
    // pays (a second tap, or a tap on one still in progress, pays nothing). Returns
    // whether it paid.
    bool TakeReward();

    // The description of its id in the selected pack ("Test Description" for an id
    // without one), and that text with {0} = the target.
    std::string achieDesc() const;
    std::string detailDesc() const;
    // amount / target clamped to 0..1 (1 for a target of 0 or less).
    float progress() const;
};

// The description key of an achievement id, or "" for an id without one.
const char* achievementDescKey(int32_t achieID);

}  // namespace td
