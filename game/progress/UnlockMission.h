#pragma once
// A level's mission: score more than `amount` points in `requireTime` launches
// (optionally riding a vehicle) to unlock the reward item. Progress is the integer
// under "UnlockMission:<TYPE>:<id>" in the preference store.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "game/progress/ShopType.h"

namespace td {

enum class MissionType : int32_t { None = 0, Score = 1, ScoreWithVehicle = 2 };

struct UnlockMission {
    MissionType missionType = MissionType::None;
    int32_t amount = 0;       // the score a launch must exceed
    int32_t requireTime = 0;  // qualifying launches needed
    SHOP_TYPE unlockType = SHOP_TYPE::COIN;
    int32_t unlockSID = 0;    // the reward's id (for COIN, the coins)
    bool doneFromStart = false;  // run-time only: reward owned when the launch began

    // "UnlockMission:VEHICLE:4".
    std::string prefKey() const;
    // "VEHICLE4".
    std::string itemString() const;
    // False for a COIN reward; else whether the store owns the reward item.
    bool hasItemUnlocked() const;
    // The qualifying launches counted so far.
    int32_t count() const;
    bool doneMission() const;

    // End of a launch: counts it when it qualifies.
    void AddUnlock(int64_t scoreAmount, bool hasVehicle);
    // Counts one qualifying launch; from the target on, unlocks the reward. A COIN
    // reward is paid once, when the count first reaches the target.
    void Unlock();
    // The mission text with its progress, "Score more than 5000 points 3 times (1/3)",
    // from the selected language pack; "No Data" for a None mission.
    std::string toString() const;

    bool operator==(const UnlockMission&) const = default;
};

// As a field: {"missionType", "amount", "requireTime", "unlockType", "unlockSID"}
// (enumerations as integers); absent members keep their defaults.
bool unlockMissionFromJson(UnlockMission& m, const Json& j, std::string& err);
Json unlockMissionToJson(const UnlockMission& m);

template <>
struct FieldTraits<UnlockMission> {
    static Json toJson(const UnlockMission& v, const RefContext&) { return unlockMissionToJson(v); }
    static bool fromJson(UnlockMission& v, const Json& j, const RefContext&, std::string& err) {
        return unlockMissionFromJson(v, j, err);
    }
    static void copy(UnlockMission& d, const UnlockMission& s, const RefContext&) { d = s; }
};

}  // namespace td
