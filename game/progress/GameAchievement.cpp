/*
 * Reads and writes an achievement's progress straight in the preference store: each getter parses
 * the text again and each setter rewrites the whole of it, so the struct holds the catalogue's
 * fields and no cached progress. UpdateAchievement takes the state from 0 to 1 and TakeReward from
 * 1 to 2, paying through the player data. The text helpers look up a language key by id and fill
 * in the target.
 */
#include "game/progress/GameAchievement.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameFlowData.h"
#include "game/progress/LangKeys.h"
#include "game/progress/PlayerPersistentData.h"
#include "game/progress/TextNumbers.h"

namespace td {
namespace {

struct Progress {
    int64_t amount = 0;
    int32_t state = 0;
};

// "amount:state"; whatever part does not parse reads as absent (0), logged once.
Progress readProgress(const std::string& key) {
    std::string text = Prefs::getString(key, "0:0");
    Progress p;
    size_t colon = text.find(':');
    std::string_view all(text);
    // Without a colon substr(0, npos) takes the whole text, so "25" reads as amount 25 and state
    // 0, and is logged because the state is absent.
    auto amount = textnum::parse<int64_t>(all.substr(0, colon));
    std::optional<int32_t> state;
    if (colon != std::string::npos) state = textnum::parse<int32_t>(all.substr(colon + 1));
    if (amount) p.amount = *amount;
    if (state && *state >= 0 && *state <= 2) p.state = *state;
    if (!amount || !state || *state < 0 || *state > 2) {
        std::string shown = text.size() > 200 ? text.substr(0, 200) : text;
        log::errorOnce("Malformed achievement text under \"" + key + "\" ignored in part: \"" + shown + "\"");
    }
    return p;
}

void writeProgress(const std::string& key, Progress p) {
    Prefs::setString(key, std::to_string(p.amount) + ":" + std::to_string(p.state));
}

// Tests the room left before adding, since signed overflow is undefined: the maximum minus 5, plus
// 10, gives the maximum.
int64_t saturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}

}  // namespace

const char* achievementDescKey(int32_t achieID) {
    switch (static_cast<ACHIEVEMENT>(achieID)) {
        case ACHIEVEMENT::LAUNCHES: return langkey::completeskeddle.data();
        case ACHIEVEMENT::SCORE: return langkey::scorepoints.data();
        case ACHIEVEMENT::BONE_BREAKS: return langkey::breakbonetimes.data();
        case ACHIEVEMENT::TORN_PARTS: return langkey::dismemberparts.data();
        case ACHIEVEMENT::AIR_SECONDS: return langkey::onairfor.data();
        case ACHIEVEMENT::FLIPS: return langkey::doflips.data();
        case ACHIEVEMENT::VEHICLE_PARTS: return langkey::breakvehicleparts.data();
        case ACHIEVEMENT::COINS_EARNED: return langkey::earncoins.data();
        case ACHIEVEMENT::VIDEOS: return langkey::watchvideostime.data();
    }
    return "";
}

int64_t GameAchievement::currentPlayingAmount() const { return readProgress(achiePref).amount; }

void GameAchievement::setCurrentPlayingAmount(int64_t amount) {
    Progress p = readProgress(achiePref);
    p.amount = amount;
    writeProgress(achiePref, p);
}

int32_t GameAchievement::currentState() const { return readProgress(achiePref).state; }

void GameAchievement::setCurrentState(int32_t state) {
    Progress p = readProgress(achiePref);
    p.state = state;
    writeProgress(achiePref, p);
}

// With a target of 10, an amount of 8 and 5 more are stored as "13:1": the surplus is kept, and
// later calls return early, so the amount then stands still.
void GameAchievement::UpdateAchievement(int64_t amount) {
    Progress p = readProgress(achiePref);
    if (p.state != InProgress) return;
    p.amount = saturatingAdd(p.amount, amount);
    if (p.amount >= achieAmount) p.state = Reached;
    writeProgress(achiePref, p);
}

bool GameAchievement::TakeReward() {
    if (currentState() != Reached) return false;
    // Paid and marked as collected together: a reward is taken once.
    Prefs::Transaction tx;
    GameFlowData::pData()->addCoin(achieReward);
    // setCurrentState reads the text afresh after the payment, so it changes the state alone and
    // keeps the stored amount.
    setCurrentState(Collected);
    tx.commit();
    return true;
}

std::string GameAchievement::achieDesc() const {
    const char* key = achievementDescKey(achieID);
    if (!*key) return "Test Description";
    return langText(key);
}

std::string GameAchievement::detailDesc() const {
    return formatText(achieDesc(), {std::to_string(achieAmount)});
}

// A target of 0 or less would divide by zero or turn the sign, so it counts as full; 25 of 200
// gives 0.125, and a negative amount gives 0.
float GameAchievement::progress() const {
    if (achieAmount <= 0) return 1.0f;
    double f = static_cast<double>(currentPlayingAmount()) / static_cast<double>(achieAmount);
    return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

}  // namespace td
