// Props and hazards: explosives and their blasts, meteors and the shower, saws,
// boxing gloves, steam, pistons and bumpers, and the bad templates they must survive.
#include <gtest/gtest.h>

#include <cmath>

#include "HazardKit.h"
#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "game/objects/Explosive.h"

namespace td {
namespace {

using namespace hazardtest;

Explosive* barrel(Vec3 at, float trigger, float force = 10, float radius = 3, float mass = 1) {
    GameObject* g = box("Barrel", at, {0.8f, 1}, mass);
    auto* e = g->addComponent<Explosive>();
    e->triggerForce = trigger;
    e->blowForce = force;
    e->blowRadius = radius;
    e->shakeDuration = 0.5f;
    return e;
}

// ---------------- Explosive ----------------

TEST(ExplosiveTest, TheCombinedSpeedIsTruncatedBeforeItIsComparedWithTheTrigger) {
    struct Case {
        float trigger, speed;
        bool blows;
    };
    const Case cases[] = {{10, 10.9f, false}, {10, 11.0f, true}, {10, 10.0f, false}, {0, 0.99f, false},
                          {0, 1.0f, true},    {10, NAN, false},  {10, INFINITY, false}, {-1, 0, true}};
    for (const Case& c : cases) EXPECT_EQ(Explosive::setsOff(c.trigger, c.speed), c.blows) << c.trigger << " " << c.speed;
}

TEST(ExplosiveTest, OnlyABodyStrikingHardSetsItOffNeverLevelGeometry) {
    Physics::gravity = Vec3(0);
    HazardScene s;
    EventLog events;
    // Flung at a wall at 60 units a second: a static collider never sets it off.
    Explosive* a = barrel({0, 0, 0}, 10);
    Ref<Explosive> ha(a);
    box("Wall", {3, 0, 0}, {1, 4}, 0);
    step();
    a->rigidbody->setVelocity({60, 0, 0});
    step(20);
    EXPECT_TRUE(ha) << "struck a wall";
    EXPECT_TRUE(events.blasts.empty());

    // A ball thrown at a resting barrel: the combined speed is well above 10.
    Explosive* b = barrel({0, 10, 0}, 10);
    Ref<Explosive> hb(b);
    GameObject* ball = box("Ball", {-3, 10, 0}, {0.5f, 0.5f});
    step();
    ball->getComponent<Rigidbody>()->setVelocity({30, 0, 0});
    step(20);
    EXPECT_FALSE(hb);
    EXPECT_EQ(events.blasts, std::vector<std::string>{"Barrel"});
}

TEST(ExplosiveTest, ABlastStopsTheDollPushesItsHipOnceAndEachOtherCaughtPart) {
    // Hip out of the radius; three parts in it, the head first in creation order.
    HazardScene s({{"Hip", -6, 0}, {"Head", 1, 0}, {"LeftHand", 0, 1}, {"RightHand", 0, -1}});
    s.doll->getPart("LeftHand")->rigidbody->setVelocity({0, 5, 0});
    s.doll->getPart("Head")->rigidbody->setVelocity({3, 3, 0});
    Explosive* e = barrel({0, 0, 0}, 100, 10, 2);
    step();
    auto away = [](DollPart* p) { return glm::normalize(Vec3(Vec2(p->transform()->position()), 0)) * 10.0f; };
    const Vec3 hipPush = away(s.part("Hip")), leftPush = away(s.part("LeftHand")), rightPush = away(s.part("RightHand"));
    e->BlowUp();  // impulses act at once
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 0.05f; };
    EXPECT_TRUE(near(s.part("Hip")->rigidbody->velocity(), hipPush)) << "away from the centre, once";
    EXPECT_TRUE(near(s.part("Head")->rigidbody->velocity(), Vec3(0))) << "stopped, not pushed itself";
    EXPECT_TRUE(near(s.part("LeftHand")->rigidbody->velocity(), leftPush)) << "stopped first, then pushed";
    EXPECT_TRUE(near(s.part("RightHand")->rigidbody->velocity(), rightPush));
}

TEST(ExplosiveTest, AChildColliderPushesItsParentsBodyAndALoneStaticColliderIsIgnored) {
    HazardScene s;
    LogCapture logs;
    GameObject* crate = createObject("Crate");
    crate->transform()->setPosition({3, 1, 0});  // the body, outside the radius
    crate->addComponent<Rigidbody>();
    GameObject* lid = createObject("Lid");
    lid->transform()->setParent(crate->transform(), false);
    lid->transform()->setLocalPosition({-2, -1, 0});  // its collider at (1, 0), inside
    lid->addComponent<BoxCollider>()->size = Vec3(0.5f, 0.5f, 1);
    box("Rock", {-1, 0, 0}, {0.5f, 0.5f}, 0);
    Explosive* e = barrel({0, 0, 0}, 100, 10, 1.6f);
    step();
    e->BlowUp();
    const Vec3 v = crate->getComponent<Rigidbody>()->velocity();
    const Vec3 expected = glm::normalize(Vec3(3, 1, 0)) * 10.0f;  // toward the body's position
    EXPECT_NEAR(v.x, expected.x, 0.05f);
    EXPECT_NEAR(v.y, expected.y, 0.05f);
    EXPECT_EQ(logs.errorCount(), 0);
}

TEST(ExplosiveTest, AChainOfBarrelsGoingOffTogetherEndsAndEachGoesOnce) {
    HazardScene s;
    EventLog events;
    std::vector<Ref<Explosive>> row;
    for (int i = 0; i < 6; ++i) row.emplace_back(barrel({i * 0.85f, 0, 0}, 0, 40, 1.2f, 0.5f));
    box("Block", {6 * 0.85f + 2, 0, 0}, {1, 2}, 50);  // the last barrel is thrown into it
    step();
    // Barrels touching at rest do not go off (0 is not below 0).
    EXPECT_TRUE(events.blasts.empty());
    GameObject* ball = box("Ball", {-3, 0, 0}, {0.5f, 0.5f});
    step();
    ball->getComponent<Rigidbody>()->setVelocity({40, 0, 0});
    for (int i = 0; i < 120 && events.blasts.size() < row.size(); ++i) step();
    step(2);
    EXPECT_EQ(events.blasts.size(), row.size());
    for (size_t i = 0; i < row.size(); ++i) EXPECT_FALSE(row[i]) << i;
    // Blowing up twice in one step makes one blast.
    Explosive* e = barrel({20, 0, 0}, 100);
    step();
    e->BlowUp();
    e->BlowUp();
    step();
    EXPECT_EQ(events.blasts.size(), row.size() + 1);
}

TEST(ExplosiveTest, ABlastShakesTheCameraForItsOwnDurationAtHalfStrengthAndIsGone) {
    HazardScene s;
    Explosive* e = barrel({0, 0, 0}, 100);
    Ref<GameObject> obj(e->gameObject());
    step();
    e->BlowUp();
    EXPECT_FLOAT_EQ(s.lastShakeStrength, 0.5f);
    EXPECT_FLOAT_EQ(s.lastShakeDuration, 0.5f);
    step();
    EXPECT_FALSE(obj);
}

TEST(ExplosiveTest, BadFieldsAreNamedAndTheBlastHarmsNothing) {
    HazardScene s;
    LogCapture logs;
    GameObject* crate = box("Crate", {1, 0, 0}, {0.5f, 0.5f});
    Explosive* e = barrel({0, 0, 0}, NAN, -5, -1);
    e->shakeDuration = NAN;
    step();
    EXPECT_TRUE(logs.contains("Barrel: triggerForce nan is not usable; it does nothing"));
    EXPECT_TRUE(logs.contains("Barrel: blowRadius -1 is not usable"));
    EXPECT_TRUE(logs.contains("Barrel: blowForce -5 is not usable"));
    e->BlowUp();
    step();
    EXPECT_EQ(glm::length(crate->getComponent<Rigidbody>()->velocity()), 0);
}

}  // namespace
}  // namespace td
