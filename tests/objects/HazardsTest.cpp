// Props and hazards: explosives and their blasts, meteors and the shower, saws,
// boxing gloves, steam, pistons and bumpers, and the bad templates they must survive.
#include <gtest/gtest.h>

#include <cmath>

#include "HazardKit.h"
#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/ui/Tween.h"
#include "game/objects/Boxing.h"
#include "game/objects/BounceWhenHit.h"
#include "game/objects/Bouncy.h"
#include "game/objects/Explosive.h"
#include "game/objects/Meteor.h"
#include "game/objects/MeteorShower.h"
#include "game/objects/Piston.h"
#include "game/objects/Saw.h"
#include "game/objects/Steam.h"
#include "game/shared/Ground.h"

namespace td {
namespace {

using namespace hazardtest;

// The body is 0.8 wide and 1 high. Tests that call BlowUp themselves pass a trigger of 100, so
// that no stray contact sets the barrel off first.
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
    // 10.9 is cut to 10, which is not above a trigger of 10, while 11 is. With a trigger of 0 the
    // speed must reach a whole 1. A speed that is not finite never sets it off, and a negative
    // trigger is passed even at rest.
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
    // The Ref turns false once the barrel is destroyed, so it can be asked after the steps, when
    // the plain pointer might dangle.
    Ref<Explosive> ha(a);
    box("Wall", {3, 0, 0}, {1, 4}, 0);
    step();
    // At 60 a second the barrel moves 1 unit a step. Its edge at 0.4 is 2.1 from the wall's face
    // at 2.5, so it strikes in about three of the 20 steps.
    a->rigidbody->setVelocity({60, 0, 0});
    step(20);
    EXPECT_TRUE(ha) << "struck a wall";
    EXPECT_TRUE(events.blasts.empty());

    // A ball thrown at a resting barrel: the combined speed is well above 10.
    Explosive* b = barrel({0, 10, 0}, 10);
    Ref<Explosive> hb(b);
    GameObject* ball = box("Ball", {-3, 10, 0}, {0.5f, 0.5f});
    step();
    // Half a unit a step closes the gap of 2.35 between ball and barrel in about five steps.
    ball->getComponent<Rigidbody>()->setVelocity({30, 0, 0});
    step(20);
    EXPECT_FALSE(hb);
    EXPECT_EQ(events.blasts, std::vector<std::string>{"Barrel"});
}

TEST(ExplosiveTest, ABlastStopsTheDollPushesItsHipOnceAndEachOtherCaughtPart) {
    // Hip out of the radius; three parts in it, the head first in creation order.
    HazardScene s({{"Hip", -6, 0}, {"Head", 1, 0}, {"LeftHand", 0, 1}, {"RightHand", 0, -1}});
    // These speeds must be gone after the blast. If the hand were pushed without being stopped
    // first, it would leave at 15 instead of 10.
    s.doll->getPart("LeftHand")->rigidbody->setVelocity({0, 5, 0});
    s.doll->getPart("Head")->rigidbody->setVelocity({3, 3, 0});
    Explosive* e = barrel({0, 0, 0}, 100, 10, 2);
    step();
    // The barrel stands at the origin, so a part's own position gives its direction; force 10 on
    // mass 1 makes a speed of 10. The hip at (-6, 0) should leave at (-10, 0). The pushes are
    // worked out before the blast, while the parts are still in place.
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
    // The lid's centre is 1 from the blast and the crate's about 3.16, so a radius of 1.6 catches
    // the crate only through its child's collider.
    Explosive* e = barrel({0, 0, 0}, 100, 10, 1.6f);
    step();
    e->BlowUp();
    const Vec3 v = crate->getComponent<Rigidbody>()->velocity();
    // This comes to about (9.49, 3.16). A push aimed at the lid instead would give (10, 0), which
    // the checks below tell apart.
    const Vec3 expected = glm::normalize(Vec3(3, 1, 0)) * 10.0f;  // toward the body's position
    EXPECT_NEAR(v.x, expected.x, 0.05f);
    EXPECT_NEAR(v.y, expected.y, 0.05f);
    EXPECT_EQ(logs.errorCount(), 0);
}

TEST(ExplosiveTest, AChainOfBarrelsGoingOffTogetherEndsAndEachGoesOnce) {
    HazardScene s;
    EventLog events;
    std::vector<Ref<Explosive>> row;
    // Barrels 0.8 wide stand 0.85 apart, leaving gaps of 0.05. A radius of 1.2 reaches the next
    // barrel but not the one after, whose near edge is 1.3 away, so the chain has to pass along
    // the row. With a trigger of 0, a combined speed of 1 is enough.
    for (int i = 0; i < 6; ++i) row.emplace_back(barrel({i * 0.85f, 0, 0}, 0, 40, 1.2f, 0.5f));
    box("Block", {6 * 0.85f + 2, 0, 0}, {1, 2}, 50);  // the last barrel is thrown into it
    step();
    // Barrels touching at rest do not go off (0 is not below 0).
    EXPECT_TRUE(events.blasts.empty());
    GameObject* ball = box("Ball", {-3, 0, 0}, {0.5f, 0.5f});
    step();
    ball->getComponent<Rigidbody>()->setVelocity({40, 0, 0});
    // Stops as soon as all six have gone off, and gives up after two seconds so that a broken
    // chain fails instead of hanging. The two steps after it let the last barrel disappear and
    // would show a surplus blast.
    for (int i = 0; i < 120 && events.blasts.size() < row.size(); ++i) step();
    step(2);
    EXPECT_EQ(events.blasts.size(), row.size());
    for (size_t i = 0; i < row.size(); ++i) EXPECT_FALSE(row[i]) << i;
    // Blowing up twice in one step makes one blast.
    Explosive* e = barrel({20, 0, 0}, 100);
    step();
    // The second call still has an object to work on, because the barrel is only gone after a
    // step.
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
    // The shake arrives within the call, through the scene's onShake, so it is read before any
    // step; the object itself needs one step to go.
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
    // All four numbers are bad at once. The complaints come during the first step, not when the
    // fields are set, so the step must precede the log checks.
    Explosive* e = barrel({0, 0, 0}, NAN, -5, -1);
    e->shakeDuration = NAN;
    step();
    EXPECT_TRUE(logs.contains("Barrel: triggerForce nan is not usable; it does nothing"));
    EXPECT_TRUE(logs.contains("Barrel: blowRadius -1 is not usable"));
    EXPECT_TRUE(logs.contains("Barrel: blowForce -5 is not usable"));
    // Called directly, so the useless trigger cannot be what spares the crate; with a usable
    // radius and force it would be pushed, standing only 1 away.
    e->BlowUp();
    step();
    EXPECT_EQ(glm::length(crate->getComponent<Rigidbody>()->velocity()), 0);
}

// ---------------- Meteor and MeteorShower ----------------

GameObject* meteorTemplate() {
    // A trigger of 1000 is far above any speed used here, so a meteor that goes off on touch
    // cannot owe it to the speed. The scale of 0.8 is the base that the shower test divides by.
    GameObject* t = Prefab::fromText(R"({"name": "Meteor", "scale": 0.8, "components": [{"type": "Rigidbody", "mass": 2},
        {"type": "CircleCollider", "radius": 0.5},
        {"type": "Meteor", "triggerForce": 1000, "blowForce": 10, "blowRadius": 2, "shakeDuration": 0.2}]})",
                                     "Hazards/TestMeteor");
    EXPECT_NE(t, nullptr);
    return t;
}

TEST(MeteorTest, AMeteorGoesOffOnAnyTouchEvenOfLevelGeometry) {
    HazardScene s;
    EventLog events;
    box("Ground", {0, -2, 0}, {20, 1}, 0);
    GameObject* m = instantiate(meteorTemplate(), Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    Ref<GameObject> hm(m);
    step();
    // The ground's top is at -1.5 and the meteor falls 0.05 a step, so it lands after roughly 20
    // of the 30 steps.
    m->getComponent<Rigidbody>()->setVelocity({0, -3, 0});
    step(30);
    EXPECT_FALSE(hm);
    EXPECT_EQ(events.blasts, std::vector<std::string>{"Meteor"});
}

// The bounds are offsets from the shower's own x: -4 and 6 around 5 give spawns between 1 and 11
// in the world, all at height 30.
MeteorShower* shower(int streams) {
    GameObject* g = createObject("Shower");
    g->transform()->setPosition({5, 30, 0});
    auto* sh = g->addComponent<MeteorShower>();
    sh->meteorPrefab.reset(meteorTemplate());
    sh->boundLeft = -4;
    sh->boundRight = 6;
    sh->numSpawn = streams;
    return sh;
}

TEST(MeteorTest, TheShowerRainsOnlyDuringALaunchWithinItsBoundsAndInGameTime) {
    HazardScene s;
    // Set after the scene, whose constructor zeroes it.
    Physics::gravity = {0, -20, 0};
    s.launch->state = GAMESTATE::PREGAME_READY;
    shower(3);
    // Every meteor as it first appears (they fall away and stay).
    std::vector<Ref<Meteor>> seen;
    std::vector<Vec3> spawnedAt;
    std::vector<float> scales;
    // Steps one frame at a time and notes each meteor the first time it is found. Looking only at
    // the end would give positions after the fall, not where they spawned.
    auto watch = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            step();
            for (Meteor* m : findObjectsOfType<Meteor>()) {
                if (std::any_of(seen.begin(), seen.end(), [&](const Ref<Meteor>& r) { return r.get() == m; })) continue;
                seen.emplace_back(m);
                spawnedAt.push_back(m->transform()->position());
                scales.push_back(m->transform()->localScale().x / 0.8f);
            }
        }
    };
    watch(3);
    EXPECT_TRUE(seen.empty()) << "no meteors before the launch";
    s.launch->state = GAMESTATE::SIMULATING;
    watch(2);
    // Three streams at 1.3 to 4 a second each.
    EXPECT_GE(seen.size(), 6u);
    // Two seconds at those rates make 7.8 to 24 meteors from three streams, and the limits leave a
    // margin on both sides.
    EXPECT_LE(seen.size(), 26u);
    for (size_t i = 0; i < spawnedAt.size(); ++i) {
        EXPECT_GE(spawnedAt[i].x, 1 - 0.01f);
        EXPECT_LE(spawnedAt[i].x, 11 + 0.01f);
        EXPECT_NEAR(spawnedAt[i].y, 30, 0.5f);
        // Allows factors from 0.75 to 1 of the template's scale, with 0.001 to spare for rounding.
        EXPECT_NEAR(scales[i], 0.875f, 0.126f);
    }
    // Paused: game time stands, and so do the schedules.
    const size_t before = seen.size();
    // Frames go on while game time stands, so a schedule kept in real time would show up as new
    // meteors here.
    Time::setTimeScale(0);
    watch(2);
    EXPECT_EQ(seen.size(), before);
}

TEST(MeteorTest, AShowerWithActiveSecondsStopsThatFarIntoALaunchAndRainsAgainOnTheNext) {
    HazardScene s;
    s.launch->state = GAMESTATE::SIMULATING;
    shower(3)->activeSeconds = 2;
    auto count = [] { return findObjectsOfType<Meteor>().size(); };
    step(120);  // the first second waits, then a second of rain
    // This counts meteors that exist, not spawns. The number can fall as meteors are destroyed,
    // which is why the later check is an upper limit.
    const size_t rained = count();
    EXPECT_GT(rained, 0u);
    step(60);
    const size_t atTwo = count();
    step(180);
    // Spawned meteors may still be falling; none new once the two seconds are over.
    EXPECT_LE(count(), atTwo);
    // Cleared so that what is counted at the end can only come from the next launch; the step lets
    // the destruction take effect.
    for (Meteor* m : findObjectsOfType<Meteor>()) destroy(m->gameObject());
    step(1);
    // The state has to leave SIMULATING for a while. In one unbroken launch the shower stays
    // finished, as the 180 steps above showed.
    s.launch->state = GAMESTATE::POSTGAME;
    step(30);
    s.launch->state = GAMESTATE::SIMULATING;  // the next launch
    step(60);
    EXPECT_GT(count(), 0u) << "a new launch rains again";
}

TEST(MeteorTest, AShowerWithoutAMeteorTemplateOrWithTooManyStreamsSaysSoAndRainsNothing) {
    HazardScene s;
    LogCapture logs;
    // The template is taken away before the first step, which is when the shower looks at its
    // fields. The second shower has a good template, so only its stream count can stop it.
    shower(2)->meteorPrefab.reset();
    shower(100000);
    run(3);
    EXPECT_TRUE(logs.contains("Shower: no meteorPrefab; it does nothing"));
    EXPECT_TRUE(logs.contains("Shower: numSpawn 100000 is not usable; it does nothing"));
    EXPECT_TRUE(findObjectsOfType<Meteor>().empty());
}

// ---------------- Saw ----------------

Saw* saw(Vec3 at, int side, float torque = 50) {
    GameObject* g = createObject("Saw");
    g->transform()->setPosition(at);
    g->addComponent<CircleCollider>()->radius = 1;
    GameObject* blade = createObject("Blade");
    blade->transform()->setParent(g->transform(), false);
    auto* sw = g->addComponent<Saw>();  // a side of 0 is picked here
    // Has to follow addComponent, which has already picked a side by then; setting it here
    // overrides the random one.
    if (side != 0) sw->rotateSide = side;
    sw->rotator.reset(blade);
    sw->rotateSpeed = 90;
    sw->torqueHit = torque;
    return sw;
}

TEST(SawTest, ARandomSideIsPickedOnceAtCreationAndTurnsTheBladeThatWay) {
    HazardScene s;
    // Counts the sides, index 0 for -1 and 1 for 1. If both are equally likely, twenty saws all
    // turning one way happen about twice in a million runs.
    int picked[2] = {0, 0};
    for (int i = 0; i < 20; ++i) {
        Saw* sw = saw({i * 5.0f, 0, 0}, 0);
        ASSERT_TRUE(sw->rotateSide == 1 || sw->rotateSide == -1);
        picked[sw->rotateSide > 0]++;
        const int side = sw->rotateSide;
        run(1);
        EXPECT_EQ(sw->rotateSide, side) << "fixed at creation";
        // At 90 degrees a second, one second turns the blade to 90, or to -90, which reads as 270.
        EXPECT_NEAR(sw->rotator->transform()->localEulerZ(), side > 0 ? 90 : 270, 2.0f);  // angles read 0..360
    }
    EXPECT_GT(picked[0], 0);
    EXPECT_GT(picked[1], 0);
}

TEST(SawTest, TheCutIsSpeedTimesMultiplierPlusTheDollMinimumRoundedHalfToEven) {
    struct Case {
        float speed, multi;
        int32_t minDamage, damage;
    };
    // 10 times 1.5 plus 5 is 20, and the sign of the speed does not matter. Halves go to the even
    // number: 0.5 to 0, but 1.5 and 2.5 both to 2. A speed that is not a number cuts nothing, even
    // with a minimum of 5, and a huge one is held at the largest int32.
    const Case cases[] = {{10, 1.5f, 5, 20}, {-10, 1.5f, 5, 20}, {0.5f, 1, 0, 0}, {1.5f, 1, 0, 2},
                          {2.5f, 1, 0, 2},   {NAN, 1, 5, 0},     {1e30f, 1, 0, INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(Saw::sliceDamage(c.speed, c.multi, c.minDamage), c.damage) << c.speed;
}

TEST(SawTest, ASawCutsOnEntryAndOnEveryStepOfContactAndItsSideSetsTheDrag) {
    struct Case {
        int side;
        float pushSign;  // the tangent of a contact on top of the saw points along -x for side 1
    };
    for (const Case& c : {Case{1, -1}, Case{-1, 1}}) {
        // Both cases run in one test, so the world is emptied before the second scene is built.
        World::get().reset();
        HazardScene s({{"Hip", 0, 1.25f, 1.5f}}, 5);
        EventLog events;
        saw({0, 0, 0}, c.side, 40);
        Rigidbody* hip = s.part("Hip")->rigidbody.get();
        // The part's underside is at 1.05, just 0.05 above the saw. At 10 a second it covers 0.17
        // a step, so the first step already brings contact.
        hip->setVelocity({0, -10, 0});
        step();
        ASSERT_FALSE(events.hits.empty());
        const size_t afterEntry = events.hits.size();
        // Hold the part against the blade: every step of contact cuts again.
        for (int i = 0; i < 5; ++i) {
            // Adds a third of a unit a second downward each step, to keep the part from drifting
            // off the blade.
            hip->addForce({0, -20, 0}, ForceMode::Acceleration);
            step();
        }
        // Five held steps should give five cuts; one may be missed if the part leaves the blade
        // for a moment.
        EXPECT_GE(events.hits.size(), afterEntry + 4) << c.side;
        EXPECT_GT(hip->velocity().x * c.pushSign, 0) << c.side;
        // The drag acts at the contact, below the part's centre, so it spins the part as well as
        // pushing it sideways. The spin has the same sign as the side.
        EXPECT_GT(hip->angularVelocity() * static_cast<float>(c.side), 0) << c.side;
    }
}

TEST(SawTest, ASawWithoutARotatorOrTorqueSaysSoAndCutsNothing) {
    HazardScene s({{"Hip", 0, 1.25f}});
    LogCapture logs;
    EventLog events;
    Saw* sw = saw({0, 0, 0}, 1, -5);
    sw->rotator.reset();
    // The same fast approach that cuts at once in the test above, so the empty hit list is due to
    // the missing rotator.
    s.part("Hip")->rigidbody->setVelocity({0, -10, 0});
    step(10);
    EXPECT_TRUE(logs.contains("Saw: no rotator; it does nothing"));
    EXPECT_TRUE(events.hits.empty());
}

// ---------------- Boxing ----------------

Boxing* glove(Vec3 at, float force = 20) {
    GameObject* g = createObject("Boxing Glove");
    g->transform()->setPosition(at);
    g->addComponent<BoxCollider>()->size = Vec3(1, 1, 1);
    GameObject* fist = createObject("Fist");
    fist->transform()->setParent(g->transform(), false);
    auto* b = g->addComponent<Boxing>();
    b->punchForce = force;
    // The fist's tween runs 0.8 along x in 0.1 seconds. It is stopped straight away so that only a
    // punch sets it going.
    b->glove.reset(ui::addTweenPosition(fist, {0, 0, 0}, {0.8f, 0, 0}, 0.1f));
    b->glove->stop();
    return b;
}

TEST(BoxingTest, AGlovePunchesOnce003SecondsAfterTheTouchUntilTheLevelResets) {
    HazardScene s({{"Hip", 2, 0}});
    EventLog events;
    Boxing* b = glove({0, 0, 0});
    Rigidbody* hip = s.part("Hip")->rigidbody.get();
    // The part's near edge is 1.3 from the glove's face and closes 0.1 a step, so the touch comes
    // after about 13 steps. The loop below gives up after 60.
    hip->setVelocity({-6, 0, 0});
    int steps = 0;
    while (b->canActive && steps++ < 60) step();
    ASSERT_FALSE(b->canActive);
    EXPECT_EQ(b->savedRB.get(), hip);
    EXPECT_TRUE(events.hits.empty()) << "the punch waits 0.03 s";
    // Three steps are 0.05 seconds, enough to pass the wait of 0.03.
    step(3);
    ASSERT_EQ(events.hits.size(), 1u);
    EXPECT_GT(hip->velocity().x, 10) << "punched away from the glove";
    EXPECT_TRUE(b->glove->isPlaying() || b->glove->factor() > 0);
    // Touched again before a reset: nothing.
    hip->setVelocity({-8, 0, 0});
    step(40);
    EXPECT_EQ(events.hits.size(), 1u);
    b->ResetBoxing();
    EXPECT_TRUE(b->canActive);
    EXPECT_EQ(b->glove->factor(), 0);
}

TEST(BoxingTest, AGloveWithoutItsTweenOrWithABadForceSaysSoAndNeverPunches) {
    HazardScene s({{"Hip", 1.2f, 0}});
    LogCapture logs;
    EventLog events;
    Boxing* b = glove({0, 0, 0});
    // Removed before the first step, when the glove checks its fields. The part's edge is 0.5 from
    // this glove and reaches it in about five steps, so a working one would have punched.
    b->glove.reset();
    Boxing* c = glove({0, 5, 0}, NAN);
    // Renamed before the first step so that its complaint can be told from the other's. It stands
    // 5 higher, out of the part's way.
    c->gameObject()->name = "Second Glove";
    s.part("Hip")->rigidbody->setVelocity({-6, 0, 0});
    step(30);
    EXPECT_TRUE(logs.contains("Boxing Glove: no glove; it does nothing"));
    EXPECT_TRUE(logs.contains("Second Glove: punchForce nan is not usable"));
    EXPECT_TRUE(b->canActive);
    EXPECT_TRUE(events.hits.empty());
}

// ---------------- Steam ----------------

Steam* vent(Vec3 at, float wind) {
    GameObject* g = createObject("Steam Vent");
    g->transform()->setPosition(at);
    auto* c = g->addComponent<BoxCollider>();
    // A trigger lets bodies pass through. The plume reaches 20 above the vent, so a body gaining
    // 15 a second rises 7.5 in the first second and is still inside.
    c->isTrigger = true;
    c->size = Vec3(4, 40, 1);
    auto* st = g->addComponent<Steam>();
    st->windForce = wind;
    return st;
}

TEST(SteamTest, SteamGivesEveryBodyTheSameAccelerationWhateverItsMassAndAFifthAtScale02) {
    struct Case {
        float scale;
        float expected;  // velocity gained in one second of game time
    };
    for (const Case& c : {Case{1, 15}, Case{0.2f, 3}}) {
        World::get().reset();
        HazardScene s;
        vent({0, 0, 0}, 15);
        GameObject* light = box("Light", {-1, 0, 0}, {0.3f, 0.3f}, 1);
        // 25 times the mass of the light one: a plain force would leave it at a twenty-fifth of
        // the speed, an acceleration leaves both alike.
        GameObject* heavy = box("Heavy", {1, 0, 0}, {0.3f, 0.3f}, 25);
        step();
        Time::setTimeScale(c.scale);
        // The second is measured in game time. At scale 0.2 it takes more frames, and the gain is
        // still only 3, because the steam itself blows a fifth as hard. The small margin keeps
        // rounding from adding a step.
        const double start = Time::time();
        const float v0 = light->getComponent<Rigidbody>()->velocity().y;
        while (Time::time() - start < 1.0 - 1e-6) step();
        const float dl = light->getComponent<Rigidbody>()->velocity().y - v0;
        const float dh = heavy->getComponent<Rigidbody>()->velocity().y;
        EXPECT_NEAR(dl, c.expected, c.expected * 0.05f) << c.scale;
        EXPECT_NEAR(dh, dl, 0.05f) << "mass-free, " << c.scale;
    }
}

TEST(SteamTest, ABodyHeldInThePlumeIsLetGoAndAFreshOneIsBlownInFull) {
    // A part the plume kept up would bob over the vent for ever: after kLiftSeconds of
    // blowing the push fades out over kFadeSeconds. Each body counts its own time.
    HazardScene s;
    vent({0, 0, 0}, 15);
    GameObject* first = box("First", {-1, 0, 0}, {0.3f, 0.3f}, 1);
    Rigidbody* rb = first->getComponent<Rigidbody>();
    // Holds the body at height 0 while leaving its vertical speed alone, so the speed adds up what
    // the plume gave it, although the body never rises out.
    auto gainOver = [&](Rigidbody* body, double seconds) {
        const float v0 = body->velocity().y;
        const double start = Time::time();
        while (Time::time() - start < seconds - 1e-6) {
            body->setVelocity({0, body->velocity().y, 0});
            body->transform()->setPosition({body->transform()->position().x, 0, 0});  // held in the plume
            step();
        }
        return body->velocity().y - v0;
    };
    EXPECT_NEAR(gainOver(rb, 1.0), 15, 0.75) << "full push at first";
    // With the second already spent, this brings the blowing to the lift plus the fade plus 0.1,
    // just past the point where the push ends.
    gainOver(rb, Steam::kLiftSeconds + Steam::kFadeSeconds - 1.0 + 0.1);
    EXPECT_NEAR(gainOver(rb, 1.0), 0, 0.05) << "let go once the lift and the fade are over";
    // Enters the plume after the first was let go. A timer kept by the vent, not by each body,
    // would give this one nothing.
    GameObject* second = box("Second", {1, 0, 0}, {0.3f, 0.3f}, 1);
    EXPECT_NEAR(gainOver(second->getComponent<Rigidbody>(), 1.0), 15, 0.75) << "a fresh body is blown in full";
    EXPECT_FLOAT_EQ(Steam::liftShare(0), 1);
    // The fade is a straight line, so half of it leaves half the push. A time that is not a number
    // gives no push.
    EXPECT_FLOAT_EQ(Steam::liftShare(Steam::kLiftSeconds + Steam::kFadeSeconds / 2), 0.5f);
    EXPECT_FLOAT_EQ(Steam::liftShare(NAN), 0);
}

// ---------------- Piston ----------------

Piston* piston(bool random, float time = 0.5f, float delay = 0.1f) {
    GameObject* g = createObject("Piston");
    GameObject* ram = createObject("Ram");
    ram->transform()->setParent(g->transform(), false);
    auto* rb = ram->addComponent<Rigidbody>();
    // Kinematic, so the ram goes where the piston moves it and is not pushed by gravity or by what
    // it strikes.
    rb->setKinematic(true);
    ram->addComponent<BoxCollider>();
    auto* p = g->addComponent<Piston>();
    p->mover.reset(rb);
    p->amount = 2;
    p->time = time;
    p->delay = delay;
    p->random = random;
    return p;
}

TEST(PistonTest, ARandomPistonChoosesItsStrokeOnceAndStrokesItsLengthOutAndBack) {
    HazardScene s;
    // A fixed seed gives the same stroke on each run; the ranges below hold for other seeds too.
    Random::seed(7);
    Piston* p = piston(true);
    // The time and delay are drawn during this step and replace those set by the helper, so they
    // are read only afterwards.
    step();
    const float t = p->time, d = p->delay;
    EXPECT_GE(t, 0.3f);
    EXPECT_LE(t, 0.65f);
    EXPECT_GE(d, 0.0f);
    EXPECT_LE(d, 0.12f);
    EXPECT_FLOAT_EQ(p->speed, 2 / t);
    float lowest = 0, highest = -10;
    // Four seconds. Even the slowest choice, 0.65 out and 0.65 back with two delays of 0.12, takes
    // 1.54, so both ends of the stroke are reached more than once.
    for (int i = 0; i < 240; ++i) {
        step();
        const float y = p->mover->transform()->localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_EQ(p->time, t) << "chosen once";
    EXPECT_EQ(p->delay, d);
    EXPECT_NEAR(lowest, -2, 0.1f) << "out along its own down";
    EXPECT_NEAR(highest, 0, 0.1f);
}

TEST(PistonTest, AZeroOrNegativeStrokeTimeSaysSoAndThePistonStandsStill) {
    // 1e-30 is above zero but is refused as well: a stroke of 2 in that time would need a speed of
    // 2e30.
    for (float bad : {0.0f, -1.0f, NAN, 1e-30f}) {
        World::get().reset();
        HazardScene s;
        LogCapture logs;
        Piston* p = piston(false, bad);
        step(30);
        EXPECT_TRUE(logs.contains("Piston: time")) << bad;
        EXPECT_EQ(p->mover->transform()->localPosition(), Vec3(0));
        EXPECT_TRUE(std::isfinite(p->speed));
    }
}

// ---------------- Bouncy and BounceWhenHit ----------------

TEST(BounceTest, ABouncerLandingOnGroundStopsAndIsThrownUpFromTheContact) {
    HazardScene s;
    Physics::gravity = {0, -20, 0};
    GameObject* ground = box("Ground", {0, -1, 0}, {20, 1}, 0);
    ground->addComponent<Ground>();
    GameObject* ball = createObject("Ball");
    ball->transform()->setPosition({0, 1, 0});
    ball->addComponent<Rigidbody>()->setMass(2);
    ball->addComponent<CircleCollider>()->radius = 0.3f;  // touches right below its centre
    auto* b = ball->addComponent<Bouncy>();
    b->force = 30;
    Rigidbody* rb = ball->getComponent<Rigidbody>();
    float peak = 0;
    // The ball falls 1.2 and lands after about 21 steps at nearly 7 a second. Without being
    // stopped first it would leave at about 8, not 15. The 60 steps end before it comes down
    // again.
    for (int i = 0; i < 60; ++i) {
        step();
        peak = std::max(peak, rb->velocity().y);
    }
    EXPECT_NEAR(peak, 15, 1.0f) << "impulse 30 on mass 2, from a standstill";
}

TEST(BounceTest, ABumperThrowsADollPartBackAndOtherBodiesJustHitIt) {
    HazardScene s({{"Hip", 2, 0}});
    GameObject* bumper = box("Bumper", {0, 0, 0}, {1, 1}, 0);
    bumper->addComponent<BounceWhenHit>()->force = 12;
    GameObject* crate = box("Crate", {0, 2, 0}, {0.4f, 0.4f}, 1);
    Rigidbody* hip = s.part("Hip")->rigidbody.get();
    // The part is 1.3 from the bumper's side and the crate 1.3 above its top. Both close in at 4 a
    // second and strike after about 20 of the 30 steps.
    hip->setVelocity({-4, 0, 0});
    crate->getComponent<Rigidbody>()->setVelocity({0, -4, 0});
    step(30);
    EXPECT_GT(hip->velocity().x, 8) << "bounced";
    // A plain collision returns at most the 4 it came with, so anything near 12 would mean the
    // bumper had thrown the crate.
    EXPECT_LT(crate->getComponent<Rigidbody>()->velocity().y, 4.5f) << "not bounced";
}

TEST(BounceTest, APartBouncedAgainSoonAfterIsThrownBackHalfAsHardEachTime) {
    EXPECT_FLOAT_EQ(BounceWhenHit::chainShare(0), 1.0f);
    EXPECT_FLOAT_EQ(BounceWhenHit::chainShare(1), 0.5f);
    // The share halves with each earlier bounce in the chain; after three, a force of 12 throws
    // with 1.5.
    EXPECT_FLOAT_EQ(BounceWhenHit::chainShare(3), 0.125f);
}

TEST(BounceTest, APartWedgedBetweenABumperAndARoofComesToRest) {
    // In a shaft under a roof 0.4 above the bumper the part used to be thrown up,
    // stopped by the roof, fall back and be thrown up again for ever: its launch could
    // not end.
    HazardScene s({{"Hip", 0, 0.9f}});
    Physics::gravity = {0, -20, 0};
    GameObject* bumper = box("Bumper", {0, 0, 0}, {1, 1}, 0);
    bumper->addComponent<BounceWhenHit>()->force = 12;
    box("Roof", {0, 1.5f, 0}, {3, 0.4f}, 0);
    box("WallLeft", {-0.5f, 0.9f, 0}, {0.5f, 0.8f}, 0);
    box("WallRight", {0.5f, 0.9f, 0}, {0.5f, 0.8f}, 0);
    Rigidbody* hip = s.part("Hip")->rigidbody.get();
    // Four seconds for the bounces to die down. Then the highest speed over a further second is
    // taken, since a single reading could catch a bouncing part at its turning point.
    run(4);
    float fastest = 0;
    for (int i = 0; i < 60; ++i) {
        step();
        fastest = std::max(fastest, glm::length(hip->velocity()));
    }
    EXPECT_LT(fastest, 1.0f) << "at rest on the bumper";
    // At rest the centre sits near 0.7, half the part above the bumper's top. Below 0.5 or above
    // 1.3 it would have been forced out of the gap.
    EXPECT_GT(hip->position().y, 0.5f) << "still in the wedge";
    EXPECT_LT(hip->position().y, 1.3f);
}

}  // namespace
}  // namespace td
