/*
 * Checks when routines resume: after game or real seconds, physics steps, frames, a child's end or
 * a condition. A test starts a routine on a component, moves the world on by hand with
 * World::frame and a chosen frame length, and reads what the routine wrote into a Probe. No wall
 * clock is involved, so the expected counts and times follow from the number of frames. Time and
 * the World are global, and scale, holds and step length act on whatever runs next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Reflect.h"
#include "engine/base/Time.h"
#include "engine/base/World.h"

namespace td {

class RoutineHost : public Component {
    TD_COMPONENT(RoutineHost, Component)
};
TD_REGISTER_COMPONENT(RoutineHost)

namespace {

struct Probe {
    bool done = false;
    double at = -1;
    int steps = 0;
    bool destroyedLocal = false;
};

// Shows from outside when a coroutine's frame is destroyed: the destructor runs at the routine's
// normal end and also when it is dropped while suspended.
struct LocalGuard {
    Probe* p;
    ~LocalGuard() { p->destroyedLocal = true; }
};

Routine waitGame(Probe* p, double s) {
    co_await seconds(s);
    p->done = true;
    // Real time is noted although the wait is in game time, so a test can see how far the time
    // scale stretched it.
    p->at = Time::unscaledTime();
}
Routine waitReal(Probe* p, double s) {
    LocalGuard g{p};
    co_await realSeconds(s);
    p->done = true;
    p->at = Time::unscaledTime();
}
Routine countSteps(Probe* p, int n) {
    for (int i = 0; i < n; ++i) {
        co_await nextPhysicsStep();
        ++p->steps;
    }
    p->done = true;
}
Routine child(Probe* p) {
    co_await nextFrame();
    ++p->steps;
}
Routine parentOf(Probe* p) {
    co_await child(p);
    co_await child(p);
    p->done = true;
}

class RoutineTest : public ::testing::Test {
protected:
    RoutineHost* host = nullptr;
    void SetUp() override {
        World::get().newScene("Test");
        host = createObject("host")->addComponent<RoutineHost>();
    }
    // Runs 60 fps frames until `p.done` or `maxSeconds` of real time.
    void runUntil(const Probe& p, double maxSeconds) {
        // The frame limit lets a routine that never finishes end the loop: 3.0 seconds are at most
        // 180 frames.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !p.done; ++i) World::get().frame(1.0 / 60.0);
    }
};

// The expected time is the wait divided by the scale: 1.0 / 0.5 gives 2.0 real seconds, and a
// scale of 0 never gets there.
struct ScaleCase {
    float scale;
    double gameWait;
    double expectedReal;  // when it finishes in real seconds; < 0 means never
};

TEST_F(RoutineTest, GameSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    const ScaleCase cases[] = {{1.0f, 1.0, 1.0}, {0.5f, 1.0, 2.0}, {0.0f, 1.0, -1}};
    for (const auto& c : cases) {
        // Finish times are compared as absolute times, so each case needs a fresh world, and with
        // it a new host.
        World::get().reset();
        World::get().newScene("Test");
        host = createObject("host")->addComponent<RoutineHost>();
        Time::setTimeScale(c.scale);
        Probe game, real;
        host->startRoutine(waitGame(&game, c.gameWait));
        host->startRoutine(waitReal(&real, 1.0));
        runUntil(game, 3.0);
        SCOPED_TRACE(c.scale);
        if (c.expectedReal < 0) {
            EXPECT_FALSE(game.done);
        } else {
            ASSERT_TRUE(game.done);
            // A wait can only end on a frame, so one and a half frames, 0.025 s, are allowed
            // either way.
            EXPECT_NEAR(game.at, c.expectedReal, 1.5 / 60);
        }
        runUntil(real, 3.0);
        ASSERT_TRUE(real.done);
        EXPECT_NEAR(real.at, 1.0, 1.5 / 60);
    }
}

TEST_F(RoutineTest, PhysicsStepsStopAtTimeScaleZero) {
    Probe p;
    host->startRoutine(countSteps(&p, 1000));
    for (int i = 0; i < 60; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 60);
    Time::setTimeScale(0);
    for (int i = 0; i < 60; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 60);
    Time::setTimeScale(0.5f);
    // At half scale a frame of 1/60 s adds 1/120 s of game time, exactly one step of the new
    // length. So 60 frames add 60 steps to the earlier 60.
    Time::setFixedDeltaTime(1.0f / 120.0f);
    for (int i = 0; i < 60; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 120);
}

// Records the game clock inside every physics step and in every frame.
class ClockWatch : public Component {
    TD_COMPONENT(ClockWatch, Component)
public:
    double lastStep = 0, worstGap = 0;
    int steps = 0;
    void fixedUpdate() override {
        lastStep = Time::time();
        ++steps;
    }
    // Compares the frame's clock with the one the last step saw; the gap must stay within one
    // step.
    void update() override { worstGap = std::max(worstGap, Time::time() - lastStep); }
};
TD_REGISTER_COMPONENT(ClockWatch)

TEST_F(RoutineTest, SlowFramesSlowTheGameButNeverLeaveThePhysicsClockBehind) {
    // Frames far longer than the physics steps a frame may run (a loaded machine, a
    // scene load): the game clock seen in a frame and in a step stay one clock, so
    // whatever is timed in one and watched in the other still comes due.
    auto* w = createObject("watch")->addComponent<ClockWatch>();
    Probe p;
    host->startRoutine(waitGame(&p, 5));
    const double step = Time::fixedDeltaTime();
    const double start = Time::time();
    for (double dt : {1.0 / 60, 0.5, 2.0, 1.0 / 60, 0.3, 0.25}) {
        for (int i = 0; i < 50; ++i) {
            const double before = Time::time();
            World::get().frame(dt);
            // A long frame may move game time only by the steps it is allowed to run. The rest of
            // its length is dropped, not saved up for later frames.
            EXPECT_LE(Time::time() - before, World::get().maxStepsPerFrame * step + 1e-6) << dt;
            EXPECT_NEAR(Time::time(), Time::fixedTime(), step + 1e-6) << dt;
        }
    }
    EXPECT_LT(w->worstGap, step + 1e-6);
    EXPECT_NEAR(w->steps * step, Time::time() - start, step + 1e-6);  // no game time without its steps
    EXPECT_TRUE(p.done);
}

TEST_F(RoutineTest, AHoldStopsGameTimeAndLeavesTheScaleSetMeanwhile) {
    Probe p;
    host->startRoutine(countSteps(&p, 1000));
    Time::setTimeScale(0.5f);
    Time::hold();
    for (int i = 0; i < 30; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 0);
    // While held, the scale reads 0 whatever was set; the 0.5 from before is only kept underneath.
    EXPECT_EQ(Time::timeScale(), 0);
    // Replaces the kept 0.5, so the release must leave the game at 0 and not bring back the scale
    // from before the hold.
    Time::setTimeScale(0);  // a pause made while held
    Time::release();
    Time::release();  // one release too many does nothing
    EXPECT_EQ(Time::holds(), 0);
    for (int i = 0; i < 30; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 0);  // still paused
    Time::setTimeScale(1);
    for (int i = 0; i < 30; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 30);
}

// Covers four ways to end a wait: by id, all at once, by destroying the object and by deactivating
// it. The 30 frames make 0.5 s, well past the 0.1 s that each routine waits for.
TEST_F(RoutineTest, StoppedAndDestroyedRoutinesNeverResume) {
    Probe stopped, stopAll, destroyed;
    RoutineId id = host->startRoutine(waitReal(&stopped, 0.1));
    host->stopRoutine(id);
    EXPECT_TRUE(stopped.destroyedLocal);  // the frame is gone, locals destroyed

    host->startRoutine(waitReal(&stopAll, 0.1));
    host->stopAllRoutines();

    auto* other = createObject("other")->addComponent<RoutineHost>();
    other->startRoutine(waitReal(&destroyed, 0.1));
    destroy(other->gameObject());

    auto* sleeper = createObject("sleeper")->addComponent<RoutineHost>();
    Probe deactivated;
    sleeper->startRoutine(waitReal(&deactivated, 0.1));
    sleeper->gameObject()->setActive(false);

    for (int i = 0; i < 30; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_FALSE(stopped.done);
    EXPECT_FALSE(stopAll.done);
    EXPECT_FALSE(destroyed.done);
    EXPECT_TRUE(destroyed.destroyedLocal);
    EXPECT_FALSE(deactivated.done);
}

TEST_F(RoutineTest, ChildRoutinesRunToTheirEndBeforeTheParentGoesOn) {
    Probe p;
    host->startRoutine(parentOf(&p));
    World::get().frame(1.0 / 60.0);  // the frame it was started in
    EXPECT_EQ(p.steps, 0);
    World::get().frame(1.0 / 60.0);
    // The parent goes on in the same frame in which its child ends, and starts the second child
    // there. Otherwise the second step and the parent's end would not both fall in the next frame.
    EXPECT_EQ(p.steps, 1);
    EXPECT_FALSE(p.done);
    World::get().frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 2);
    EXPECT_TRUE(p.done);
}

TEST_F(RoutineTest, InvokeAndRepeatingInvokeUseGameTime) {
    int once = 0, repeated = 0;
    host->invoke([&] { ++once; }, 0.5f);
    host->invoke([&] { ++repeated; }, 0.0f, 0.25f);
    for (int i = 0; i < 60; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(once, 1);
    // In one second the calls fall due at 0, 0.25, 0.5, 0.75 and 1.0. Rounding decides whether the
    // last still fits into the 60th frame, so four or five are right.
    EXPECT_GE(repeated, 4);
    EXPECT_LE(repeated, 5);
    host->cancelInvokes();
    EXPECT_FALSE(host->isInvoking());
    int before = repeated;
    for (int i = 0; i < 60; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_EQ(repeated, before);
}

TEST_F(RoutineTest, UntilWaitsForItsCondition) {
    bool flag = false;
    Probe p;
    // The pointers are parameters, not captures, because a coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object and are lost with it.
    auto r = [](bool* f, Probe* pr) -> Routine {
        co_await until([f] { return *f; });
        pr->done = true;
    };
    host->startRoutine(r(&flag, &p));
    for (int i = 0; i < 5; ++i) World::get().frame(1.0 / 60.0);
    EXPECT_FALSE(p.done);
    flag = true;
    World::get().frame(1.0 / 60.0);
    EXPECT_TRUE(p.done);
}

TEST_F(RoutineTest, MainThreadQueueRunsWorkPostedFromAnotherThread) {
    int ran = 0;
    std::thread t([&] { World::get().postToMainThread([&] { ++ran; }); });
    // Joining first makes sure the work has been posted, so the 0 that follows shows that posting
    // only queues it until the next frame.
    t.join();
    EXPECT_EQ(ran, 0);
    World::get().frame(1.0 / 60.0);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace td
