// Vehicles: which template bodies become parts and wheels, how a part's joint is set
// up, what a break scores and stops, the engine's revs and the sound switch.
#include <gtest/gtest.h>

#include "ObjectsTestKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/physics/Joint.h"
#include "game/shared/Vehicle.h"

namespace td {
namespace {

using objtest::Scene;

// A car of four bodies: the chassis (core, engine sound), a wheel on a hinge, a door
// fixed to a cabin (non-core), a lower-case "wheel" and a custom item.
const char* kCar = R"({"name": "Car", "components": [{"type": "Vehicle", "itemName": "Test Car",
      "breakForce": 500, "breakTorque": 600, "targetVelocity": 720, "force": 300, "prefix": "OldCar",
      "vehicleEngine": "engine_loop", "vehicleAudioPrefab": {"prefab": "Vehicles/VehicleAudio"}}],
  "children": [
    {"name": "Body", "components": [{"type": "Rigidbody", "mass": 5, "isKinematic": true},
        {"type": "BoxCollider", "size": [3, 0.6]}, {"type": "AudioSource", "loop": true, "playOnAwake": false}],
     "children": [
        {"name": "FrontWheelL", "position": [1.2, -0.5], "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": true},
            {"type": "CircleCollider", "radius": 0.4}, {"type": "HingeJoint", "connectedBody": "Body"}]},
        {"name": "Cabin", "position": [0, 0.6], "components": [{"type": "Rigidbody", "mass": 2, "isKinematic": true},
            {"type": "BoxCollider", "size": [1.5, 0.5]}, {"type": "FixedJoint", "connectedBody": "Body"}],
         "children": [
            {"name": "Door", "position": [0.3, 0], "components": [{"type": "Rigidbody", "mass": 4, "isKinematic": true},
                {"type": "BoxCollider", "size": [0.6, 0.5]}, {"type": "FixedJoint", "connectedBody": "Body/Cabin"}]}]},
        {"name": "spare wheel", "position": [-1.5, 0], "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": true},
            {"type": "CircleCollider", "radius": 0.3}, {"type": "FixedJoint", "connectedBody": "Body"}]},
        {"name": "Flag", "tag": "CustomItem", "position": [-1, 1], "components": [{"type": "Rigidbody", "isKinematic": true},
            {"type": "BoxCollider", "size": [0.1, 1]}]}]}]})";

// Finds parts by object name for the tests. The result is null when no live part has the name,
// which is how the Flag row shows that it was left out.
struct Car {
    Vehicle* v = nullptr;
    VehiclePart* part(const std::string& name) const {
        for (auto& p : v->parts)
            if (p && p->gameObject()->name == name) return p.get();
        return nullptr;
    }
};

// The unused Scene parameter makes the caller have a scene alive first, since the car is created
// in the world that Scene sets up.
Car makeCar(Scene&) {
    Car c;
    GameObject* g = objtest::make(kCar, "Car");
    c.v = g ? g->getComponent<Vehicle>() : nullptr;
    Scene::frame();  // start: parts wired
    return c;
}

// Each row of the table is a body of kCar with the part kind expected for it. Wheels have their
// own class, VehicleWheel, so the cast tells them from plain parts.
TEST(VehicleTest, TemplateBodiesBecomePartsByTheCustomItemAndWheelRules) {
    Scene scene;
    Car car = makeCar(scene);
    ASSERT_NE(car.v, nullptr);
    struct Row {
        const char* name;
        bool isPart, isWheel, core;
    };
    // The spare wheel is a part but no VehicleWheel, its name being in lower case. Door is joined
    // to Cabin and not to Body, and is the one part expected to be non-core. Flag's last two
    // values are not read, because the loop moves on when there is no part.
    const Row rows[] = {
        {"Body", true, false, true},         {"FrontWheelL", true, true, true}, {"Cabin", true, false, true},
        {"Door", true, false, false},        {"spare wheel", true, false, true}, {"Flag", false, false, false},
    };
    for (const Row& r : rows) {
        VehiclePart* p = car.part(r.name);
        EXPECT_EQ(p != nullptr, r.isPart) << r.name;
        if (!p) continue;
        EXPECT_EQ(dynamic_cast<VehicleWheel*>(p) != nullptr, r.isWheel) << r.name;
        EXPECT_EQ(p->corePart, r.core) << r.name;
        EXPECT_TRUE(p->hitAudio && p->crashAudio) << r.name << " has its audio copy";
        EXPECT_FLOAT_EQ(p->rigidbody->maxAngularVelocity(), 20) << r.name;
        // Body has no joint of its own, so the break limits are checked only on parts that hang
        // from another.
        if (p->partJoint) {
            EXPECT_FLOAT_EQ(p->partJoint->breakForce, 500) << r.name;
            EXPECT_FLOAT_EQ(p->partJoint->breakTorque, 600) << r.name;
        }
    }
    // Depth-first from the root; the custom item has no part and no audio copy.
    ASSERT_EQ(car.v->parts.size(), 5u);
    EXPECT_EQ(car.v->PartToPush()->gameObject()->name, "Body");
    // Goes by child order in kCar: Body is the car's first child and Flag is Body's fourth.
    // Reordering the template breaks this lookup, which the name check below would show.
    GameObject* flag = car.v->gameObject()->transform()->getChild(0)->getChild(3)->gameObject();
    EXPECT_EQ(flag->name, "Flag");
    EXPECT_EQ(flag->getComponent<VehiclePart>(), nullptr);
    EXPECT_EQ(flag->transform()->childCount(), 0);
    EXPECT_TRUE(car.v->wheels.empty()) << "wheels are collected at the launch";
}

// The rows fit a sum of two terms: 25 points per unit of mass, plus one point per 50,000 of force
// above 1.1e9. For 1.2e9 and mass 4 that is 2000 + 100 = 2100. Force at or below 1.1e9 adds
// nothing and never subtracts, and a mass of 0.01 comes to a quarter point, which is dropped.
TEST(VehicleTest, BreakScoresFollowTheForceAndMass) {
    struct Case {
        float force, mass;
        int64_t points;
    };
    const Case cases[] = {
        {1.0e9f, 4, 100}, {1.2e9f, 4, 2100}, {0, 4, 100}, {1.1e9f, 2, 50}, {1.0e9f, 0, 0}, {1.0e9f, 0.01f, 0},
        {1.15e9f, 0, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(VehiclePart::breakScore(c.force, c.mass), c.points) << c.force << " " << c.mass;
    // Converting infinity to an integer is undefined in C++, so an infinite break force has to
    // score 0, even the mass share.
    EXPECT_EQ(VehiclePart::breakScore(std::numeric_limits<float>::infinity(), 4), 0);
}

// Breaks are reported by calling onJointBreak directly, so force and order are exact and no
// collision is needed. Door goes first, while the engine must keep running; then Cabin, a core
// part, has to stop the engine, the wheel motor and the engine sound.
TEST(VehicleTest, ANonCoreBreakLeavesTheEngineAndACoreBreakStopsIt) {
    Scene scene;
    Car car = makeCar(scene);
    car.v->startEngine(1, nullptr);
    // The list is filled by startEngine and holds just FrontWheelL, so index 0 is safe to use only
    // after a launch.
    ASSERT_EQ(car.v->wheels.size(), 1u);
    HingeJoint* hinge = car.v->wheels[0]->wheelHingeJoint.get();
    ASSERT_NE(hinge, nullptr);
    EXPECT_TRUE(hinge->useMotor);
    EXPECT_FLOAT_EQ(hinge->motor.targetVelocity, 720);
    EXPECT_FLOAT_EQ(hinge->motor.force, 300);
    EXPECT_TRUE(hinge->motor.freeSpin);

    car.part("Door")->onJointBreak(1.2e9f);  // mass 4: 2100 points
    EXPECT_TRUE(car.v->running);
    EXPECT_TRUE(hinge->useMotor);
    EXPECT_EQ(car.v->totalBreaks, 1);
    EXPECT_EQ(scene.launch.score.vehicleScore, 2100);
    EXPECT_EQ(scene.particles->instantiatedPaticles.size(), 1u) << "gears at the break";

    car.part("Cabin")->onJointBreak(1.0e9f);  // core, mass 2: 50 points
    EXPECT_FALSE(car.v->running);
    EXPECT_FALSE(hinge->useMotor);
    ASSERT_TRUE(car.v->engineAudio);
    EXPECT_FALSE(car.v->engineAudio->isPlaying());
    EXPECT_EQ(car.v->totalBreaks, 2);
    // Scores add up over breaks: 2100 for the door and 50 for the cabin. The second break counts
    // although it also stops the engine.
    EXPECT_EQ(scene.launch.score.vehicleScore, 2150);
}

// Power scales the motor, so at 0 both its speed and force are 0, yet the engine counts as running
// and its pitch climbs. The pitch is 1 plus the seconds run, held at 5: 1.5 after half a second, 3
// after two, and 5 from four seconds on.
TEST(VehicleTest, PowerZeroStillRunsAndTheEngineRevsUpToFive) {
    Scene scene;
    Car car = makeCar(scene);
    ASSERT_TRUE(car.v->engineAudio);
    EXPECT_TRUE(car.v->engineAudio->isPlaying()) << "the engine idles before the launch";
    car.v->startEngine(0, nullptr);
    HingeJoint* hinge = car.v->wheels[0]->wheelHingeJoint.get();
    EXPECT_FLOAT_EQ(hinge->motor.targetVelocity, 0);
    EXPECT_FLOAT_EQ(hinge->motor.force, 0);
    EXPECT_TRUE(car.v->running);
    const float pitches[] = {1.5f, 3.0f, 5.0f, 5.0f};  // after 0.5, 2, 4 and 6 s
    const double at[] = {0.5, 2.0, 4.0, 6.0};
    double t = 0;
    for (int i = 0; i < 4; ++i) {
        // The times in the table count from the launch, so only the difference is run: 0.5, 1.5, 2
        // and 2 seconds.
        Scene::run(at[i] - t);
        t = at[i];
        // A frame of 1/60 s moves the pitch by about 0.017, so the tolerance allows for being one
        // frame off.
        EXPECT_NEAR(car.v->engineAudio->pitch, pitches[i], 0.03f) << at[i];
    }
    car.v->stopEngine();
    const float timeRun = car.v->timeRun;
    Scene::run(0.5);
    EXPECT_FLOAT_EQ(car.v->timeRun, timeRun) << "stopped, the revs hold";
}

// The same launch and break run with sound on and off. Breaks, points and gears must come out
// equal, so the switch cannot affect play.
TEST(VehicleTest, TheSoundSwitchChangesNothingButSound) {
    for (bool sound : {true, false}) {
        Scene scene;
        // Has to come before the car is made, because the engine sound already idles before the
        // launch. It also has to follow Scene, whose constructor clears the preferences.
        Scene::setSound(sound);
        Car car = makeCar(scene);
        // A missing engine audio source counts as silent here.
        EXPECT_EQ(car.v->engineAudio && car.v->engineAudio->isPlaying(), sound);
        car.v->startEngine(1, nullptr);
        VehiclePart* door = car.part("Door");
        door->onJointBreak(1.2e9f);
        EXPECT_EQ(door->crashAudio->isPlaying(), sound);
        EXPECT_EQ(car.v->totalBreaks, 1);
        EXPECT_EQ(scene.launch.score.vehicleScore, 2100);
        EXPECT_EQ(scene.particles->instantiatedPaticles.size(), 1u);
    }
}

// After one second the engine's pitch is about 2. Scaled by 0.75 it would fall to 1.5, so the
// check for more than 1.9 tells the two apart, while the part sounds must take the 0.75 itself.
TEST(VehicleTest, SlowMotionLowersThePartSoundsButNotTheEngine) {
    Scene scene;
    Car car = makeCar(scene);
    car.v->startEngine(1, nullptr);
    Scene::run(1);
    scene.time->OnGameTimeChange(0.75f);
    for (auto& p : car.v->parts) {
        EXPECT_FLOAT_EQ(p->hitAudio->pitch, 0.75f);
        EXPECT_FLOAT_EQ(p->crashAudio->pitch, 0.75f);
    }
    EXPECT_GT(car.v->engineAudio->pitch, 1.9f);
}

// The floor's top is at -1 and the front wheel's lowest point at -0.9, so the car has only 0.1 to
// fall. Even at speed 3 it lands within a few frames, well inside the 30 that are watched.
TEST(VehicleTest, AHardKnockClanksAndASoftOneDoesNot) {
    struct Case {
        float speed;
        bool clank;
    };
    for (const Case c : {Case{3, false}, Case{30, true}}) {
        Scene scene;
        objtest::make(R"({"name": "Floor", "position": [0, -1.5], "components": [{"type": "BoxCollider", "size": [40, 1]}]})");
        Car car = makeCar(scene);
        // Power 0 launches the car without wheel drive, so the knock comes from the velocities set
        // below.
        car.v->startEngine(0, nullptr);
        // One threshold for all parts, so the outcome turns on the speed and not on defaults.
        for (auto& p : car.v->parts) p->minDamageToSound = 14;
        Scene::frame();
        car.v->PartToPush()->rigidbody->setVelocity({0, -c.speed, 0});
        VehiclePart* wheel = car.part("FrontWheelL");
        // The wheel gets the body's velocity too, so the hinge between them is not jerked at the
        // start.
        wheel->rigidbody->setVelocity({0, -c.speed, 0});
        bool clanked = false;
        // Playing is polled after each frame and the first clank is remembered, since a short
        // sound could be over by the end. The soft case has to stay silent through all 30 frames.
        for (int i = 0; i < 30 && !clanked; ++i) {
            Scene::frame();
            for (auto& p : car.v->parts) clanked = clanked || p->hitAudio->isPlaying();
        }
        EXPECT_EQ(clanked, c.clank) << c.speed;
    }
}

// One template has no rigid body at all and the other has a wheel without a hinge. Both must be
// named in the log by their itemName, then go through launch, stop and relaunch without breaking
// the run.
TEST(VehicleTest, BadTemplatesAreNamedAndTheLaunchGoesOn) {
    Scene scene;
    // Created before the templates, so messages logged while they are made are caught as well as
    // those from the first frame.
    LogCapture log;
    GameObject* none = objtest::make(R"({"name": "Empty", "components": [{"type": "Vehicle", "itemName": "Ghost Cart"}],
        "children": [{"name": "Look"}]})");
    GameObject* noHinge = objtest::make(R"({"name": "Cart", "components": [{"type": "Vehicle", "itemName": "Hingeless"}],
        "children": [{"name": "Body", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}],
                      "children": [{"name": "RearWheel", "components": [{"type": "Rigidbody", "isKinematic": true},
                                                                         {"type": "CircleCollider"}]}]}]})");
    Scene::frame();
    EXPECT_TRUE(log.contains("Vehicle Ghost Cart has no rigid body"));
    EXPECT_TRUE(log.contains("Vehicle Hingeless: wheel RearWheel has no hinge joint"));
    for (GameObject* g : {none, noHinge}) {
        Vehicle* v = g->getComponent<Vehicle>();
        v->startEngine(1, nullptr);
        v->stopEngine();
        // A NaN power would spread through any force it multiplies, so the positions are checked
        // for being finite after half a second. The empty vehicle has no bodies to check; for it,
        // the test is that these calls return.
        v->startEngine(std::numeric_limits<float>::quiet_NaN(), nullptr);
        Scene::run(0.5);
        for (Rigidbody* rb : g->getComponentsInChildren<Rigidbody>()) EXPECT_TRUE(isFinite(rb->position()));
    }
}

}  // namespace
}  // namespace td
