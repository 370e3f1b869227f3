#pragma once
// A game-wide counter with a target and a coin reward. Its progress is the text
// "amount:state" under `achiePref` in the preference store (default "0:0"); state 0 is
// in progress, 1 target reached and reward waiting, 2 reward collected.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"

namespace td {

// What each achievement id counts.
inline constexpr int32_t kAchievementLaunches = 0;
inline constexpr int32_t kAchievementScore = 1;
inline constexpr int32_t kAchievementBones = 2;
inline constexpr int32_t kAchievementTornParts = 3;
inline constexpr int32_t kAchievementAirSeconds = 4;
inline constexpr int32_t kAchievementFlips = 5;
inline constexpr int32_t kAchievementVehicleParts = 6;
inline constexpr int32_t kAchievementCoinsEarned = 7;
inline constexpr int32_t kAchievementVideos = 8;

struct GameAchievement {
    int32_t achieID = 0;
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
