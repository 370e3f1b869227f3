/*
 * Steps the world in tenths of a second and compares what tweens write to a transform or a
 * widget's alpha with values worked out by hand. Each test starts with a fresh scene and one
 * object, adds tweens to it, starts them, runs some frames and reads the result back. Most tweens
 * last one second, so ten frames make a full pass and each frame moves a linear one by a tenth of
 * its range. Curves are also checked directly, without running frames.
 */
#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/base/World.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widget.h"

namespace td {
namespace {

class TweenTest : public ::testing::Test {
protected:
    // Also called by hand between the cases of the first test, so it must work more than once on
    // one fixture; each call points obj at a new object.
    void SetUp() override {
        World::get().newScene("Tweens");
        obj = createObject("Box");
        // TweenAlpha works on the Widget's alpha; the other kinds here change the transform.
        obj->addComponent<Widget>();
    }
    // Frames of a tenth of a real second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(0.1);
    }
    // Belongs to the world, so it is stale after a reset until SetUp runs again.
    GameObject* obj = nullptr;
};

// Checkpoints must be in ascending order, since the test runs just the frames between one and the
// next.
struct TimeCase {
    bool realTime;
    float timeScale;
    // (frames run so far, expected x)
    std::vector<std::pair<int, float>> checkpoints;
};

TEST_F(TweenTest, PositionAtStartMiddleAndEndInGameAndRealTime) {
    // In game time x is 100 * frames * 0.1 * scale, held at 100: at scale 1.25, 4 frames give 0.5
    // s and x = 50, and 8 frames give 100. In real time the scale drops out, so scale 4 still
    // reaches 50 after 5 frames.
    const TimeCase cases[] = {
        {false, 1, {{0, 0}, {5, 50}, {10, 100}, {12, 100}}},
        {true, 1, {{0, 0}, {5, 50}, {10, 100}}},
        {false, 0, {{0, 0}, {5, 0}, {10, 0}, {30, 0}}},   // game time stands still
        {true, 0, {{0, 0}, {5, 50}, {10, 100}}},          // real time does not
        {false, 1.25f, {{0, 0}, {4, 50}, {8, 100}}},       // faster than real time
        {true, 4, {{0, 0}, {5, 50}, {10, 100}}},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "realTime " << c.realTime << " scale " << c.timeScale);
        // The reset takes the last case's object with it, so SetUp has to follow before obj is
        // used again.
        World::get().reset();
        SetUp();
        Time::setTimeScale(c.timeScale);
        // Neither end of the tween, so the checkpoint at 0 frames passes only if resetToBeginning
        // itself wrote the start value.
        obj->transform()->setLocalPosition({7, 7, 0});
        TweenPosition* t = ui::addTweenPosition(obj, {0, 0, 0}, {100, 0, 0}, 1);
        t->realTime = c.realTime;
        int finished = 0;
        t->onFinished.subscribe(obj, [&] { ++finished; });
        t->resetToBeginning();  // jumps to the start at once
        t->playForward();
        int ran = 0;
        for (auto [at, x] : c.checkpoints) {
            frames(at - ran);
            ran = at;
            EXPECT_NEAR(obj->transform()->localPosition().x, x, 1e-3f) << "after " << at << " frames";
        }
        // With game time stopped the tween never gets there, so it must still be playing and must
        // not have reported an end. The first case runs two frames past the end and still expects
        // a single report.
        bool reachedEnd = c.checkpoints.back().second == 100;
        EXPECT_EQ(finished, reachedEnd ? 1 : 0);
        EXPECT_EQ(t->isPlaying(), !reachedEnd);
    }
}

TEST_F(TweenTest, ReversePlaysBackToTheStartAndFinishesThere) {
    TweenPosition* t = ui::addTweenPosition(obj, {0, 0, 0}, {100, 200, 0}, 1);
    int finished = 0;
    t->onFinished.subscribe(obj, [&] { ++finished; });
    t->playForward();
    frames(10);
    ASSERT_EQ(finished, 1);
    // Starts from the finished end, so 5 frames back give the middle, (50, 100).
    t->playReverse();
    frames(5);
    EXPECT_NEAR(obj->transform()->localPosition().x, 50, 1e-3f);
    EXPECT_NEAR(obj->transform()->localPosition().y, 100, 1e-3f);
    frames(5);
    EXPECT_NEAR(obj->transform()->localPosition().x, 0, 1e-3f);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(t->isPlaying());
    // Reversing half-way turns back from where it is.
    t->playForward();
    frames(3);
    // Three frames forward reach 30 and one back gives 20. Starting the reverse from the far end
    // would give 90 instead.
    t->playReverse();
    frames(1);
    EXPECT_NEAR(obj->transform()->localPosition().x, 20, 1e-3f);
}

TEST_F(TweenTest, DelayHoldsTheValueThenPlays) {
    obj->transform()->setLocalPosition({-5, 0, 0});
    TweenPosition* t = ui::addTweenPosition(obj, {0, 0, 0}, {100, 0, 0}, 1);
    t->delay = 0.3f;
    t->playForward();
    frames(2);
    EXPECT_FLOAT_EQ(obj->transform()->localPosition().x, -5);  // untouched before the delay ends
    // Eight frames in all are 0.8 s; less the 0.3 s delay, that leaves 0.5 s of play and x = 50.
    frames(6);
    EXPECT_NEAR(obj->transform()->localPosition().x, 50, 1e-3f);
    // A reset counts the delay again.
    t->resetToBeginning();
    t->playForward();
    // These three frames are used up by the delay. Had it not been counted again, x would be 30.
    frames(3);
    EXPECT_NEAR(obj->transform()->localPosition().x, 0, 1e-3f);
}

TEST_F(TweenTest, EveryKindAtItsMiddleAndSeveralOnOneObject) {
    Widget* w = obj->getComponent<Widget>();
    TweenScale* s = ui::addTweenScale(obj, {1, 1, 1}, {2, 3, 1}, 1);
    TweenRotation* r = ui::addTweenRotation(obj, 0, 180, 1);
    // Twice as long as the others: after 5 frames it is a quarter through, 1 - 0.25 = 0.75, and it
    // is still playing when they finish.
    TweenAlpha* a = ui::addTweenAlpha(obj, 1, 0, 2);
    for (Tween* t : obj->getComponents<Tween>()) t->playForward();
    frames(5);
    EXPECT_NEAR(obj->transform()->localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(obj->transform()->localScale().y, 2.0f, 1e-3f);
    EXPECT_NEAR(obj->transform()->localEulerZ(), 90, 1e-2f);
    EXPECT_NEAR(w->alpha, 0.75f, 1e-3f);
    frames(5);
    EXPECT_NEAR(obj->transform()->localEulerZ(), 180, 1e-2f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(r->isPlaying());
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(w->alpha, 0.5f, 1e-3f);
}

TEST_F(TweenTest, LoopAndPingPongKeepPlaying) {
    TweenPosition* loop = ui::addTweenPosition(obj, {0, 0, 0}, {100, 0, 0}, 1);
    loop->style = TweenStyle::Loop;
    loop->playForward();
    // 1.3 s is one full pass plus 0.3 of the next, which starts again from 0, so x = 30.
    frames(13);
    EXPECT_NEAR(obj->transform()->localPosition().x, 30, 1e-2f);
    EXPECT_TRUE(loop->isPlaying());
    loop->stop();

    GameObject* other = createObject("Other");
    TweenPosition* pp = ui::addTweenPosition(other, {0, 0, 0}, {100, 0, 0}, 1);
    pp->style = TweenStyle::PingPong;
    pp->playForward();
    // The second pass runs backwards: 0.3 of the way back from 100 is 70. At 2.3 s the third pass
    // runs forwards again and is at 30.
    frames(13);
    EXPECT_NEAR(other->transform()->localPosition().x, 70, 1e-2f);
    frames(10);
    EXPECT_NEAR(other->transform()->localPosition().x, 30, 1e-2f);
}

TEST_F(TweenTest, CurvesAndOddSettingsStayFinite) {
    struct Case {
        TweenCurve c;
        float mid;
    };
    const Case curves[] = {{TweenCurve::Linear, 0.5f},   {TweenCurve::EaseIn, 0.25f},
                           {TweenCurve::EaseOut, 0.75f}, {TweenCurve::EaseInOut, 0.5f}};
    for (const Case& c : curves) {
        EXPECT_NEAR(Tween::evaluate(c.c, 0.5f), c.mid, 1e-5f);
        EXPECT_FLOAT_EQ(Tween::evaluate(c.c, 0), 0);
        EXPECT_FLOAT_EQ(Tween::evaluate(c.c, 1), 1);
    }
    // No middle value is pinned for these, only the end and that a NaN input gives a finite
    // result.
    for (TweenCurve c : {TweenCurve::BackIn, TweenCurve::BackOut, TweenCurve::BounceOut}) {
        EXPECT_NEAR(Tween::evaluate(c, 1), 1, 1e-5f);
        EXPECT_TRUE(std::isfinite(Tween::evaluate(c, std::nanf(""))));
    }
    // A custom curve through its keys.
    TweenPosition* t = ui::addTweenPosition(obj, {0, 0, 0}, {100, 0, 0}, 1);
    // Keys are pairs of time and value, joined by straight lines: 0.75 lies half-way between value
    // 1 and value 0, so x is 50. The curve ends at 0, so the end of the tween need not be its `to`
    // value.
    t->curveKeys = {{0, 0}, {0.5f, 1}, {1, 0}};
    t->sample(0.5f);
    EXPECT_NEAR(obj->transform()->localPosition().x, 100, 1e-3f);
    t->sample(0.75f);
    EXPECT_NEAR(obj->transform()->localPosition().x, 50, 1e-3f);

    // Zero, negative and non-finite durations jump to the end instead of dividing by zero.
    for (float d : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        t->curveKeys.clear();
        t->duration = d;
        // A NaN delay is set along with each odd duration, so neither may leak into the position.
        t->delay = std::nanf("");
        t->resetToBeginning();
        t->playForward();
        frames(1);
        float x = obj->transform()->localPosition().x;
        EXPECT_TRUE(std::isfinite(x));
    }
}

}  // namespace
}  // namespace td
