#pragma once
// The front end's rules as plain functions and tables, so they can be checked without a
// scene: the loader's bar, count-down texts, the wheel's prize table and draw, the daily
// reward's due check, the achievement summary and the level picture's scale.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Reflect.h"
#include "game/frontend/FrontClock.h"
#include "game/progress/PlayerPersistentData.h"

namespace td::front {

// The loader's bar at full width.
inline constexpr float kProgressFullWidth = 894;
// Width of the bar for a load progress 0..1: rounded, halves to even.
int32_t progressBarWidth(float progress);

// "MM:SS" of whole seconds (negative reads as 0; minutes may pass 99).
std::string minutesSeconds(int64_t seconds);
// "05:12:09": hours (as many as it takes), minutes and seconds, two digits each.
std::string hoursMinutesSeconds(int64_t seconds);

// The lucky wheel's prize table (content/catalogue/wheel.json).
struct WheelTable {
    int32_t maxSeed = 100;
    // Ascending lower thresholds in [0, maxSeed), the first 0.
    std::vector<int32_t> prizeSeed;
    // Per prize: coins (> 0), 0 nothing, -1 a doll, -2 a vehicle, -3 a prop, -4 a kit.
    std::vector<int32_t> prizeAmount;

    // A table is usable only when both arrays have the same length (one or more), the
    // thresholds start at 0, rise strictly and stay below maxSeed, and every amount is
    // coins, nothing or a kind. `why` says what is wrong.
    bool valid(std::string* why = nullptr) const;
    // The prize of a draw r in [0, maxSeed): the last prize whose threshold is at most r.
    int32_t prizeFor(int32_t r) const;
    // Reads the table; a missing file, bad JSON or an invalid table yields nullopt after
    // one error line naming the file.
    static std::optional<WheelTable> load(const std::filesystem::path& file);
    static std::optional<WheelTable> fromJson(const Json& j, const std::string& source);
};

// The six daily amounts (content/catalogue/daily.json); nullopt (with an error line) unless
// there are exactly six positive amounts.
std::optional<std::vector<int32_t>> loadDailyAmounts(const std::filesystem::path& file);
std::optional<std::vector<int32_t>> dailyAmountsFromJson(const Json& j, const std::string& source);
inline constexpr int32_t kDailyDays = 6;

// The order of the reward due today, or nullopt when the stored date is today or later.
std::optional<int32_t> dailyOrderDue(const DailyRewardRecord& stored, const LocalDate& today);

// The achievement summary: "3/8 (38%)" and the bar's width (8.2 px per percent, truncated).
struct AchieSummary {
    int32_t completed = 0, total = 0, percent = 0;
    int32_t barWidth = 0;
    std::string text;
};
AchieSummary achieSummary(int32_t completed, int32_t total);

// The coin display's test whether the balance covers `price`.
bool enoughCoins(int32_t price);

// The uniform scale that shows a level picture of this height at most 120 px tall.
float levelPictureScale(float height);
inline constexpr float kLevelPictureHeight = 120;

}  // namespace td::front
