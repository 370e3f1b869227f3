/*
 * Plays particle systems through whole world frames at a fixed step of 1/60 s and checks live
 * counts, positions and pixels. A test takes an inactive system from the fixture, sets its fields,
 * and then activates the object so that play starts with them. Expected numbers follow from rate,
 * burst size, lifetime and time run, with tolerances where the exact frame of an emission matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Prefab.h"
#include "engine/base/Time.h"
#include "engine/render/ParticleSystem.h"
#include "tests/render/RenderFixture.h"

namespace td::test {
namespace {

class ParticleTest : public RenderTest {
protected:
    // The object is still inactive when returned, so the caller must activate it once its fields
    // are set. Equal ends of a range make the value certain: each particle lives 0.5 s, stands
    // still and is one unit wide, so it covers pixel (40, 30), the origin.
    ParticleSystem* makeSystem() {
        GameObject* g = createObject("Particles");
        g->setActive(false);  // configure before it starts playing
        auto* p = g->addComponent<ParticleSystem>();
        p->sprite = "square";
        p->lifetime = {0.5f, 0.5f};
        p->speed = {0, 0};
        p->size = {1, 1};
        p->startColors = {kRed};
        return p;
    }
    // Rounds to the nearest frame count, so a product just under a whole number does not lose a
    // frame: 0.4 s gives 24 frames.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) World::get().frame(1.0 / 60);
    }
};

TEST_F(ParticleTest, BurstParticlesAreGoneAfterTheirLifetime) {
    auto* p = makeSystem();
    p->duration = 0.1f;
    p->bursts = {{0, 12}};
    p->gameObject()->setActive(true);
    World::get().frame(1.0 / 60);
    EXPECT_EQ(p->particleCount(), 12);
    EXPECT_TRUE(near(renderer->readFrame().pixel(40, 30), kRed));
    // With the frame above, 25 frames or about 0.42 s have passed: the 0.1 s duration is over but
    // the particles live, and they keep isAlive true. Twelve more frames reach 0.62 s, past the
    // 0.5 s lifetime.
    run(0.4f);
    EXPECT_TRUE(p->isAlive());
    run(0.2f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isAlive());
    EXPECT_TRUE(near(renderer->readFrame().pixel(40, 30), kSky));
}

TEST_F(ParticleTest, RateEmitsOverTheCycleAndLoopingKeepsGoing) {
    auto* once = makeSystem();
    once->rateOverTime = 30;
    once->duration = 1;
    // Outlives the 1.8 s run, so the count is everything emitted: 30 a second for 1 s.
    once->lifetime = {5, 5};
    once->gameObject()->setActive(true);
    auto* loop = makeSystem();
    loop->rateOverTime = 30;
    loop->looping = true;
    // The burst at 0.75 s is dead by 1.25 s, so it no longer counts at 1.8 s.
    loop->bursts = {{0.75f, 4}};
    loop->gameObject()->setActive(true);
    run(1.8f);
    EXPECT_NEAR(once->particleCount(), 30, 1);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(loop->isPlaying());
    // The last half second of rate and the second cycle's burst.
    EXPECT_NEAR(loop->particleCount(), 15 + 4, 2);
    // A plain stop lets living particles run out, which takes up to 0.5 s; stop(true) below
    // removes them at once.
    loop->stop();
    run(0.6f);
    EXPECT_FALSE(loop->isAlive());
    once->stop(true);
    EXPECT_EQ(once->particleCount(), 0);
}

TEST_F(ParticleTest, GameTimeDrivesParticles) {
    auto* p = makeSystem();
    p->bursts = {{0, 5}};
    p->gameObject()->setActive(true);
    World::get().frame(1.0 / 60);
    Time::setTimeScale(0);
    // 120 frames, four lifetimes long, yet nothing ages at time scale 0.
    run(2);
    EXPECT_EQ(p->particleCount(), 5);
    Time::setTimeScale(1);
    run(0.6f);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheObjectWorldOnesStay) {
    auto* local = makeSystem();
    auto* world = makeSystem();
    world->simulationSpace = ParticleSystem::World;
    for (auto* p : {local, world}) {
        p->emit(1);
        p->gameObject()->setActive(true);
        // The checks below read index 1, so they need both this particle and the one emitted
        // before activation.
        p->emit(1);
    }
    local->transform()->setPosition({3, 1, 0});
    world->transform()->setPosition({3, 1, 0});
    EXPECT_NEAR(local->particlePosition(1).x, 3, 1e-4);
    EXPECT_NEAR(world->particlePosition(1).x, 0, 1e-4);
}

TEST_F(ParticleTest, GravitySpreadAndStartRotation) {
    auto* p = makeSystem();
    p->gravity = 1;
    p->lifetime = {10, 10};
    p->transform()->setEulerZ(180);  // upside down: gravity still pulls toward world down
    p->gameObject()->setActive(true);
    p->emit(1);
    run(1);
    EXPECT_LT(p->particlePosition(0).y, -3);  // about -g/2 after a second
    EXPECT_NEAR(p->particlePosition(0).x, 0, 1e-3);

    p->setStartRotation({10, 20, 45});
    EXPECT_EQ(p->startRotation(), Vec3(10, 20, 45));
    EXPECT_EQ(p->rotation, Vec2(45, 45));
}

TEST_F(ParticleTest, WorldParticlesLandOnTheirFloorAndStay) {
    // A slope from (-10, -2) to (10, 2) under drops thrown every way: none ends below it.
    auto* p = makeSystem();
    p->simulationSpace = ParticleSystem::World;
    p->gravity = 1;
    p->lifetime = {5, 5};
    p->speed = {3, 8};
    p->spread = 360;
    p->floor = {{-10, -2}, {10, 2}};
    p->gameObject()->setActive(true);
    p->emit(40);
    run(3);
    ASSERT_EQ(p->particleCount(), 40);
    for (int i = 0; i < p->particleCount(); ++i) {
        const Vec2 at = p->particlePosition(i);
        // The floor rises 4 over 20 units through the origin, hence 0.2 per unit: x = 5 gives 1.
        // Past the ends the height stays that of the end, so x = 14 gives 2.
        const float floorY = std::clamp(at.x, -10.0f, 10.0f) * 0.2f;
        EXPECT_GE(at.y, floorY - 1e-3f) << i;
        EXPECT_NEAR(at.y, floorY, 1e-3f) << i;  // after 3 s every drop lies on it
    }
}

TEST_F(ParticleTest, BadSettingsNeverMakeNaN) {
    auto* p = makeSystem();
    p->speed = {NAN, INFINITY};
    p->direction = {0, 0};
    p->radius = NAN;
    p->lifetime = {NAN, -1};
    p->spread = INFINITY;
    p->drag = NAN;
    p->gravity = NAN;
    p->maxParticles = -4;
    p->gameObject()->setActive(true);
    p->emit(3);
    // A negative maximum leaves no room for particles; it is raised next so that the other bad
    // values get used.
    EXPECT_EQ(p->particleCount(), 0);
    p->maxParticles = 10;
    p->emit(3);
    run(0.1f);
    for (int i = 0; i < p->particleCount(); ++i) EXPECT_TRUE(isFinite(p->particlePosition(i)));
    frame();
}

// Each effect template plays, shows, and is gone after its longest lifetime.
TEST_F(ParticleTest, EffectPrefabsPlayAndFinish) {
    for (const char* name : {"Effects/Blood", "Effects/Dust", "Effects/Gears", "Effects/MeteorDust", "Effects/Explosion",
                             "Effects/SmallExplosion"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        GameObject* templ = Resources::load(name);
        ASSERT_NE(templ, nullptr);
        GameObject* fx = instantiate(templ);
        auto systems = fx->getComponentsInChildren<ParticleSystem>();
        ASSERT_FALSE(systems.empty());
        float longest = 0;
        for (auto* s : systems) {
            EXPECT_FALSE(s->looping);
            // A particle born at the very end of the cycle with the longest lifetime goes last.
            // This bound holds only without looping, hence the check above.
            longest = std::max(longest, s->duration + s->lifetime.y);
        }
        World::get().frame(1.0 / 60);
        run(0.1f);
        int alive = 0;
        for (auto* s : systems) alive += s->particleCount();
        EXPECT_GT(alive, 0);
        run(longest + 0.1f);
        for (auto* s : systems) EXPECT_FALSE(s->isAlive());
        EXPECT_EQ(log.errorCount(), 0);
        destroy(fx);
    }
}

}  // namespace
}  // namespace td::test
