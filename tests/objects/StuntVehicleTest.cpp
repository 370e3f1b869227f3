// The special vehicles' launches: the cannon's shot, the firework rocket's thrust and
// blast, the UFO's lift and the bouncy ball's fling. Gravity is off where a velocity
// is read, so a push reads straight as momentum.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ObjectsTestKit.h"
#include "engine/base/Log.h"
#include "game/objects/Explosive.h"
#include "game/objects/StuntVehicles.h"
#include "game/shared/DollPart.h"

namespace td {
namespace {

using objtest::Scene;

// One free body of mass 2 as the whole vehicle, gravity off.
std::string special(const std::string& type, const std::string& fields, const std::string& children = "") {
    // The fields text is pasted straight after breakTorque, so it must be empty or begin with a
    // comma; children go inside the Body's own child list, separated by commas with none in front.
    // Fields may name breakForce a second time, as the last test does, and that test needs the
    // later value to win.
    return R"({"name": "Special", "components": [{"type": ")" + type + R"(", "breakForce": 1000, "breakTorque": 1000)" +
           fields + R"(}], "children": [{"name": "Body", "components": [{"type": "Rigidbody", "mass": 2, "isKinematic": true,
             "useGravity": false}, {"type": "BoxCollider", "size": [1, 1]}], "children": [)" + children + "]}]}";
}

Vec3 bodyVelocity(Vehicle* v) { return v->PartToPush()->rigidbody->velocity(); }

// With shootForce 10 on a mass of 2 the speed is 10 / 2 = 5 at power 0 and 15 / 2 = 7.5 at power
// 1, so a shot without power still fires, unlike the ball and the rocket below.
TEST(StuntVehicleTest, TheCannonShootsTheHipAlongItsUpAtOneToOneAndAHalfTimesItsForce) {
    for (float power : {0.0f, 1.0f}) {
        Scene scene;
        Doll* doll = objtest::freeDoll();
        auto* cannon = objtest::make(special("Canon", R"(, "shootForce": 10)"))->getComponent<Canon>();
        Scene::frame();
        DollPart* hip = doll->getPart("Hip");
        ASSERT_NE(hip, nullptr);
        // An impulse does not move a kinematic body, so the hip is made dynamic before the shot.
        hip->rigidbody->setKinematic(false);
        cannon->startEngine(power, doll);
        Scene::frame();
        const Vec3 v = hip->rigidbody->velocity();
        const Vec3 expected = hip->transform()->up() * (10 * (1 + 0.5f * power) / 2);  // hip mass 2
        EXPECT_NEAR(v.x, expected.x, 1e-3) << power;
        EXPECT_NEAR(v.y, expected.y, 1e-3) << power;
        EXPECT_TRUE(cannon->PartToPush()->rigidbody->isKinematic()) << "the cannon itself stays put";
        EXPECT_FALSE(cannon->running);
    }
}

// With bounceForce 3 and mass 2 the expected velocity is (3, 1.5) at full power, (1.5, 0.75) at
// half and nothing at zero.
TEST(StuntVehicleTest, TheBallIsFlungUpAndTwiceForwardInProportionToThePower) {
    Vec3 full{0};
    // Power 1 must stay first in the list: the half power pass compares itself with the velocity
    // stored in full.
    for (float power : {1.0f, 0.5f, 0.0f}) {
        Scene scene;
        auto* ball = objtest::make(special("BouncyBall", R"(, "bounceForce": 3)"))->getComponent<BouncyBall>();
        Scene::frame();
        ball->startEngine(power, nullptr);
        Scene::frame();
        const Vec3 v = bodyVelocity(ball);
        EXPECT_NEAR(v.x, 2 * v.y, 1e-4);
        EXPECT_NEAR(v.x, 2 * 3 * power / 2, 1e-4) << power;
        if (power == 1) full = v;
        if (power == 0.5f) {
            EXPECT_NEAR(v.x, full.x / 2, 1e-4);
        }
    }
}

// Thrust over the first ten physics steps at a time scale, as a velocity gained.
float thrustAfterTenSteps(const std::string& type, const std::string& fields, float timeScale, float power) {
    Scene scene;
    // Nose and Tail lie one unit apart along x, which gives the rocket a push axis of length 1.
    auto* v = objtest::make(special(type, fields, R"({"name": "Nose", "position": [2, 0]}, {"name": "Tail", "position": [1, 0]})"))
                  ->getComponent<Vehicle>();
    Scene::frame();
    // The scale is set by a static call, not on the scene, so it is put back to 1 before
    // returning; otherwise it could carry over into the next measurement.
    Time::setTimeScale(timeScale);
    v->startEngine(power, nullptr);
    // Physics steps are counted instead of frames, because a smaller time scale needs more frames
    // for the same ten steps.
    const int64_t steps = World::get().physicsStepCount();
    while (World::get().physicsStepCount() < steps + 10) Scene::frame(1.0 / 240);
    const float speed = glm::length(bodyVelocity(v));
    Time::setTimeScale(1);
    return speed;
}

TEST(StuntVehicleTest, RocketThrustFollowsPowerAndTimeScaleAndTheUfosLiftFollowsNeither) {
    const std::string rocket = R"(, "launchDuration": 5, "launchForce": 3, "startpush": "Body/Nose", "endpush": "Body/Tail")";
    const std::string ufo = R"(, "flyForce": 120, "flyTime": 5)";
    const float dt = Time::fixedDeltaTime();
    // Rocket: axis length 1 x 3 x power x time scale, ten steps on mass 2.
    EXPECT_NEAR(thrustAfterTenSteps("FireworkMissile", rocket, 1, 1), 3 * 10 * dt / 2, 1e-3);
    // Half the scale or half the power halves the gain over the same ten steps: for a step of 0.02
    // s it would fall from 0.3 to 0.15.
    EXPECT_NEAR(thrustAfterTenSteps("FireworkMissile", rocket, 0.5f, 1), 3 * 0.5f * 10 * dt / 2, 1e-3);
    EXPECT_NEAR(thrustAfterTenSteps("FireworkMissile", rocket, 1, 0.5f), 3 * 0.5f * 10 * dt / 2, 1e-3);
    EXPECT_NEAR(thrustAfterTenSteps("FireworkMissile", rocket, 1, 0), 0, 1e-6);
    // UFO: (up + right) x 120 x step time, whatever the power and time scale (the power says
    // how long the lift lasts, not how strong it is).
    const float lift = std::sqrt(2.0f) * 120 * dt * 10 * dt / 2;
    for (float scale : {1.0f, 0.5f})
        for (float power : {1.0f, 0.0f}) EXPECT_NEAR(thrustAfterTenSteps("UFO", ufo, scale, power), lift, 1e-3);
}

// The share of flyTime rises in a straight line from minLift at power 0 to the whole at power 1:
// at half power it is 0.25 + 0.75 x 0.5 = 0.625, and 0.625 x 2 s = 1.25 s. A power that is not a
// number counts as 0.
TEST(StuntVehicleTest, TheUfoLiftsLongerTheStrongerTheLaunch) {
    Scene scene;
    auto* ufo = objtest::make(special("UFO", R"(, "flyForce": 120, "flyTime": 2, "minLift": 0.25)"))->getComponent<UFO>();
    EXPECT_FLOAT_EQ(ufo->liftSeconds(1), 2);
    EXPECT_FLOAT_EQ(ufo->liftSeconds(0), 0.5f);
    EXPECT_FLOAT_EQ(ufo->liftSeconds(0.5f), 1.25f);
    EXPECT_FLOAT_EQ(ufo->liftSeconds(NAN), 0.5f);
    ufo->minLift = 7;  // out of range: the whole flyTime
    EXPECT_FLOAT_EQ(ufo->liftSeconds(0), 2);
}

// Readings at 0.5 s, 1.1 s and 2.1 s fall inside the lift, just after its end and well into the
// coast.
TEST(StuntVehicleTest, TheUfoLiftsForItsFlyTimeThenCoasts) {
    Scene scene;
    auto* ufo = objtest::make(special("UFO", R"(, "flyForce": 120, "flyTime": 1)"))->getComponent<UFO>();
    Scene::frame();
    ufo->startEngine(1, nullptr);
    Scene::run(0.5);
    const float mid = bodyVelocity(ufo).y;
    Scene::run(0.6);
    const float end = bodyVelocity(ufo).y;
    Scene::run(1);
    EXPECT_GT(mid, 0);
    // A steady force adds speed evenly, so the full second gives about twice the half-second
    // speed; 1.8 leaves room for step rounding.
    EXPECT_GT(end, mid * 1.8f);
    EXPECT_NEAR(bodyVelocity(ufo).y, end, 1e-4) << "no lift after flyTime";
}

// Power zero removes the thrust but not the blast, which follows launchDuration alone. The checks
// at 0.4 s and 0.6 s lie on either side of its 0.5 s.
TEST(StuntVehicleTest, ARocketWithoutThrustStillExplodesAfterItsDuration) {
    Scene scene;
    auto* rocket = objtest::make(special("FireworkMissile", R"(, "launchDuration": 0.5, "launchForce": 3,
        "startpush": "Body/Nose", "endpush": "Body/Tail", "explo": "Body/Warhead")",
                                         R"({"name": "Nose", "position": [2, 0]}, {"name": "Tail", "position": [1, 0]},
                                            {"name": "Warhead", "components": [{"type": "Explosive", "blowForce": 5, "blowRadius": 3}]})"))
                       ->getComponent<FireworkMissile>();
    Scene::frame();
    ASSERT_TRUE(rocket->explo);
    rocket->startEngine(0, nullptr);
    Scene::run(0.4);
    EXPECT_TRUE(rocket->explo) << "still burning";
    EXPECT_NEAR(glm::length(bodyVelocity(rocket)), 0, 1e-6);
    Scene::run(0.2);
    EXPECT_FALSE(rocket->explo) << "blown up and gone";
}

// A value outside its range is replaced, not clamped to the nearest bound: breakForce -5 becomes
// infinity, where clamping would give 0, and the other fields in the table become 0.
TEST(StuntVehicleTest, FieldsAVehicleCannotUseAreOneLineNamingTheTemplateAndField) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* type;
        const char* fields;
        // The log need only contain this text, so an entry may stop early, as at "is outside", and
        // then the bounds are not checked.
        const char* line;
        std::function<bool(Vehicle*)> after;
    } cases[] = {
        {"Vehicle", R"(, "breakForce": -5)", "Special: breakForce -5 is outside 0 .. inf; its parts never break",
         [&](Vehicle* v) { return v->breakForce == inf; }},
        {"Vehicle", R"(, "force": 1e30)", "Special: force 1e+30 is outside", [](Vehicle* v) { return v->force == 0; }},
        {"UFO", R"(, "flyForce": 1e30, "flyTime": 2)", "Special: flyForce 1e+30 is outside 0 .. 3e+06; it does not fly",
         [](Vehicle* v) { return static_cast<UFO*>(v)->flyForce == 0; }},
        {"UFO", R"(, "flyForce": 10, "flyTime": -1)", "Special: flyTime -1 is outside 0 .. 90",
         [](Vehicle* v) { return static_cast<UFO*>(v)->flyTime == 0; }},
        {"Canon", R"(, "shootForce": -3)", "Special: shootForce -3 is outside 0 .. 10000; it does not shoot",
         [](Vehicle* v) { return static_cast<Canon*>(v)->shootForce == 0; }},
        {"FireworkMissile", R"(, "launchForce": 1e9)", "Special: launchForce 1e+09 is outside",
         [](Vehicle* v) { return static_cast<FireworkMissile*>(v)->launchForce == 0; }},
        {"BouncyBall", R"(, "bounceForce": 5e6)", "Special: bounceForce 5e+06 is outside",
         [](Vehicle* v) { return static_cast<BouncyBall*>(v)->bounceForce == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.fields);
        Scene scene;
        // The capture must exist before make, since the message may be logged while the vehicle is
        // built or during its first frame.
        LogCapture log;
        auto* v = objtest::make(special(c.type, c.fields))->getComponent<Vehicle>();
        Scene::frame();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(std::string("Vehicle ") + c.line)) << (log.lines().empty() ? "" : log.lines().back().text);
        EXPECT_TRUE(c.after(v));
    }
    // The shipped values pass without a word.
    Scene scene;
    LogCapture log;
    objtest::make(special("UFO", R"(, "flyForce": 30000, "flyTime": 2.6)"));
    Scene::frame();
    EXPECT_EQ(log.errorCount(), 0);
}

}  // namespace
}  // namespace td
