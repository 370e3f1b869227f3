/*
 * Counts the launches that meet a level's mission and grants the reward once enough of them are
 * stored. AddUnlock judges a finished launch and passes a qualifying one to Unlock, which raises
 * the stored count and, from the target on, hands the item to PlayerPersistentData. The count is
 * kept in the preference store and not in the struct, so doneMission and toString read it afresh
 * on each call. The JSON functions carry the mission's settings, not its progress.
 */
#include "game/progress/UnlockMission.h"

#include <limits>

#include "engine/platform/Prefs.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"

namespace td {

// Only the reward makes the key: missions with the same reward share one count, and a changed
// amount or requireTime keeps the progress made.
std::string UnlockMission::prefKey() const {
    return std::string("UnlockMission:") + shopTypeName(unlockType) + ":" + std::to_string(unlockSID);
}

std::string UnlockMission::itemString() const { return td::itemString(unlockType, unlockSID); }

bool UnlockMission::hasItemUnlocked() const {
    if (unlockType == SHOP_TYPE::COIN) return false;
    return PlayerPersistentData::ensure()->hasShopItem(itemString(), unlockSID);
}

int32_t UnlockMission::count() const { return Prefs::getInt(prefKey(), 0); }

bool UnlockMission::doneMission() const { return count() >= requireTime; }

void UnlockMission::AddUnlock(int64_t scoreAmount, bool hasVehicle) {
    bool counts = false;
    switch (missionType) {
        // Strictly more: with amount 5000, a score of 5000 does not count and 5001 does.
        case MissionType::Score: counts = amount < scoreAmount; break;
        case MissionType::ScoreWithVehicle: counts = amount < scoreAmount && hasVehicle; break;
        default: break;
    }
    if (counts) Unlock();
}

void UnlockMission::Unlock() {
    // The progress and the reward it reaches are stored together.
    Prefs::Transaction tx;
    // Both values are needed to find the crossing. With requireTime 3, going from 2 to 3 pays the
    // coins; going from 3 to 4 calls unlockItem again but pays nothing.
    int32_t before = count();
    // Holds at the largest value, since adding one there would overflow.
    int32_t now = before == std::numeric_limits<int32_t>::max() ? before : before + 1;
    Prefs::setInt(prefKey(), now);
    if (now >= requireTime) {
        PlayerPersistentData* store = PlayerPersistentData::ensure();
        store->unlockItem(itemString());
        // A coin reward has no item to own: it is paid once, when the target is reached.
        if (unlockType == SHOP_TYPE::COIN && before < requireTime) store->addCoin(unlockSID);
    }
    tx.commit();
}

std::string UnlockMission::toString() const {
    const char* key = nullptr;
    switch (missionType) {
        case MissionType::Score: key = langkey::unlockmissionscore.data(); break;
        case MissionType::ScoreWithVehicle: key = langkey::unlockmissionscorewithvehicle.data(); break;
        default: return "No Data";
    }
    std::string a = std::to_string(amount), r = std::to_string(requireTime);
    return formatText(langText(key), {a, r}) +
           formatText(" ({0}/{1})", {std::to_string(count()), r});
}

bool unlockMissionFromJson(UnlockMission& m, const Json& j, std::string& err) {
    if (!j.is_object()) {
        err = "expects an object";
        return false;
    }
    // Works on a copy, so a bad member leaves m untouched even when earlier members were read.
    UnlockMission out = m;
    auto integer = [&](const char* key, int32_t& dst) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        // An unsigned value past the int64_t range would wrap when read as signed:
        // 18446744073709551615 would become -1 and pass the range test below.
        bool tooBig = it->is_number_unsigned() &&
                      it->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max());
        if (!it->is_number_integer() || tooBig || it->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            it->get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            err = std::string(key) + " expects a 32-bit integer";
            return false;
        }
        dst = static_cast<int32_t>(it->get<int64_t>());
        return true;
    };
    int32_t type = static_cast<int32_t>(out.missionType);
    int32_t unlock = static_cast<int32_t>(out.unlockType);
    if (!integer("missionType", type) || !integer("amount", out.amount) ||
        !integer("requireTime", out.requireTime) || !integer("unlockType", unlock) ||
        !integer("unlockSID", out.unlockSID))
        return false;
    if (type < 0 || type > 2) {
        err = "missionType is 0, 1 or 2";
        return false;
    }
    if (unlock < 0 || unlock > 5) {
        err = "unlockType is 0 to 5";
        return false;
    }
    out.missionType = static_cast<MissionType>(type);
    out.unlockType = static_cast<SHOP_TYPE>(unlock);
    m = out;
    return true;
}

Json unlockMissionToJson(const UnlockMission& m) {
    return Json{{"missionType", static_cast<int32_t>(m.missionType)},
                {"amount", m.amount},
                {"requireTime", m.requireTime},
                {"unlockType", static_cast<int32_t>(m.unlockType)},
                {"unlockSID", m.unlockSID}};
}

}  // namespace td
