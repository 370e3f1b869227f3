// Arrows and turrets: the straight flight and its look-ahead ray, sticking into bodies,
// limbs and walls, damage, the blade's fuse and slow motion, the turrets' volleys and
// their re-arming, and the templates that cannot fire.
#include <gtest/gtest.h>

#include <cmath>

#include "HazardKit.h"
#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/Joint.h"
#include "engine/platform/Prefs.h"
#include "game/objects/Arrow.h"
#include "game/objects/ArrowShower.h"
#include "game/objects/ArrowTurret.h"
#include "game/objects/BladeTurret.h"
#include "game/objects/ExplodingBlade.h"
#include "game/objects/Explosive.h"
#include "game/objects/Kits.h"

namespace td {
namespace {

using namespace hazardtest;

// The arrow starts kinematic and as a trigger, so physics does not steer it in flight. The speed
// is written in plain decimals, so even 1e9 stays a valid JSON number.
std::string arrowJson(float speed) {
    return R"({"name": "Arrow", "components": [{"type": "Rigidbody", "isKinematic": true, "mass": 0.05},
        {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 0.06]},
        {"type": "Arrow", "speed": )" + std::to_string(speed) + "}]}";
}
// The same flight setup as the arrow, with a round collider and the values for the blast.
std::string bladeJson(float speed) {
    return R"({"name": "Blade", "components": [{"type": "Rigidbody", "isKinematic": true, "mass": 0.1},
        {"type": "CircleCollider", "isTrigger": true, "radius": 0.2},
        {"type": "ExplodingBlade", "speed": )" + std::to_string(speed) +
           R"(, "triggerForce": 1000, "blowForce": 8, "blowRadius": 2, "shakeDuration": 0.3}]})";
}

GameObject* arrowTemplate(float speed = 20) { return Prefab::fromText(arrowJson(speed), "Test/Arrow"); }
GameObject* bladeTemplate(float speed = 20) { return Prefab::fromText(bladeJson(speed), "Test/Blade"); }

// A copy shot from `at` along +x (or `degrees`).
template <class T>
T* shoot(GameObject* templ, Vec3 at, float degrees = 0) {
    // The rotation sets the flight direction, so it has to be in place before shoot() is called.
    GameObject* g = instantiate(templ, at, rotationZ(degrees));
    T* p = g->getComponent<T>();
    // The projectile may destroy itself on impact. Callers that step the scene past that point
    // keep a Ref and not the bare pointer.
    p->shoot();
    return p;
}

// ---------------- flight and sticking ----------------

TEST(ArrowTest, AnArrowFliesThroughTriggersAndSticksToAMovingBodyPushingIt300) {
    HazardScene s;
    EventLog events;
    // The plume lies across the path as a trigger; the arrow must reach the crate behind it.
    GameObject* plume = box("Plume", {3, 0, 0}, {1, 3}, 0);
    plume->getComponent<BoxCollider>()->isTrigger = true;
    GameObject* crate = box("Crate", {8, 0, 0}, {1, 1}, 10);
    step();
    crate->getComponent<Rigidbody>()->setVelocity({0, 0.5f, 0});
    Arrow* a = shoot<Arrow>(arrowTemplate(), {0, 0, 0});
    Ref<Arrow> ha(a);
    float vxBefore = 0;
    // Keeps the crate's speed from just before each step, so the difference checked below holds
    // only the push of the impact. The bound ends the loop if the arrow misses.
    for (int i = 0; i < 60 && ha && ha->flying; ++i) {
        vxBefore = crate->getComponent<Rigidbody>()->velocity().x;
        step();
    }
    ASSERT_TRUE(ha);
    EXPECT_FALSE(a->flying);
    EXPECT_EQ(a->attachedName, "Crate");
    EXPECT_EQ(events.stuck, std::vector<std::string>{"Arrow Crate"});
    auto* joint = a->getComponent<FixedJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody.get(), crate->getComponent<Rigidbody>());
    // On sticking the arrow changes from a kinematic trigger to a solid, simulated body, and the
    // joint holds it to the crate.
    EXPECT_FALSE(a->collider->isTrigger);
    EXPECT_FALSE(a->getComponent<Rigidbody>()->isKinematic());
    // 300 along the flight on a body of mass 10 (and the arrow's own tiny mass).
    EXPECT_NEAR(crate->getComponent<Rigidbody>()->velocity().x - vxBefore, 30, 1.5f);
}

TEST(ArrowTest, AnArrowFliesOnThroughAnotherStuckArrowAndSticksInWhatLiesBehind) {
    HazardScene s;
    EventLog events;
    GameObject* crate = box("Crate", {8, 0, 0}, {1, 1}, 10);
    GameObject* wall = box("Wall", {12, 0, 0}, {1, 6}, 0);
    step();
    // The first arrow sticks in the crate; its shaft now stands solid in the second's way.
    Arrow* first = shoot<Arrow>(arrowTemplate(), {0, 0, 0});
    for (int i = 0; i < 60 && first->flying; ++i) step();
    ASSERT_EQ(first->attachedName, "Crate");
    // Without the crate, the wall is the next thing behind the first arrow on the line of flight.
    destroy(crate);
    step();
    Arrow* second = shoot<Arrow>(arrowTemplate(), {0, 0, 0});
    Ref<Arrow> h(second);
    for (int i = 0; i < 90 && h && h->flying; ++i) step();
    ASSERT_TRUE(h);
    EXPECT_EQ(second->attachedName, "Wall") << "never into the other arrow";
    (void)wall;
}

TEST(ArrowTest, TheLookAheadRaySticksAnArrowIntoThinStaticGeometryBeforeItPassesThrough) {
    HazardScene s;
    // The plank has mass 0 and is static, which is why the joint below has no connected body.
    box("Plank", {5, 0, 0}, {0.05f, 3}, 0);
    // 120 units a second: two units a frame, far more than the plank is thick.
    Arrow* a = shoot<Arrow>(arrowTemplate(120), {0, 0, 0});
    // Ten steps cover 20 units, so an arrow that missed the plank would be far beyond x = 5.
    step(10);
    EXPECT_FALSE(a->flying);
    EXPECT_EQ(a->attachedName, "Plank");
    EXPECT_LT(a->transform()->position().x, 5.0f);
    EXPECT_EQ(a->getComponent<FixedJoint>()->connectedBody.get(), nullptr) << "held to the world";
}

TEST(ArrowTest, PastTheLimitTheOldestStuckArrowGoes) {
    HazardScene s;
    box("Wall", {3, 0, 0}, {0.5f, 400}, 0);
    GameObject* templ = arrowTemplate(60);
    std::vector<Ref<Arrow>> arrows;
    // Thirty more than may stay stuck, so exactly thirty have to go.
    const size_t shots = projectile::kMaxStuck + 30;
    for (size_t i = 0; i < shots; ++i) {
        // The shots climb from y = -150 by half a unit each and the wall ends at y = 200. A limit
        // raised far enough to need 700 shots or more would send arrows past its top.
        arrows.emplace_back(shoot<Arrow>(templ, {0, static_cast<float>(i) * 0.5f - 150, 0}));
        // Six steps at one unit each bring every group of ten to the wall before the next is shot.
        // The thirty that go are three whole groups, so the order of impact within a group does
        // not matter.
        if (i % 10 == 9) step(6);
    }
    step(10);
    EXPECT_EQ(projectile::stuckCount(), projectile::kMaxStuck);
    // The first 30 to stick are gone; the rest stay stuck in the wall.
    for (size_t i = 0; i < 30; ++i) EXPECT_FALSE(arrows[i]) << i;
    for (size_t i = 30; i < shots; ++i) {
        ASSERT_TRUE(arrows[i]) << i;
        EXPECT_EQ(arrows[i]->attachedName, "Wall");
    }
}

TEST(ArrowTest, AnArrowStrikingAnExplosiveSetsItOffAndIsGone) {
    HazardScene s;
    EventLog events;
    GameObject* barrel = box("Barrel", {4, 0, 0}, {0.8f, 1}, 1);
    auto* e = barrel->addComponent<Explosive>();
    e->triggerForce = 1000;
    e->blowForce = 5;
    e->blowRadius = 2;
    Arrow* a = shoot<Arrow>(arrowTemplate(), {0, 0, 0});
    Ref<Arrow> ha(a);
    // Thirty steps cover 10 units, more than enough to reach the barrel at x = 4.
    step(30);
    EXPECT_FALSE(ha);
    EXPECT_EQ(events.blasts, std::vector<std::string>{"Barrel"});
    // The arrow is used up by the blast, so it must not also report that it stuck.
    EXPECT_TRUE(events.stuck.empty());
}

TEST(ArrowTest, AnArrowStrikingABombKitSetsItOffAndIsGone) {
    HazardScene s;
    GameObject* g = box("Bomb", {4, 0, 0}, {0.6f, 0.6f}, 1);
    auto* bomb = g->addComponent<Bomb>();
    bomb->blowForce = 5;
    bomb->blowRadius = 2;
    Ref<GameObject> hb(g);
    std::vector<std::string> kitEvents;
    // The events go into a local list, because the bomb no longer exists when they are checked.
    bomb->OnKitEvent.subscribe(bomb, [&](const std::string& e) { kitEvents.push_back(e); });
    Ref<Arrow> ha(shoot<Arrow>(arrowTemplate(), {0, 0, 0}));
    step(30);
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    EXPECT_EQ(kitEvents, std::vector<std::string>{"blast"});
}

TEST(ArrowTest, AnArrowHurtsTheLimbItSticksInBySpeedTimesMultiplierTruncated) {
    struct Case {
        float speed, multi;
        const char* hit;
    };
    // 20 x 1.25 = 25, and 19.9 x 1 = 19.9, which is cut to 19 and not rounded to 20.
    for (const Case& c : {Case{20, 1.25f, "Arrow LeftArm 25"}, Case{19.9f, 1, "Arrow LeftArm 19"}}) {
        World::get().reset();
        // Hip lies three units below the line of flight. It is not struck, so its speed shows what
        // happens to the rest of the doll.
        HazardScene s({{"Hip", 6, -3}, {"LeftArm", 6, 0, c.multi}});
        EventLog events;
        Arrow* a = shoot<Arrow>(arrowTemplate(c.speed), {0, 0, 0});
        step(40);
        EXPECT_EQ(events.hits, std::vector<std::string>{c.hit});
        EXPECT_EQ(a->attachedName, "LeftArm");
        // The whole doll stopped, then the limb took the 300 shove.
        EXPECT_NEAR(glm::length(s.part("Hip")->rigidbody->velocity()), 0, 0.5f);
        // Shows the order of the two effects: a stop that came after the shove would have wiped
        // out this speed.
        EXPECT_GT(s.part("LeftArm")->rigidbody->velocity().x, 10);
        // It stays in the limb as the limb moves.
        const Vec3 offset = a->transform()->position() - s.part("LeftArm")->transform()->position();
        // Twenty more steps carry the limb along; the arrow's offset from it may change by 0.1 at
        // most.
        step(20);
        const Vec3 later = a->transform()->position() - s.part("LeftArm")->transform()->position();
        EXPECT_NEAR(glm::length(later - offset), 0, 0.1f);
    }
}

TEST(ArrowTest, AnArrowShotFromInsideAWallSaysSoAndStaysThere) {
    HazardScene s;
    LogCapture logs;
    // The wall reaches from -1 to 1, so the arrow starts inside it and has no outer face to hit.
    box("Wall", {0, 0, 0}, {2, 2}, 0);
    Arrow* a = shoot<Arrow>(arrowTemplate(), {0.2f, 0, 0});
    step(10);
    EXPECT_TRUE(logs.contains("Arrow: shot from inside Wall; it stays there"));
    EXPECT_FALSE(a->flying);
    // Starting inside a solid must not produce NaN or infinity, which would spread through later
    // positions.
    EXPECT_TRUE(isFinite(a->transform()->position()));
}

TEST(ArrowTest, AnArrowThatMeetsNothingIsRemovedFarAway) {
    HazardScene s;
    Ref<Arrow> a(shoot<Arrow>(arrowTemplate(100), {0, 0, 0}));
    // Five seconds at 100 units a second allow 500 units of flight, so the removal distance has to
    // be shorter than that.
    run(5);
    EXPECT_FALSE(a);
}

// ---------------- ExplodingBlade ----------------

TEST(BladeTest, ABladeHittingAWallGoesOffAtOnceAndSlowsNoTime) {
    HazardScene s;
    EventLog events;
    box("Wall", {4, 0, 0}, {1, 4}, 0);
    Ref<ExplodingBlade> b(shoot<ExplodingBlade>(bladeTemplate(), {0, 0, 0}));
    // Twenty steps are a third of a second, too short for the one-second fuse used in the doll:
    // the blast comes from the impact itself.
    step(20);
    EXPECT_FALSE(b);
    EXPECT_EQ(events.blasts, std::vector<std::string>{"Blade"});
    // Waits well beyond the blast, so that a delayed change of the time scale would show as well.
    run(1.5);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST(BladeTest, ABladeStuckInTheDollGoesOffASecondLaterAndSlowsTimeWhenTheSwitchAllows) {
    struct Case {
        int slowSwitch;
        bool slows;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        World::get().reset();
        HazardScene s({{"Hip", 5, -3}, {"Chest", 5, 0}});
        // The stored switch is set before the blade is shot, since it decides whether the blast
        // slows time.
        Prefs::setInt("Slow", c.slowSwitch);
        EventLog events;
        Ref<ExplodingBlade> b(shoot<ExplodingBlade>(bladeTemplate(), {0, 0, 0}));
        int steps = 0;
        while (b && b->flying && steps++ < 60) step();
        ASSERT_TRUE(b);
        // Speed 20 times the default multiplier of 1.
        EXPECT_EQ(events.hits, std::vector<std::string>{"Blade Chest 20"});
        EXPECT_NEAR(s.part("Chest")->rigidbody->velocity().x, 200, 5) << "200 on a part of mass 1, after the stop";
        // Stops just short of the fuse: the blade must still be there and no blast reported.
        run(0.9);
        EXPECT_TRUE(b) << "the fuse is a second";
        EXPECT_TRUE(events.blasts.empty());
        float scaleAtBlast = 1;
        // Goes one step at a time and ends with the step that brings the blast, so the scale kept
        // is the one in force at that moment.
        for (int i = 0; i < 30 && events.blasts.empty(); ++i) {
            step();
            scaleAtBlast = Time::timeScale();
        }
        EXPECT_EQ(events.blasts, std::vector<std::string>{"Blade"});
        // 0.5 has an exact float value, so comparing for equality is sound here.
        EXPECT_EQ(scaleAtBlast == 0.5f, c.slows) << c.slowSwitch;
    }
}

// ---------------- turrets ----------------

template <class T>
T* turret(GameObject* projectile, int count, float delay = 0.1f) {
    // The turret carries the range trigger, the aimer turns beneath it, and the barrel sits 0.8
    // ahead on the aimer, so turning the aimer swings the muzzle round.
    GameObject* g = createObject("Turret");
    auto* range = g->addComponent<CircleCollider>();
    range->isTrigger = true;
    range->radius = 8;
    GameObject* aimer = createObject("Aimer");
    aimer->transform()->setParent(g->transform(), false);
    GameObject* barrel = createObject("Barrel");
    barrel->transform()->setParent(aimer->transform(), false);
    barrel->transform()->setLocalPosition({0.8f, 0, 0});
    T* t = g->addComponent<T>();
    t->arrowPrefab.reset(projectile);
    t->aimer.reset(aimer);
    t->barrel.reset(barrel);
    t->arrowCount = count;
    t->delayShoot = delay;
    return t;
}

// Counts the copies in the scene. The template is not among them: a volley of three gives 3.
template <class T>
int live() {
    return static_cast<int>(findObjectsOfType<T>().size());
}

TEST(TurretTest, ATurretAimsAtThePartThatEnteredAndFiresOneVolleyPerReset) {
    // (5, 4) is about 6.4 units from the turret, inside its range of 8 from the start.
    HazardScene s({{"Hip", 5, 4}});
    EventLog events;
    // Without gravity the part stays near its place, so the angle and the re-entry do not depend
    // on a fall.
    Physics::gravity = Vec3(0);
    auto* t = turret<ArrowTurret>(arrowTemplate(), 3);
    step();
    s.part("Hip")->rigidbody->setVelocity({-1, 0, 0});  // already inside: it entered
    run(0.05);
    EXPECT_FALSE(t->canAttack);
    // atan2(4, 5) is about 38.7 degrees. The tolerance of 3 allows for the part's slow drift while
    // the turret aims.
    EXPECT_NEAR(t->aimer->transform()->eulerZ(), std::atan2(4.0f, 5.0f) * 57.2958f, 3.0f) << "aims at the part";
    // Far longer than three shots at 0.1 s need, so a volley that ran on would be seen.
    run(2);
    EXPECT_EQ(live<Arrow>(), 3);
    // The part leaves and comes back before a reset: no second volley.
    s.part("Hip")->transform()->setPosition({30, 0, 0});
    // Steps in between let the range notice the part leaving; without them the return would not
    // count as a new entry.
    step(2);
    s.part("Hip")->transform()->setPosition({5, 4, 0});
    run(1);
    EXPECT_EQ(live<Arrow>(), 3);
}

TEST(TurretTest, AfterAResetAnArrowTurretHoldsTenAndABladeTurretKeepsItsCount) {
    HazardScene s;
    auto* a = turret<ArrowTurret>(arrowTemplate(), 3);
    auto* b = turret<BladeTurret>(bladeTemplate(), 3);
    // Marks both turrets as spent, so that the reset has something to restore.
    a->canAttack = b->canAttack = false;
    GameObject* level = createObject("Level");
    // ResetHazards is given the level object, so the turrets are placed beneath it to be reached.
    a->transform()->setParent(level->transform());
    b->transform()->setParent(level->transform());
    step();
    hazard::ResetHazards(level);
    // The reset raises the count of 3 to 10 for the arrow turret alone.
    EXPECT_EQ(a->arrowCount, 10);
    EXPECT_EQ(b->arrowCount, 3);
    EXPECT_TRUE(a->canAttack);
    EXPECT_TRUE(b->canAttack);
}

TEST(TurretTest, AResetStopsAnArrowVolleyButABladeVolleyGoesOn) {
    HazardScene s({{"Hip", -10, 5}, {"Chest", 10, 5}});
    auto* a = turret<ArrowTurret>(arrowTemplate(), 6, 0.5f);
    // The turrets stand 20 units apart with a range of 8 each, so each one sees only its own part.
    a->transform()->setPosition({-10, 0, 0});
    auto* b = turret<BladeTurret>(bladeTemplate(), 3, 0.5f);
    b->transform()->setPosition({10, 0, 0});
    // The first shot is out and the next is due only after 0.5 s, so both volleys are caught
    // midway.
    run(0.1);
    ASSERT_FALSE(a->canAttack);
    ASSERT_FALSE(b->canAttack);
    a->ResetObject();
    b->allowShoot();
    // Both turrets may fire again after the reset. A part still in range could start a new volley
    // and spoil the counts.
    s.part("Hip")->transform()->setPosition({-10, 40, 0});  // out of both ranges
    s.part("Chest")->transform()->setPosition({10, 40, 0});
    int blades = 0;
    std::vector<Ref<ExplodingBlade>> seen;
    // 150 steps are 2.5 s, enough for the remaining blades at 0.5 s intervals.
    for (int i = 0; i < 150; ++i) {
        step();
        // Blades may go off before the loop ends, so each is counted when it first appears. A Ref
        // to a destroyed blade no longer matches a live one, even at a reused address.
        for (ExplodingBlade* e : findObjectsOfType<ExplodingBlade>())
            if (std::none_of(seen.begin(), seen.end(), [&](auto& r) { return r.get() == e; })) {
                seen.emplace_back(e);
                ++blades;
            }
    }
    EXPECT_EQ(live<Arrow>(), 1) << "the first arrow only";
    EXPECT_EQ(blades, 3);
}

TEST(TurretTest, TheArrowShowerFiresPairsAlongItsUpFromAcrossItsWidthOncePerReset) {
    // The part stands inside the 6 by 8 trigger area, so the shower is set off at once.
    HazardScene s({{"Hip", 0, 3}});
    GameObject* g = createObject("Arrow Shower");
    auto* range = g->addComponent<BoxCollider>();
    range->isTrigger = true;
    range->size = Vec3(6, 8, 1);
    auto* sh = g->addComponent<ArrowShower>();
    sh->arrowPrefab.reset(arrowTemplate());
    sh->arrowCount = 3;
    sh->delayShoot = 0.2f;
    sh->shootRange = 2;
    step();
    std::vector<Vec3> starts;
    for (int i = 0; i < 60; ++i) {
        // Collects flying arrows still within 0.6 of the shower's base line. One arrow may be
        // noted twice at different heights, which does no harm because only x is checked below.
        for (Arrow* a : findObjectsOfType<Arrow>())
            if (a->flying && glm::length(a->transform()->position() - Vec3(a->transform()->position().x, 0, 0)) < 0.6f &&
                std::none_of(starts.begin(), starts.end(), [&](Vec3 p) { return glm::length(p - a->transform()->position()) < 1e-4f; }))
                starts.push_back(a->transform()->position());
        step();
    }
    // Three rounds of two arrows each.
    EXPECT_EQ(live<Arrow>(), 6);
    for (Arrow* a : findObjectsOfType<Arrow>()) {
        EXPECT_NEAR(a->shootVector.x, 0, 1e-4f);
        EXPECT_NEAR(a->shootVector.y, 1, 1e-4f);
    }
    // shootRange is the distance to either side, so starts lie between -2 and 2.
    for (Vec3 p : starts) EXPECT_LE(std::fabs(p.x), 2.0f + 1e-4f);
    sh->allowShoot();
    EXPECT_TRUE(sh->canAttack);
}

TEST(TurretTest, TurretsThatCannotFireSayWhyAndNeverFire) {
    struct Case {
        const char* what;
        // Breaks one setting of a turret that would otherwise work; the third field is the message
        // expected for it.
        std::function<void(ArrowTurret*)> spoil;
        const char* line;
    };
    const Case cases[] = {
        {"no template", [](ArrowTurret* t) { t->arrowPrefab.reset(); }, "Turret: no arrowPrefab; it does nothing"},
        {"no barrel", [](ArrowTurret* t) { t->barrel.reset(); }, "Turret: no barrel; it does nothing"},
        {"no aimer", [](ArrowTurret* t) { t->aimer.reset(); }, "Turret: no aimer; it does nothing"},
        {"a blade template", [](ArrowTurret* t) { t->arrowPrefab.reset(bladeTemplate()); }, "Turret: no arrowPrefab with an Arrow"},
        {"negative delay", [](ArrowTurret* t) { t->delayShoot = -1; }, "Turret: delayShoot -1 is not usable"},
        {"endless volley", [](ArrowTurret* t) { t->arrowCount = 1000000; }, "Turret: arrowCount 1000000 is not usable"},
        {"still arrows", [](ArrowTurret* t) { t->arrowPrefab.reset(arrowTemplate(0)); }, "Arrow: speed 0 is not usable"},
        {"arrows out of the world", [](ArrowTurret* t) { t->arrowPrefab.reset(arrowTemplate(1e9f)); }, "Arrow: speed 1000000000 is not usable"},
    };
    for (const Case& c : cases) {
        World::get().reset();
        // The part is within range from the start, so a turret in order would fire.
        HazardScene s({{"Hip", 2, 0}});
        LogCapture logs;
        auto* t = turret<ArrowTurret>(arrowTemplate(), 3);
        // Applied before the first step, so the turret starts up with the broken setting.
        c.spoil(t);
        run(1);
        EXPECT_TRUE(logs.contains(c.line)) << c.what;
        EXPECT_EQ(live<Arrow>(), 0) << c.what;
        // Still ready to attack, which shows that no volley was begun and then dropped.
        EXPECT_TRUE(t->canAttack) << c.what;
    }
}

}  // namespace
}  // namespace td
