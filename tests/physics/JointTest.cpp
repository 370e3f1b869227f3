#include <cmath>

#include "PhysicsFixture.h"

namespace td {


namespace {

enum class Kind { Fixed, Hinge };
enum class Measure { Force, Torque };

struct BreakCase {
    Kind kind;
    Measure measure;
    float factor;  // threshold relative to the load the joint carries
    bool breaks;
};

class JointBreakTest : public PhysicsTest, public ::testing::WithParamInterface<BreakCase> {};

// A 2 kg block held to the world under gravity: the joint carries m g = 40 N, and with the
// anchor 1 unit beside the centre also a torque of 40 N m.
TEST_P(JointBreakTest, BreaksJustAboveItsLimitAndNotAtIt) {
    const BreakCase& p = GetParam();
    const float load = 2.0f * -Physics::gravity.y;
    GameObject* g = box("Block", {0, 5}, {1, 1}, Motion::Dynamic, 2);
    auto* rec = g->addComponent<Recorder>();
    Joint* joint = nullptr;
    if (p.kind == Kind::Fixed) {
        joint = g->addComponent<FixedJoint>();
    } else {
        auto* h = g->addComponent<HingeJoint>();
        // A hinge carries torque only through its motor, which holds the block level here.
        h->useMotor = p.measure == Measure::Torque;
        h->motor.targetVelocity = 0;
        h->motor.force = 1.0e4f;
        joint = h;
    }
    if (p.measure == Measure::Torque) joint->anchor = {-1, 0, 0};
    // The solver takes a few steps to settle under a load that appears at once; the limit
    // is set on the settled load.
    steps(30);
    if (p.measure == Measure::Torque) joint->breakTorque = load * 1.0f * p.factor;
    else joint->breakForce = load * p.factor;
    Ref<Joint> handle(joint);
    steps(60);
    EXPECT_EQ(!handle, p.breaks);
    EXPECT_EQ(rec->count("break"), p.breaks ? 1 : 0);
    if (p.breaks) {
        EXPECT_NEAR(rec->first("break")->force, load, 0.05f * load);
    }
    // Broken, the block falls; held, it stays where it was.
    EXPECT_EQ(pos(g).y < 4, p.breaks);
}

INSTANTIATE_TEST_SUITE_P(Cases, JointBreakTest,
                         ::testing::Values(BreakCase{Kind::Fixed, Measure::Force, 0.98f, true},
                                           BreakCase{Kind::Fixed, Measure::Force, 1.02f, false},
                                           BreakCase{Kind::Fixed, Measure::Torque, 0.98f, true},
                                           BreakCase{Kind::Fixed, Measure::Torque, 1.02f, false},
                                           BreakCase{Kind::Hinge, Measure::Force, 0.98f, true},
                                           BreakCase{Kind::Hinge, Measure::Force, 1.02f, false},
                                           BreakCase{Kind::Hinge, Measure::Torque, 0.98f, true},
                                           BreakCase{Kind::Hinge, Measure::Torque, 1.02f, false}));

class HingeTest : public PhysicsTest {
protected:
    // A 2-unit arm hinged to the world at its left end, level at rest.
    HingeJoint* arm(float mass = 1) {
        GameObject* g = box("Arm", {1, 5}, {2, 0.2f}, Motion::Dynamic, mass);
        auto* h = g->addComponent<HingeJoint>();
        h->anchor = {-1, 0, 0};
        return h;
    }
};

TEST_F(HingeTest, SpringHoldsItsTargetAngleUnderGravity) {
    for (float target : {0.0f, 30.0f, -40.0f}) {
        World::get().newScene("Spring");
        HingeJoint* h = arm();
        h->useSpring = true;
        h->spring = {2000, 5, target};
        steps(120);
        EXPECT_NEAR(h->angle(), target, 2.0f) << "target " << target;
        EXPECT_NEAR(h->velocity(), 0, 5.0f) << "target " << target;
    }
    // Without the spring the same arm swings down.
    World::get().newScene("Limp");
    HingeJoint* limp = arm();
    steps(20);
    EXPECT_LT(limp->angle(), -30.0f);
}

TEST_F(HingeTest, LimitsBoundTheAngle) {
    HingeJoint* h = arm();
    h->useLimits = true;
    h->limits = {-10, 10};
    steps(90);
    EXPECT_NEAR(h->angle(), -10, 1.0f);
    // Turning the axis over turns the angles: the same limits now hold it at +10.
    World::get().newScene("Flipped");
    HingeJoint* f = arm();
    f->axis = {0, 0, -1};
    f->useLimits = true;
    f->limits = {-10, 10};
    steps(90);
    EXPECT_NEAR(f->angle(), 10, 1.0f);
}

TEST_F(HingeTest, MotorReachesItsSpeedAndFreeSpinCoasts) {
    for (bool freeSpin : {true, false}) {
        World::get().newScene("Motor");
        GameObject* g = ball("Wheel", {0, 5}, 0.5f, Motion::Dynamic);
        g->getComponent<Rigidbody>()->setAngularDrag(0);
        auto* h = g->addComponent<HingeJoint>();
        h->useMotor = true;
        h->motor = {180, 50, freeSpin};
        steps(60);
        EXPECT_NEAR(h->velocity(), 180, 2.0f);
        EXPECT_NEAR(g->getComponent<Rigidbody>()->angularVelocity(), 180 * kDeg2Rad, 0.05f);
        h->motor.targetVelocity = 0;
        steps(30);
        // Free spin only ever pushes toward the target: with it the wheel coasts on.
        EXPECT_NEAR(h->velocity(), freeSpin ? 180.0f : 0.0f, 2.0f) << "freeSpin " << freeSpin;
    }
}

TEST_F(HingeTest, MaximumAngularVelocityCapsTheMotor) {
    GameObject* g = ball("Wheel", {0, 5}, 0.5f, Motion::Dynamic);
    auto* rb = g->getComponent<Rigidbody>();
    rb->setAngularDrag(0);
    auto* h = g->addComponent<HingeJoint>();
    h->useMotor = true;
    h->motor = {2000, 500, false};
    steps(30);
    EXPECT_NEAR(rb->angularVelocity(), rb->maxAngularVelocity(), 0.01f);
    rb->setMaxAngularVelocity(20);
    steps(30);
    EXPECT_NEAR(rb->angularVelocity(), 20, 0.01f);
}

TEST_F(PhysicsTest, FixedJointHoldsTwoBodiesAndLetsGoWhenTheConnectedBodyGoes) {
    GameObject* a = box("A", {0, 5}, {1, 1}, Motion::Kinematic);
    GameObject* b = box("B", {2, 5}, {1, 1}, Motion::Dynamic);
    auto* j = b->addComponent<FixedJoint>();
    j->connectedBody = a->getComponent<Rigidbody>();
    steps(30);
    EXPECT_NEAR(pos(b).y, 5, 0.05f);
    // Fields set right after adding the joint took effect: the anchor is where B was.
    EXPECT_NEAR(j->connectedAnchor.x, 2, 1e-4f);
    destroy(a);
    steps(30);
    // Held to the world at the same place once its partner is gone.
    EXPECT_NEAR(pos(b).y, 5, 0.05f);
    EXPECT_TRUE(j->isBuilt());
}

}  // namespace
}  // namespace td
