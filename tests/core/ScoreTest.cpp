// The score ledger: points count only during a launch, categories add up, every
// accepted award raises the new total.
#include <gtest/gtest.h>

#include <vector>

#include "CoreTestKit.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Points are sent into the score of a GameplayScene whose state is set by hand, and the tests
// compare the stored totals with the announced ones. Ledger does the listening: it appends each
// total that OnScoreChange sends, from its construction on, so where a test creates it decides
// which events it sees. Its callback holds this, so a Ledger must stay where it was built while
// subscribed. totals is declared before sub so that the vector exists before any callback can run.
struct Ledger {
    std::vector<int64_t> totals;
    Subscription sub;
    explicit Ledger(Score& s) : sub(s.OnScoreChange.subscribe([this](int64_t t) { totals.push_back(t); })) {}
};

TEST(ScoreTest, DamageAndTwoAirAwardsMakeTheDocumentedBreakdown) {
    GameplayScene scene(false);
    Score& s = scene.gc->score;
    scene.gc->setState(GAMESTATE::SIMULATING);
    Ledger l(s);
    s.addScore(37, SCORE_TYPE::DAMAGE);
    s.addScore(100, SCORE_TYPE::AIR);
    s.addScore(200, SCORE_TYPE::AIR);
    EXPECT_EQ(s.totalScore, 337);
    EXPECT_EQ(s.damageScore, 37);
    EXPECT_EQ(s.airScore, 300);
    EXPECT_EQ(s.flipScore + s.boneBreakScore + s.vehicleScore + s.dismemberScore, 0);
    // Each event carries the running total, not the award: 37, then 37 + 100 = 137, then 137 + 200
    // = 337.
    EXPECT_EQ(l.totals, (std::vector<int64_t>{37, 137, 337}));
}

TEST(ScoreTest, PointsOutsideALaunchAreDroppedWithoutAnEvent) {
    const GAMESTATE dropped[] = {GAMESTATE::JUST_LOADED, GAMESTATE::PREGAME_READY, GAMESTATE::PREGAME_PROPS,
                                 GAMESTATE::POSTGAME, GAMESTATE::PAUSE};
    for (GAMESTATE st : dropped) {
        GameplayScene scene(false);
        scene.gc->setState(st);
        Ledger l(scene.gc->score);
        scene.gc->score.addScore(50, SCORE_TYPE::BONEBREAK);
        EXPECT_EQ(scene.gc->score.totalScore, 0) << gameStateName(st);
        EXPECT_TRUE(l.totals.empty()) << gameStateName(st);
    }
}

TEST(ScoreTest, EachTypeFillsItsOwnCategoryAndAnUnknownTypeOnlyTheTotal) {
    GameplayScene scene(false);
    Score& s = scene.gc->score;
    scene.gc->setState(GAMESTATE::SIMULATING);
    const SCORE_TYPE types[] = {SCORE_TYPE::DAMAGE, SCORE_TYPE::AIR, SCORE_TYPE::FLIP,
                                SCORE_TYPE::BONEBREAK, SCORE_TYPE::VEHICLE, SCORE_TYPE::DISMEMBER};
    // Each type gets its own power of ten, from 1 to 100000, so the six add up to 111111 and
    // points that were lost or counted twice would show as a wrong digit.
    int64_t amount = 1;
    for (SCORE_TYPE t : types) {
        s.addScore(amount, t);
        EXPECT_EQ(s.categoryScore(t), amount) << scoreTypeName(t);
        amount *= 10;
    }
    // 42 matches none of the six types above; its 7 points still count in the total.
    s.addScore(7, static_cast<SCORE_TYPE>(42));
    EXPECT_EQ(s.totalScore, 111111 + 7);
}

TEST(ScoreTest, ResetClearsEverythingAndAnnouncesZeroWithoutAStateChange) {
    GameplayScene scene(false);
    Score& s = scene.gc->score;
    scene.gc->setState(GAMESTATE::SIMULATING);
    s.addScore(500, SCORE_TYPE::FLIP);
    int stateChanges = 0;
    Subscription st = scene.gc->OnStateChange.subscribe([&](GAMESTATE) { ++stateChanges; });
    // Created after the 500 points, so the only event it may hold is the zero from reset().
    Ledger l(s);
    s.reset();
    EXPECT_EQ(s.totalScore, 0);
    EXPECT_EQ(s.flipScore, 0);
    EXPECT_EQ(l.totals, (std::vector<int64_t>{0}));
    EXPECT_EQ(stateChanges, 0);
}

TEST(ScoreTest, HugeAwardsSaturateInsteadOfWrapping) {
    GameplayScene scene(false);
    Score& s = scene.gc->score;
    scene.gc->setState(GAMESTATE::SIMULATING);
    s.addScore(INT64_MAX, SCORE_TYPE::DAMAGE);
    // The second award would overflow a signed 64-bit sum, which is undefined in C++, so both the
    // category and the total must stop at the maximum.
    s.addScore(INT64_MAX, SCORE_TYPE::DAMAGE);
    EXPECT_EQ(s.totalScore, INT64_MAX);
    EXPECT_EQ(s.damageScore, INT64_MAX);
}

}  // namespace
}  // namespace td
