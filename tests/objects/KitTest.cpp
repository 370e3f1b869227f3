// Kits: strapping on and joining the doll, the use counts, the bomb's ground trigger
// and distance-proportional blast, the missile's and pinwheel's thrust in slow motion,
// and templates naming a part the doll lacks or a negative count.
#include <gtest/gtest.h>

#include "ObjectsTestKit.h"
#include "engine/base/Log.h"
#include "engine/physics/Joint.h"
#include "game/objects/Kits.h"
#include "game/shared/DollPart.h"
#include "game/shared/Ground.h"

namespace td {
namespace {

using objtest::Scene;

// Both extra arguments are spliced in as raw JSON: `fields` has to open with a comma because it
// follows itemName, while `children` is a bare list of objects without brackets. The body starts
// kinematic and without gravity, so a kit stays put until a test or StartSimulate releases it.
std::string kit(const std::string& type, const std::string& fields, const std::string& children = "") {
    return R"({"name": "Kit", "layer": 8, "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": true, "useGravity": false},
        {"type": "CircleCollider", "radius": 0.2}, {"type": ")" + type + R"(", "itemName": "Test Kit")" + fields + R"(}],
        "children": [)" + children + "]}";
}

// Attach must come first: it parents the kit to the named part at localAttachPosition.
// StartSimulate then trades that parent for a joint to the part's body and makes the kit dynamic,
// and Detach removes the joint again.
TEST(KitTest, AttachStrapsOnAndStartSimulateJoinsThePart) {
    Scene scene;
    Doll* doll = objtest::freeDoll();
    auto* k = objtest::make(kit("Kit", R"(, "partToAttach": "Chest", "localAttachPosition": [-0.3, 0.1, 0])"))->getComponent<Kit>();
    k->Attach(doll);
    EXPECT_EQ(k->transform()->parent(), doll->getPart("Chest")->transform());
    EXPECT_NEAR(k->transform()->localPosition().x, -0.3f, 1e-5);
    k->StartSimulate(doll);
    EXPECT_EQ(k->transform()->parent(), nullptr);
    ASSERT_TRUE(k->joint);
    EXPECT_EQ(k->joint->connectedBody.get(), doll->getPart("Chest")->rigidbody.get());
    EXPECT_FALSE(k->rigidbody->isKinematic());
    EXPECT_EQ(k->useKit(), 0) << "the plain kit does nothing";
    k->Detach();
    EXPECT_FALSE(k->joint);
}

TEST(KitTest, BadTemplatesAreNamedAndTheKitStaysOutOfTheLaunch) {
    Scene scene;
    LogCapture log;
    Doll* doll = objtest::freeDoll();
    auto* lost = objtest::make(kit("Bomb", R"(, "partToAttach": "Tail")"))->getComponent<Kit>();
    // This kit is neither attached nor simulated, so its log line and the count of 0 come from
    // creating it alone.
    auto* negative = objtest::make(kit("PinWheel", R"(, "useCount": -3)"))->getComponent<PinWheel>();
    lost->Attach(doll);
    EXPECT_TRUE(log.contains("Kit Test Kit: partToAttach \"Tail\" names no doll part"));
    EXPECT_TRUE(log.contains("Kit Test Kit: useCount -3 is negative"));
    // With no part found there is nothing to join, so the body has to stay kinematic even though
    // the launch begins.
    lost->StartSimulate(doll);
    EXPECT_FALSE(lost->joint);
    EXPECT_TRUE(lost->rigidbody->isKinematic()) << "it does not fall loose through the level";
    EXPECT_EQ(negative->useCount, 0);
    EXPECT_EQ(negative->useKit(), 0);
}

// The speed is rounded before it is compared, and only a result above 12 blows. 12.5 rounds to the
// even 12 and stays quiet, 12.6 becomes 13 and blows, 13.5 becomes 14 and blows.
TEST(KitTest, TheBombGoesOffOnlyAboveItsTriggerRoundedHalfToEven) {
    struct Case {
        float speed;
        bool blows;
    };
    for (const Case c : {Case{12.4f, false}, Case{12.5f, false}, Case{12.6f, true}, Case{13.5f, true}, Case{11.0f, false}})
        EXPECT_EQ(Bomb::triggers(12, c.speed), c.blows) << c.speed;
    // NaN rounds to no usable number, so it has to count as no hit.
    EXPECT_FALSE(Bomb::triggers(12, std::numeric_limits<float>::quiet_NaN()));
}

// Drops a bomb on a floor, with or without the ground marker, at a speed.
bool bombSurvivesDrop(bool groundMarked, float speed) {
    Scene scene;
    // The floor's top lies at -1.5, which leaves a bomb of radius 0.2 at the origin 1.3 units to
    // fall. Even at speed 5 that takes about 0.26 s, well inside the 0.5 s run below.
    GameObject* floor = objtest::make(R"({"name": "Floor", "position": [0, -2], "components": [{"type": "BoxCollider", "size": [20, 1]}]})");
    if (groundMarked) floor->addComponent<Ground>();
    auto* bomb = objtest::make(kit("Bomb", R"(, "useCount": 1, "triggerForce": 12, "blowForce": 1, "blowRadius": 2)"))->getComponent<Bomb>();
    // The bomb may be destroyed during the run, so its survival is read through a Ref and not
    // through the raw pointer.
    Ref<Bomb> alive(bomb);
    // The template's body is kinematic and has to be freed before a velocity can carry it into the
    // floor.
    bomb->rigidbody->setKinematic(false);
    Scene::frame();
    bomb->rigidbody->setVelocity({0, -speed, 0});
    Scene::run(0.5);
    return static_cast<bool>(alive);
}

TEST(KitTest, TheBombBlowsOnlyOnHardGroundHits) {
    EXPECT_TRUE(bombSurvivesDrop(true, 5));
    EXPECT_FALSE(bombSurvivesDrop(true, 30));
    EXPECT_TRUE(bombSurvivesDrop(false, 30)) << "a floor without the ground marker never sets it off";
}

TEST(KitTest, TheBombBlastPushesInProportionToDistanceAndTheUseCountsDown) {
    Scene scene;
    auto box = [](float x) {
        return objtest::make(R"({"name": "Box", "position": [)" + std::to_string(x) + R"(, 0], "components": [
            {"type": "Rigidbody", "mass": 1, "useGravity": false}, {"type": "BoxCollider", "size": [0.2, 0.2]}]})")
            ->getComponent<Rigidbody>();
    };
    // Both boxes stand inside the blast radius of 5, so the distance is the only difference
    // between them.
    Rigidbody* near = box(2);
    Rigidbody* far = box(4);
    auto* bomb = objtest::make(kit("Bomb", R"(, "useCount": 1, "blowForce": 0.5, "blowRadius": 5, "shakeDuration": 0.3)"))
                     ->getComponent<Bomb>();
    Ref<Bomb> alive(bomb);
    Scene::frame();
    EXPECT_EQ(bomb->useKit(), 0);
    Scene::frame();
    // The push grows with distance: 0.5 * 2 * 1.5 gives 1.5 for the near box, and the far one at 4
    // gets 3. With mass 1 and no gravity, the impulse equals the speed gained.
    EXPECT_NEAR(near->velocity().x, 0.5f * 2 * 1.5f, 1e-4);
    EXPECT_NEAR(far->velocity().x, 2 * near->velocity().x, 1e-4);
    EXPECT_FALSE(alive) << "gone after the blast";
}

// Vertical speed gained over the first ten physics steps of a use.
float liftAfterTenSteps(const std::string& type, const std::string& fields, float timeScale) {
    Scene scene;
    // Both child objects are supplied so that one helper serves the missile's trail and the
    // pinwheel's fan.
    auto* k = objtest::make(kit(type, fields, R"({"name": "Fan", "active": false}, {"name": "Trail", "active": false})"))->getComponent<Kit>();
    k->rigidbody->setKinematic(false);
    Scene::frame();
    Time::setTimeScale(timeScale);
    k->useKit();
    // Physics steps are counted instead of frames, because a slowed clock needs more frames for
    // the same number of steps. Short frames make the loop stop close to the tenth step.
    const int64_t steps = World::get().physicsStepCount();
    while (World::get().physicsStepCount() < steps + 10) Scene::frame(1.0 / 240);
    // The time scale is global, so it goes back to 1 before the next call or test.
    Time::setTimeScale(1);
    return k->rigidbody->velocity().y;
}

TEST(KitTest, MissileAndPinwheelThrustIsScaledDownInSlowMotion) {
    const float dt = Time::fixedDeltaTime();
    const std::string missile = R"(, "useCount": 1, "launchDuration": 5, "launchForce": 6, "trailRenderer": "Trail")";
    const std::string pinwheel = R"(, "useCount": 1, "launchDuration": 5, "launchForce": 6, "fan": "Fan")";
    for (float scale : {1.0f, 0.5f}) {
        // Thrust 6 on mass 1 adds 6 * dt per step, and the scale multiplies the thrust itself. For
        // a step of 0.02 s, ten steps would give 1.2 at full speed and 0.6 at half. The launch
        // duration of 5 outlasts them.
        EXPECT_NEAR(liftAfterTenSteps("Missile", missile, scale), 6 * scale * 10 * dt, 1e-3) << scale;
        EXPECT_NEAR(liftAfterTenSteps("PinWheel", pinwheel, scale), 6 * scale * 10 * dt, 1e-3) << scale;
    }
}

TEST(KitTest, TheMissileBurnsThenLetsGoAndBlowsUp) {
    Scene scene;
    Doll* doll = objtest::freeDoll();
    auto* m = objtest::make(kit("Missile", R"(, "useCount": 1, "partToAttach": "Chest", "launchDuration": 0.5,
        "launchForce": 6, "blowForce": 1, "blowRadius": 3, "trailRenderer": "Trail")", R"({"name": "Trail", "active": false})"))
                  ->getComponent<Missile>();
    Ref<Missile> alive(m);
    m->Attach(doll);
    m->StartSimulate(doll);
    Scene::frame();
    EXPECT_EQ(m->useKit(), 0);
    EXPECT_TRUE(m->trailRenderer->activeSelf());
    EXPECT_EQ(m->useKit(), 0) << "used up: a second press does nothing";
    // The burn lasts 0.5 s: at 0.4 s the missile must still exist, and at 0.6 s it must be gone.
    Scene::run(0.4);
    EXPECT_TRUE(alive);
    Scene::run(0.2);
    EXPECT_FALSE(alive);
}

TEST(KitTest, ThePinwheelCountsItsUsesAndRestartsItsSpin) {
    Scene scene;
    auto* p = objtest::make(kit("PinWheel", R"(, "useCount": 2, "launchDuration": 1, "launchForce": 1, "fan": "Fan")",
                                R"({"name": "Fan", "active": false})"))
                  ->getComponent<PinWheel>();
    Scene::frame();
    EXPECT_EQ(p->useKit(), 1);
    EXPECT_TRUE(p->fan->activeSelf());
    Scene::run(0.7);
    // The second use at 0.7 s moves the end of the spin from 1.0 s to 1.7 s.
    EXPECT_EQ(p->useKit(), 0) << "a second use restarts the spin";
    Scene::run(0.7);
    EXPECT_TRUE(p->fan->activeSelf()) << "1.4 s after the first use, 0.7 s into the second";
    EXPECT_EQ(p->useKit(), 0);
    // This reaches 1.8 s, past the end at 1.7 s. Had the third press restarted the spin, the fan
    // would still be on until 2.4 s.
    Scene::run(0.4);
    EXPECT_FALSE(p->fan->activeSelf()) << "the third use did nothing";
}

}  // namespace
}  // namespace td
