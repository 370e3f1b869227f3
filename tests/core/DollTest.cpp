// The ragdoll: damage and bone breaks, tears and their points, air time and flips,
// the behaviour states and their springs, poses, the launch push, grips and eject,
// the anti-tunnelling guard, and launches pushed to extremes.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreTestKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "game/shared/Doll.h"
#include "game/shared/DollAnima.h"
#include "game/shared/DollPart.h"
#include "game/core/SimulateCommand.h"
#include "game/shared/Vehicle.h"

namespace td {
namespace {

using coretest::GameplayScene;

// A small doll: hip, spine, chest, head, arms, feet, each body with a box; hinges up
// the chain; an arrow at the hip and a grip point on the hip.
std::string dollJson(int minDamage, int partBreakForce) {
    // Builds one body as JSON text. An empty `to` leaves the hinge out, which makes the hip the
    // root of the chain; otherwise `to` is the path from the doll's root to the body this one
    // hangs on. `kids` is pasted straight after the last fixed child, so text that is not empty
    // has to bring its own leading comma.
    auto part = [](const std::string& name, const std::string& to, float x, float y, const std::string& kids) {
        std::string hinge = to.empty() ? "" : R"(, {"type": "HingeJoint", "connectedBody": ")" + to + R"(", "useLimits": true, "limits": {"min": -90, "max": 170}})";
        return R"({"name": ")" + name + R"(", "layer": 8, "position": [)" + std::to_string(x) + "," + std::to_string(y) +
               R"(], "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": true, "angularDrag": 0},
                   {"type": "BoxCollider", "size": [0.3, 0.3]})" + hinge + R"(],
                 "children": [{"name": "Skin", "components": [{"type": "SpriteRenderer", "sprite": "square"}]},
                              {"name": "rrr", "components": [{"type": "SpriteRenderer", "sprite": "square"}]},
                              {"name": "Stump"}, {"name": "bone", "active": false})" + kids + "]}";
    };
    // The strings are built from the outer parts inward because each parent embeds the finished
    // text of its children: head and arms go into the chest, the chest into the spine, the spine
    // and feet into the hip.
    const std::string head = part("Head", "Hip/Spine/Chest", 0, 0.4f, "");
    const std::string arms = part("LeftArm", "Hip/Spine/Chest", -0.3f, 0, "") + "," + part("RightArm", "Hip/Spine/Chest", 0.3f, 0, "");
    const std::string chest = part("Chest", "Hip/Spine", 0, 0.4f, "," + head + "," + arms);
    const std::string spine = part("Spine", "Hip", 0, 0.4f, "," + chest);
    const std::string feet = part("RightFoot", "Hip", 0.2f, -0.4f, "") + "," + part("LeftFoot", "Hip", -0.2f, -0.4f, "");
    const std::string hip = part("Hip", "", 0, 0, "," + spine + "," + feet + R"(, {"name": "Holder", "position": [0, -0.2]})");
    // Only the two damage thresholds vary between tests. The other numbers are fixed because tests
    // count on them: a spring force of 20, a falling phase of 1 second and a grip force of 50. The
    // joint break force is far above the usual bone break force of 40; tests that need a torn part
    // destroy its hinge themselves.
    return R"({"name": "TestDoll", "components": [{"type": "Doll", "minDamage": )" + std::to_string(minDamage) +
           R"(, "partBreakForce": )" + std::to_string(partBreakForce) +
           R"(, "partJointBreakForce": 100000, "pushForce": 10, "springForce": 20, "flyDownPhaseTime": 1,
              "holderBreakForce": 50, "pushStart": "PushStart", "pushEnd": "PushEnd", "Holders": ["Hip/Holder"],
              "scream": "Scream", "groundLayer": 1},
             {"type": "DollAnimator", "blendTime": 0}, {"type": "DollAnima"}],
           "children": [)" + hip + R"(, {"name": "PushStart"}, {"name": "PushEnd", "position": [3, 4]},
             {"name": "Scream", "components": [{"type": "AudioSource", "clip": "scream", "playOnAwake": false}]}]})";
}

// The scene is built without its first frame, so the doll's template can be registered before the
// controller starts and makes a doll from it. Tests that build several rigs reset the world before
// each one when the cases must not affect each other.
struct DollRig {
    GameplayScene scene{false};
    Doll* doll = nullptr;
    explicit DollRig(int minDamage = 0, int partBreakForce = 40, Vec3 at = {0, 50, 0}) {
        coretest::registerJson("Dolls/Doll0", dollJson(minDamage, partBreakForce));
        GameplayScene::frame();  // the controller starts (no level: the doll is made below)
        doll = scene.gc->currentDoll.get();
        doll->transform()->setPosition(at);
        GameplayScene::run(0.05);  // hinges are made in the first steps
        // The state is set directly instead of through the controller's launch, so each test
        // decides whether the doll's own StartSimulate runs, and with what power and vehicle.
        scene.gc->setState(GAMESTATE::SIMULATING);
    }
    DollPart* part(const char* n) const { return doll->getPart(n); }
    Score& score() const { return scene.gc->score; }
};

TEST(DollTest, ContactDamageIsSpeedTimesMultiplierTruncated) {
    struct Case {
        float speed, multi;
        int32_t damage;
    };
    // 40 x 1.25 gives 50, and 10.9 gives 10, not 11, because the fraction is cut off. Negative and
    // NaN speeds must give 0 and a huge one must stop at INT32_MAX, since converting a float that
    // does not fit into an integer is undefined in C++.
    const Case cases[] = {{40, 1.25f, 50}, {40, 0.75f, 30}, {10.9f, 1, 10}, {-3, 1, 0}, {NAN, 1, 0}, {1e30f, 1, INT32_MAX}};
    for (const Case& c : cases) EXPECT_EQ(DollPart::contactDamage(c.speed, c.multi), c.damage) << c.speed;
}

TEST(DollTest, HitsAtOrBelowTheMinimumAreIgnored) {
    struct Case {
        int minDamage;
        int64_t scored;
    };
    // The head's multiplier turns a speed of 40 into 50 damage. A minimum of 50 swallows that hit
    // whole, while a minimum of 49 lets all 50 through: the minimum is a gate and is not
    // subtracted.
    for (const Case& c : {Case{50, 0}, Case{49, 50}}) {
        World::get().reset();
        DollRig rig(c.minDamage, 1000);
        // The break force of 1000 given to the rig keeps this hit of 50 from breaking the bone as
        // well.
        rig.part("Head")->Damage(DollPart::contactDamage(40, rig.part("Head")->partDamageMulti), {0, 0, 0});
        EXPECT_EQ(rig.score().damageScore, c.scored) << c.minDamage;
        // `lerping` has to follow the same gate, so an ignored hit leaves no trace on the part
        // either.
        EXPECT_EQ(rig.part("Head")->lerping > 0, c.scored > 0);
    }
}

TEST(DollTest, ABoneBreaksOnePointAboveTheBreakForceAndScoresTheDamageAgain) {
    DollRig rig(0, 40);
    // A hit equal to the break force still scores as damage but breaks nothing. The next one, of
    // 41, breaks the bone and scores twice: 41 as a break, and 40 + 41 = 81 as damage.
    rig.part("RightFoot")->Damage(40, {0, 0, 0});
    EXPECT_TRUE(rig.doll->listBreakPart.empty());
    EXPECT_EQ(rig.score().boneBreakScore, 0);
    rig.part("RightFoot")->Damage(41, {0, 0, 0});
    EXPECT_EQ(rig.doll->listBreakPart, std::vector<std::string>{"RightFoot"});
    EXPECT_EQ(rig.score().boneBreakScore, 41);
    EXPECT_EQ(rig.score().damageScore, 81);
    EXPECT_TRUE(rig.part("RightFoot")->boneSpite->activeSelf());
    // The bone sprite is shown for a limited time only; 0.6 seconds is enough for it to be hidden
    // again.
    GameplayScene::run(0.6);
    EXPECT_FALSE(rig.part("RightFoot")->boneSpite->activeSelf());
    rig.part("RightFoot")->Damage(45, {0, 0, 0});  // again: scores again, listed once
    // 41 from the first break plus 45 from this one. The list of broken parts holds names without
    // duplicates, while the score counts each breaking hit.
    EXPECT_EQ(rig.score().boneBreakScore, 86);
    EXPECT_EQ(rig.doll->listBreakPart.size(), 1u);
}

TEST(DollTest, OnlyTheFirstBreakOfACoreBoneSlowsTime) {
    struct Case {
        const char* part;
        bool slowsFirst;
    };
    for (const Case& c : {Case{"Chest", true}, Case{"Head", true}, Case{"LeftArm", false}}) {
        World::get().reset();
        // A break force of 10 makes each hit of 20 a break, so the second hit differs from the
        // first only in that the bone is already listed.
        DollRig rig(0, 10);
        rig.part(c.part)->Damage(20, {0, 0, 0});
        EXPECT_EQ(Time::timeScale() == 0.5f, c.slowsFirst) << c.part;
        // Lets the slow motion run out first; the assert below makes sure of it, so the reading
        // after the second hit cannot be a leftover of the first.
        GameplayScene::run(1.5);
        ASSERT_EQ(Time::timeScale(), 1.0f);
        rig.part(c.part)->Damage(20, {0, 0, 0});
        EXPECT_EQ(Time::timeScale(), 1.0f) << c.part;
    }
}

TEST(DollTest, TearingScoresByMultiplierAndCountAndATornPartIgnoresHits) {
    DollRig rig;
    // Destroying the hinge stands in for a joint broken by force. The object goes at the end of a
    // frame, so a second frame gives the doll the chance to notice the missing joint and score the
    // tear.
    destroy(rig.part("LeftArm")->partHingeJoint.get());
    GameplayScene::frame();
    GameplayScene::frame();
    EXPECT_EQ(rig.score().dismemberScore, 375);  // 1.0 x 75 x (1 + 4)
    destroy(rig.part("RightFoot")->partHingeJoint.get());
    GameplayScene::frame();
    GameplayScene::frame();
    EXPECT_EQ(rig.score().dismemberScore, 375 + 338);  // 0.75 x 75 x 6 = 337.5, to even
    EXPECT_EQ(rig.doll->listTearedPart, (std::vector<std::string>{"LeftArm", "RightFoot"}));
    const int64_t before = rig.score().totalScore;
    // 500 is far above both thresholds of this rig, so on a part still attached it would score as
    // damage and as a break. The unchanged total shows that being torn is what blocks it.
    rig.part("LeftArm")->Damage(500, {0, 0, 0});
    EXPECT_EQ(rig.score().totalScore, before);
}

TEST(DollTest, TheCameraFollowsWhatIsLeftOfTheBodyNeverATornOffPart) {
    // Hip (with the feet) - Spine - Chest (with the head and arms): the largest piece
    // still joined, of equal ones the hip's, by its trunk.
    const struct {
        // Tearing a part cuts its hinge towards the hip, so whatever hangs further out leaves with
        // it. Of the eight bodies, cutting the spine leaves three with the hip and five above;
        // cutting the head and left arm too brings the upper piece down to three, and the tie goes
        // to the hip.
        std::vector<const char*> torn;
        const char* followed;
    } cases[] = {
        {{}, "Spine"},
        {{"LeftArm", "Head"}, "Spine"},
        {{"Spine"}, "Spine"},                          // the upper body (5) outweighs the hip (3)
        {{"Spine", "Chest"}, "Chest"},                 // chest, head and arms (4) over the hip (3)
        {{"Spine", "Head", "LeftArm"}, "Hip"},         // three and three: the hip's piece
        {{"Spine", "Head", "LeftArm", "RightArm"}, "Hip"},
    };
    for (const auto& c : cases) {
        DollRig rig;
        for (const char* t : c.torn) destroy(rig.part(t)->partHingeJoint.get());
        GameplayScene::frame();
        Transform* f = rig.doll->transformToFollow();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->gameObject()->name, c.followed) << (c.torn.empty() ? "none torn" : c.torn.back());
    }
}

TEST(DollTest, AfterTheHeadIsTornTheDollNeverScreams) {
    DollRig rig;
    // The first scream proves that the source can play at all. Without it, the silence expected
    // after the tear would prove nothing.
    rig.doll->Scream();
    EXPECT_TRUE(rig.doll->scream->isPlaying());
    destroy(rig.part("Head")->partHingeJoint.get());
    // Losing the head has to stop a scream already playing, not just refuse new ones.
    GameplayScene::run(0.05);
    EXPECT_FALSE(rig.doll->scream->isPlaying());
    rig.doll->Scream();
    EXPECT_FALSE(rig.doll->scream->isPlaying());
    EXPECT_EQ(rig.doll->state, DOLL_SIMULATE_STATE::RELAX);
}

// The AIR awards of a launch, in order.
std::vector<int64_t> awards(Score& s, SCORE_TYPE type, std::vector<int64_t>& out) {
    // The handler keeps a reference to the caller's vector, so that vector has to stay alive while
    // awards can still fire. Results are read from it and not from the return value, which is a
    // copy taken before any award has come in.
    s.OnAward.subscribe(GameController::instance, [&out, type](int64_t a, SCORE_TYPE t) {
        if (t == type) out.push_back(a);
    });
    return out;
}

TEST(DollTest, AirAwardsGrowWithinAFlightAndStartAgainAfterTouchingDown) {
    // Without gravity the doll hangs in the air, so a flight ends only when the test says that the
    // hip touches the ground.
    Physics::gravity = Vec3(0);
    DollRig rig;
    std::vector<int64_t> air;
    awards(rig.score(), SCORE_TYPE::AIR, air);
    rig.doll->isGrounded = true;
    rig.doll->StartSimulate(0, nullptr);
    // Three awards in 1.6 seconds and two in the 1.1 seconds further down fit one award about
    // every half second, each 100 larger than the last.
    GameplayScene::run(1.6);
    EXPECT_EQ(air, (std::vector<int64_t>{100, 200, 300}));
    EXPECT_NEAR(rig.doll->TotalAirTime, 1.6, 0.05);
    // Touching down is faked on the hip and held for a few frames so the doll can register it. The
    // list is cleared afterwards so that it holds only the second flight, which must start at 100
    // again.
    rig.doll->hip->touchGround = true;
    GameplayScene::run(0.1);
    rig.doll->hip->touchGround = false;
    air.clear();
    GameplayScene::run(1.1);
    EXPECT_EQ(air, (std::vector<int64_t>{100, 200}));
}

TEST(DollTest, FlipsEarnGrowingAwards) {
    Physics::gravity = Vec3(0);
    DollRig rig;
    std::vector<int64_t> flips;
    awards(rig.score(), SCORE_TYPE::FLIP, flips);
    rig.doll->StartSimulate(0, nullptr);
    // One sample of the hip's turn rate per step: 7 rad/s crosses 360 every 52 steps.
    for (int i = 0; i < 160; ++i) {
        // The turn rate is set anew each frame because the hinges to the other parts pull on the
        // hip and would otherwise slow it between samples.
        rig.doll->hip->rigidbody->setAngularVelocity(7);
        GameplayScene::frame();
    }
    EXPECT_EQ(flips, (std::vector<int64_t>{200, 400, 600}));
    EXPECT_EQ(rig.doll->TotalFlipCount, 3);
}

TEST(DollTest, BehaviourStatesFollowTheirThresholds) {
    struct Case {
        const char* name;
        bool headBroken, nearVehicle, holds, nearGround;
        float hipSpeed, hipUp;
        DOLL_SIMULATE_STATE expected;
    };
    using S = DOLL_SIMULATE_STATE;
    // Both limits are strict: rising at exactly 3 still counts as flying down, and a hip at
    // exactly 6 near the ground still relaxes. The rows also fix the precedence: a broken neck
    // wins over rising at 10, and holding the vehicle wins over being near the ground.
    const Case cases[] = {
        {"broken neck while flying", true, false, false, false, 20, 10, S::RELAX},
        {"rising at 3", false, false, false, false, 10, 3.0f, S::FLY_DOWN},
        {"rising at 3.01", false, false, false, false, 10, 3.01f, S::FLY_UP},
        {"near ground at 6", false, false, false, true, 6.0f, 0, S::RELAX},
        {"near ground faster", false, false, false, true, 6.01f, 0, S::GROUND_DEFEND},
        {"near its vehicle, holding", false, true, true, true, 20, 0, S::ON_VEHICLE},
        {"near its vehicle, let go", false, true, false, true, 20, 0, S::GROUND_DEFEND},
    };
    DollRig rig;
    for (const Case& c : cases) {
        // One rig serves all rows, so whatever the decision reads from the doll is put back first;
        // otherwise a broken head or a grip from one row would decide the next.
        rig.doll->listBreakPart.clear();
        if (c.headBroken) rig.doll->listBreakPart.push_back("Head");
        rig.doll->holderJoints.clear();
        // A bare joint in the list is enough to count as holding; no vehicle is needed, since
        // nearness is passed in as an argument.
        if (c.holds) rig.doll->holderJoints.emplace_back(rig.part("Hip")->gameObject()->addComponent<FixedJoint>());
        rig.doll->isGrounded = false;
        EXPECT_EQ(rig.doll->decideState(c.nearVehicle, c.nearGround, c.hipSpeed, c.hipUp), c.expected) << c.name;
    }
}

TEST(DollTest, EachStateSetsItsSpringTargets) {
    DollRig rig;
    // These read the hinge on each call, so the same two helpers show the values left by the
    // latest state change.
    auto target = [&](const char* p) { return rig.part(p)->partHingeJoint->spring.targetPosition; };
    auto force = [&](const char* p) { return rig.part(p)->partHingeJoint->spring.spring; };
    rig.doll->updateDollBehavior(DOLL_SIMULATE_STATE::GROUND_DEFEND);
    EXPECT_EQ(target("Chest"), -25);
    EXPECT_EQ(target("LeftArm"), 140);
    EXPECT_EQ(target("RightArm"), 100);
    EXPECT_EQ(force("Head"), 20);
    EXPECT_TRUE(rig.part("Head")->partHingeJoint->useSpring);
    rig.doll->updateDollBehavior(DOLL_SIMULATE_STATE::FLY_UP);
    EXPECT_EQ(target("Head"), 15);
    EXPECT_EQ(target("LeftArm"), 100);
    rig.doll->updateDollBehavior(DOLL_SIMULATE_STATE::RELAX);
    EXPECT_EQ(target("LeftArm"), 0);
    EXPECT_EQ(force("LeftArm"), 15);
    rig.doll->updateDollBehavior(DOLL_SIMULATE_STATE::ON_VEHICLE);
    EXPECT_EQ(force("Chest"), 40);
    // On the vehicle the target is the angle the hinge has at that moment, so the spring holds the
    // pose the doll was sitting in instead of pulling it towards a preset one.
    EXPECT_FLOAT_EQ(target("Chest"), rig.part("Chest")->partHingeJoint->angle());
    EXPECT_FALSE(rig.part("Hip")->partHingeJoint);  // the hip has no hinge: nothing to set
}

TEST(DollTest, FallingSwingsTheLimbsEveryPhase) {
    DollRig rig;
    rig.doll->StartSimulate(0, nullptr);
    rig.doll->updateDollBehavior(DOLL_SIMULATE_STATE::FLY_DOWN);
    ASSERT_TRUE(rig.doll->flyingDown);
    // The single frame puts each later reading just past a boundary of the 1 second phase: about
    // 0.02 is in the first half, 0.52 in the second, and 1.02 is back in the first.
    GameplayScene::frame();
    EXPECT_EQ(rig.part("LeftArm")->partHingeJoint->spring.targetPosition, 100);  // first half
    GameplayScene::run(0.5);
    EXPECT_EQ(rig.part("LeftArm")->partHingeJoint->spring.targetPosition, 130);  // second half
    GameplayScene::run(0.5);
    EXPECT_EQ(rig.part("LeftArm")->partHingeJoint->spring.targetPosition, 100);  // wrapped
}

TEST(DollTest, PosesWrapAndAnUnknownSetLogsEveryStep) {
    coretest::registerDoll(0);
    GameplayScene scene(false);
    GameplayScene::frame();
    Doll* d = scene.gc->currentDoll.get();
    struct Case {
        const char* prefix;
        bool next;
        int from, expected;
    };
    // Stepping back from 0 in the NoVehicle set lands on 2 and stepping on from 2 lands on 0, so
    // that set has three poses. Bicycle stays at 0, as a set with a single pose would.
    const Case cases[] = {{"Bicycle", true, 0, 0}, {"NoVehicle", false, 0, 2}, {"NoVehicle", true, 2, 0},
                          {"Motorbike", true, 0, 1}, {"Nowhere", true, 0, 0}, {"Nowhere", false, 0, -2}};
    for (const Case& c : cases) {
        d->savedPrefix = c.prefix;
        d->currentPose = c.from;
        // A new capture for each row keeps a message logged for one set from being counted for the
        // next.
        LogCapture log;
        c.next ? d->nextPose() : d->prevPose();
        EXPECT_EQ(d->currentPose, c.expected) << c.prefix;
        EXPECT_EQ(log.contains("no pose name!"), std::string(c.prefix) == "Nowhere") << c.prefix;
    }
}

TEST(DollTest, TheArrowPushesOnlyWhenItTouchesTheDollAndAlwaysHidesAfter) {
    struct Case {
        float power;
        Vec3 arrowAt;
        bool pushes, hidden;
    };
    // The doll stands at a height of 50. An arrow starting there touches it, and with power 0 it
    // is hidden without pushing. An arrow at 80 misses: no push, and it is still shown a frame
    // later.
    const Case cases[] = {{1, {0, 50, 0}, true, true}, {0, {0, 50, 0}, false, true}, {1, {0, 80, 0}, false, false}};
    for (const Case& c : cases) {
        World::get().reset();
        // With gravity off, the speed measured after one frame comes from the push alone.
        Physics::gravity = Vec3(0);
        DollRig rig;
        rig.doll->pushStart->transform()->setPosition(c.arrowAt);
        rig.doll->pushEnd->transform()->setPosition(c.arrowAt + Vec3(3, 4, 0));
        rig.doll->StartSimulate(c.power, nullptr);
        GameplayScene::frame();
        const float speed = glm::length(rig.doll->hip->rigidbody->velocity());
        EXPECT_EQ(speed > 1, c.pushes) << c.power << " " << speed;
        EXPECT_EQ(!rig.doll->pushStart->activeSelf(), c.hidden);
    }
}

// A one-body vehicle under the doll's grip point.
Vehicle* vehicleUnder(Doll* d, int holdMultiple) {
    GameObject* v = createObject("Vehicle");
    auto* veh = v->addComponent<Vehicle>();
    veh->holdMultiple = holdMultiple;
    GameObject* body = createObject("Body");
    body->transform()->setParent(v->transform(), false);
    // The body's centre lies one unit below the hip. It is 0.4 high, so its top is 0.8 below the
    // hip's centre and does not overlap the hip's box, which reaches down only 0.15.
    body->transform()->setPosition(d->getPart("Hip")->transform()->position() + Vec3(0, -1, 0));
    auto* rb = body->addComponent<Rigidbody>();
    rb->setKinematic(true);
    body->addComponent<BoxCollider>()->size = {2, 0.4f, 1};
    // Called by hand once the body hangs under the vehicle, because the vehicle's part list, which
    // the broken grip test reads as parts[0], has to contain it.
    veh->awake();
    return veh;
}

TEST(DollTest, GripsScaleWithTheVehicleAndEjectLetsGoAndStopsTheEngine) {
    for (int multiple : {1, 3}) {
        World::get().reset();
        Physics::gravity = Vec3(0);
        DollRig rig;
        GameObject* ejectButton = createObject("Eject");
        rig.scene.gc->ejectButton.reset(ejectButton);
        Vehicle* v = vehicleUnder(rig.doll, multiple);
        GameplayScene::frame();
        rig.doll->StartSimulate(1, v);
        ASSERT_EQ(rig.doll->holderJoints.size(), 1u);
        // The template's 50 times the vehicle's multiple: 50 for the first vehicle, 150 for the
        // second.
        EXPECT_EQ(rig.doll->holderJoints[0]->breakForce, 50.0f * multiple);
        EXPECT_TRUE(rig.doll->holdVehicle());
        EXPECT_TRUE(v->running);
        GameplayScene::frame();
        EXPECT_TRUE(ejectButton->activeSelf());
        rig.doll->eject();
        GameplayScene::frame();  // the grips go at the end of this frame
        GameplayScene::frame();
        EXPECT_FALSE(rig.doll->holdVehicle());
        EXPECT_FALSE(ejectButton->activeSelf());
        EXPECT_FALSE(v->running);
        // Gravity is off, so the upward speed can only come from the eject.
        EXPECT_GT(rig.doll->hip->rigidbody->velocity().y, 1);
    }
}

TEST(DollTest, AGripBrokenByForceStopsTheEngineToo) {
    DollRig rig;  // gravity on: the doll hangs from a grip too weak for it
    GameObject* ejectButton = createObject("Eject");
    rig.scene.gc->ejectButton.reset(ejectButton);
    Vehicle* v = vehicleUnder(rig.doll, 1);
    GameplayScene::frame();
    // Has to come before StartSimulate, which makes the grip joints and gives them their break
    // force.
    rig.doll->holderBreakForce = 0.01f;
    rig.doll->StartSimulate(1, v);
    v->parts[0]->rigidbody->setKinematic(true);  // the vehicle is stuck; the doll hangs from it
    GameplayScene::run(0.2);
    EXPECT_FALSE(rig.doll->holdVehicle());
    // The broken joint leaves an empty handle behind, so the size of the list does not tell
    // whether the doll still holds on; holdVehicle has to look at the joints themselves.
    EXPECT_EQ(rig.doll->holderJoints.size(), 1u);  // the list keeps its entries
    EXPECT_FALSE(ejectButton->activeSelf());
    EXPECT_FALSE(v->running);
}

// Counts the trigger entries its object is told of.
class EntryCounter : public Component {
    TD_COMPONENT(EntryCounter, Component)
public:
    int entries = 0;
    void onTriggerEnter(Collider*) override { ++entries; }
};
TD_REGISTER_COMPONENT(EntryCounter)

TEST(DollTest, TheGuardStopsAFastBodyAtAThinLooseWallAndTellsTriggersItCrossed) {
    // Box2D sweeps a dynamic body only against static ones: a thin loose plank is passed
    // through in one step without the guard, which makes its body a bullet; a thin trigger
    // jumped over between two steps is told of the entry by the guard's ray.
    struct Case {
        const char* name;
        bool trigger, guard;
    } cases[] = {{"loose wall, no guard", false, false},
                 {"loose wall, guard", false, true},
                 {"trigger, no guard", true, false},
                 {"trigger, guard", true, true}};
    for (const Case& c : cases) {
        World::get().reset();
        World::get().newScene("Test");
        Physics::gravity = Vec3(0);
        GameObject* wall = createObject("Wall");
        wall->transform()->setPosition({5, 0, 0});
        // Only the loose wall gets a rigidbody, which makes it movable. The trigger stays without
        // one.
        if (!c.trigger) wall->addComponent<Rigidbody>()->setMass(50);
        auto* wc = wall->addComponent<BoxCollider>();
        wc->size = {0.2f, 4, 1};
        wc->isTrigger = c.trigger;
        auto* counter = wall->addComponent<EntryCounter>();
        GameObject* body = createObject("Body");
        auto* rb = body->addComponent<Rigidbody>();
        body->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 1};
        if (c.guard) body->addComponent<DontGoThroughThings>();
        GameplayScene::frame();
        // The two boxes overlap only while the body's centre is between 4.7 and 5.3. From 0 the
        // steps land near 3.67 and then 5.5, so that range is jumped over.
        rb->setVelocity({110, 0, 0});  // 1.83 units a step: no step ends touching the wall
        GameplayScene::run(0.2);
        if (c.trigger) {
            EXPECT_GT(rb->position().x, 6) << c.name;
            EXPECT_EQ(counter->entries, c.guard ? 1 : 0) << c.name;
        } else {
            // Stopped by the plank (which it pushed along), or through it.
            const float wallX = wall->transform()->position().x;
            // Measured against where the plank is now, since a stopped body pushes it along.
            if (c.guard) EXPECT_LT(rb->position().x, wallX - 0.2f) << c.name;
            else EXPECT_GT(rb->position().x, wallX + 0.2f) << c.name;
        }
    }
}

TEST(DollTest, LaunchesPushedToExtremesStayFiniteAndEnd) {
    struct Case {
        const char* name;
        Vec3 impulse;
    };
    const Case cases[] = {{"flung out of the world", {1e9f, 1e9f, 0}}, {"slammed into the floor", {0, -1e6f, 0}},
                          {"not a number", {NAN, 0, 0}}};
    for (const Case& c : cases) {
        SimulateOptions o;
        o.level = 0;
        o.doll = 6;
        // The impulse goes to each part that has a rigidbody, right after a normal launch. Holding
        // the case by reference is fine because the simulation finishes within this round of the
        // loop.
        o.afterLaunch = [&c](GameController& gc) {
            for (auto& [name, part] : gc.currentDoll->parts)
                if (part && part->rigidbody) part->rigidbody->addForce(c.impulse, ForceMode::Impulse);
        };
        const SimulateResult r = runSimulation(o);
        EXPECT_TRUE(r.finite) << c.name;
        // A doll that never comes to rest is ended by the 90 second limit; the 0.1 leaves room for
        // the last step.
        EXPECT_LE(r.endTime, 90.1) << c.name;
        EXPECT_GE(r.total, 0) << c.name;
    }
}

}  // namespace
}  // namespace td
