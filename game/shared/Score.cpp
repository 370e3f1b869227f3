/*
 * Accumulates a launch's points in a total and per category, and tells listeners about each
 * change. Awards enter through addScore, which asks the owning launch for its state, updates the
 * numbers with saturating sums and then raises the events.
 */
#include "game/shared/Score.h"

#include <limits>

#include "game/shared/Launch.h"

namespace td {

namespace {
// Scores never wrap: a runaway award saturates instead of turning negative.
int64_t saturatingAdd(int64_t a, int64_t b) {
    constexpr int64_t hi = std::numeric_limits<int64_t>::max();
    constexpr int64_t lo = std::numeric_limits<int64_t>::min();
    // Tested before adding, because signed overflow is undefined behaviour. With a at hi - 5 and b
    // at 10, a exceeds hi - 10, so the result is hi.
    if (b > 0 && a > hi - b) return hi;
    if (b < 0 && a < lo - b) return lo;
    return a + b;
}
}  // namespace

void Score::addScore(int64_t amount, SCORE_TYPE type) {
    // A score built without an owner accepts no points at all.
    if (!owner_ || owner_->State() != GAMESTATE::SIMULATING) return;
    totalScore = saturatingAdd(totalScore, amount);
    switch (type) {
        case SCORE_TYPE::DAMAGE: damageScore = saturatingAdd(damageScore, amount); break;
        case SCORE_TYPE::AIR: airScore = saturatingAdd(airScore, amount); break;
        case SCORE_TYPE::FLIP: flipScore = saturatingAdd(flipScore, amount); break;
        case SCORE_TYPE::BONEBREAK: boneBreakScore = saturatingAdd(boneBreakScore, amount); break;
        case SCORE_TYPE::VEHICLE: vehicleScore = saturatingAdd(vehicleScore, amount); break;
        case SCORE_TYPE::DISMEMBER: dismemberScore = saturatingAdd(dismemberScore, amount); break;
        default: break;  // an unknown type counts only toward the total
    }
    // Both events come after the sums are stored, so a listener reading the fields sees this award
    // included.
    OnAward(amount, type);
    OnScoreChange(totalScore);
}

// Works in any launch state, unlike addScore, and raises no OnAward.
void Score::reset() {
    totalScore = damageScore = airScore = flipScore = boneBreakScore = vehicleScore = dismemberScore = 0;
    OnScoreChange(0);
}

int64_t Score::categoryScore(SCORE_TYPE type) const {
    switch (type) {
        case SCORE_TYPE::DAMAGE: return damageScore;
        case SCORE_TYPE::AIR: return airScore;
        case SCORE_TYPE::FLIP: return flipScore;
        case SCORE_TYPE::BONEBREAK: return boneBreakScore;
        case SCORE_TYPE::VEHICLE: return vehicleScore;
        case SCORE_TYPE::DISMEMBER: return dismemberScore;
    }
    // A value outside the enumerators has no category of its own and reads as 0.
    return 0;
}

}  // namespace td
