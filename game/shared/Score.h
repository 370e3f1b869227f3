#pragma once
// The points of one launch: the total and its six categories. Owned by the game
// launch (the game controller); points count only while it is running.
#include <cstdint>

#include "engine/base/Event.h"
#include "game/shared/GameTypes.h"

namespace td {

class Launch;

class Score {
public:
    explicit Score(const Launch* owner = nullptr) : owner_(owner) {}
    Score(const Score&) = delete;
    Score& operator=(const Score&) = delete;

    int64_t totalScore = 0;
    int64_t damageScore = 0;
    int64_t airScore = 0;
    int64_t flipScore = 0;
    int64_t boneBreakScore = 0;
    int64_t vehicleScore = 0;
    int64_t dismemberScore = 0;

    // Raised with the new total after every accepted award and after reset().
    Event<int64_t> OnScoreChange;
    // Raised for every accepted award (amount, type), before OnScoreChange; the
    // simulate command's event log listens here.
    Event<int64_t, SCORE_TYPE> OnAward;

    // Dropped unless the owner's state is SIMULATING.
    void addScore(int64_t amount, SCORE_TYPE type);
    void reset();

    int64_t categoryScore(SCORE_TYPE type) const;

private:
    const Launch* owner_;
};

}  // namespace td
