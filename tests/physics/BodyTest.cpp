/*
 * Drives rigid bodies through pushes, transform writes, parenting, disabling, bad numbers and odd
 * collider shapes, then checks that objects, bodies and queries agree on the result. Tests build
 * their scenes with the helpers of PhysicsTest, change something and mostly run steps() before
 * looking, since simulated motion reaches the transforms during a frame. Tests that loop over
 * cases open a new scene per pass so that bodies of one pass never meet those of the next. The
 * last test reaches the same components through prefab text instead of code.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"

namespace td {
namespace {

class BodyTest : public PhysicsTest {};

// Force adds F * dt / m and Acceleration F * dt, while Impulse adds F / m and VelocityChange F.
// With a push of 60 the mass-4 body therefore gets 60 / 4 = 15 where mass counts and 60 where it
// does not, times the fixed step for the first two.
TEST_F(BodyTest, FourPushKindsScaleWithMassAsNamed) {
    // Velocity after one step of each push on bodies of mass 1 and 4, gravity off.
    struct Case {
        ForceMode mode;
        float light, heavy;  // expected x velocity
    } cases[] = {
        {ForceMode::Force, 60 * Time::fixedDeltaTime(), 15 * Time::fixedDeltaTime()},
        {ForceMode::Acceleration, 60 * Time::fixedDeltaTime(), 60 * Time::fixedDeltaTime()},
        {ForceMode::Impulse, 60, 15},
        {ForceMode::VelocityChange, 60, 60},
    };
    for (const Case& c : cases) {
        World::get().newScene("Push");
        Rigidbody* light = box("Light", {0, 0}, {1, 1}, Motion::Dynamic, 1)->getComponent<Rigidbody>();
        // Ten units above the light body, so the two never touch and each velocity comes from its
        // push alone.
        Rigidbody* heavy = box("Heavy", {0, 10}, {1, 1}, Motion::Dynamic, 4)->getComponent<Rigidbody>();
        for (Rigidbody* rb : {light, heavy}) {
            rb->setUseGravity(false);
            // Drag would eat part of the velocity within the step and blur the expected numbers.
            rb->setDrag(0);
            rb->addForce({60, 0, 0}, c.mode);
        }
        steps(1);
        EXPECT_NEAR(light->velocity().x, c.light, 1e-3f) << static_cast<int>(c.mode);
        EXPECT_NEAR(heavy->velocity().x, c.heavy, 1e-3f) << static_cast<int>(c.mode);
    }
}

TEST_F(BodyTest, PushAtAPointAlsoTurns) {
    Rigidbody* rb = box("Box", {0, 0}, {1, 1}, Motion::Dynamic)->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    // The impulse acts half a unit right of the centre, so its turning part is 0.5 * 1 = 0.5,
    // positive and thus counter-clockwise. The linear part is 1 / 1 = 1 at the default mass. No
    // step follows: an impulse must show in the velocities at once.
    rb->addForceAtPosition({0, 1, 0}, {0.5f, 0, 0}, ForceMode::Impulse);
    EXPECT_GT(rb->angularVelocity(), 0);  // counter-clockwise
    EXPECT_NEAR(rb->velocity().y, 1, 1e-4f);
    // A point at offset (0.5, 0) moves with the centre plus the spin times the offset, so its y
    // velocity is 1 + 0.5 * w, with w in radians per second.
    EXPECT_NEAR(rb->getPointVelocity({0.5f, 0, 0}).y, 1 + 0.5f * rb->angularVelocity(), 1e-3f);
}

TEST_F(BodyTest, TransformsMovedByCodeMoveBodiesAndStaticColliders) {
    ground();
    GameObject* b = box("Box", {0, 0.5f}, {1, 1}, Motion::Dynamic);
    // Lets the simulation write the pose for a while first, so the write below has to win over a
    // pose the body already holds.
    steps(10);
    b->transform()->setPosition({4, 6, 2});
    b->transform()->setEulerZ(45);
    steps(1);
    EXPECT_NEAR(pos(b).x, 4, 1e-3f);
    EXPECT_LT(pos(b).y, 6);  // falls from where it was put
    // The simulation is flat and knows no z, so writing the body's pose back must leave the
    // transform's depth alone.
    EXPECT_NEAR(pos(b).z, 2, 1e-6f);  // depth is kept
    EXPECT_NEAR(b->transform()->eulerZ(), 45, 0.5f);

    GameObject* wall = box("Wall", {0, 0}, {1, 1}, Motion::Static);
    wall->transform()->setPosition({20, 3, 0});
    RaycastHit hit;
    // No step runs between the move and the ray, so the query itself has to see the new place of
    // the static collider.
    ASSERT_TRUE(Physics::rayCast(Vec2(10, 3), Vec2(1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    // A scaled parent scales the shape.
    wall->transform()->setLocalScale({4, 1, 1});
    ASSERT_TRUE(Physics::rayCast(Vec2(10, 3), Vec2(1, 0), hit));
    // Scaled by 4, the 1-unit box is 4 wide around x = 20, so its left face is at 20 - 2 = 18.
    EXPECT_NEAR(hit.point.x, 18, 1e-3f);
}

TEST_F(BodyTest, NestedBodiesEachKeepTheirOwnPose) {
    for (bool childFirst : {false, true}) {
        World::get().newScene("Nested");
        ground();
        // A floating child body under a falling parent: writing the parent's pose must not
        // drag the child along, whichever body was made first.
        GameObject* parent = nullptr;
        GameObject* child = nullptr;
        // Exactly one of the two parent lines runs per pass, so the pair is made in both orders.
        if (!childFirst) parent = box("Parent", {0, 5}, {1, 1}, Motion::Dynamic);
        child = box("Child", {3, 5}, {1, 1}, Motion::Dynamic);
        if (childFirst) parent = box("Parent", {0, 5}, {1, 1}, Motion::Dynamic);
        // Without gravity nothing but the parent can move the child. A child dragged along would
        // drop by the parent's 5 - 0.5 = 4.5 units, far outside the tolerance.
        child->getComponent<Rigidbody>()->setUseGravity(false);
        child->transform()->setParent(parent->transform(), true);
        steps(60);
        EXPECT_NEAR(pos(parent).y, 0.5f, 0.05f) << childFirst;
        EXPECT_NEAR(pos(child).y, 5, 1e-3f) << childFirst;
        // Transform and body are checked separately, because one can be right while the other has
        // drifted.
        EXPECT_NEAR(child->getComponent<Rigidbody>()->position().y, 5, 1e-3f) << childFirst;
    }
    // A kinematic child (a kit strapped to a part) follows its parent instead.
    World::get().newScene("Strapped");
    ground();
    GameObject* part = box("Part", {0, 5}, {1, 1}, Motion::Dynamic);
    // The kit's bottom is at 6 - 0.25 = 5.75 and the part's top at 5.5, so they start apart and
    // contact cannot explain the following.
    GameObject* kit = box("Kit", {0, 6}, {0.5f, 0.5f}, Motion::Kinematic);
    kit->transform()->setParent(part->transform(), true);
    steps(60);
    EXPECT_NEAR(pos(part).y, 0.5f, 0.05f);
    // Reads the body, not the transform: the transform follows by parenting anyway, but the body
    // has to be brought along. The gap stays 6 - 5 = 1.
    EXPECT_NEAR(kit->getComponent<Rigidbody>()->position().y, pos(part).y + 1, 1e-3f);
}

TEST_F(BodyTest, DisablingAndDeactivatingTakeBodiesOut) {
    GameObject* b = box("Box", {0, 5}, {1, 1}, Motion::Dynamic);
    auto* rb = b->getComponent<Rigidbody>();
    b->setActive(false);
    steps(30);
    // Compared exactly, since a body out of the simulation must not have its pose written at all.
    EXPECT_EQ(pos(b).y, 5);
    EXPECT_FALSE(rb->isSimulated());
    b->setActive(true);
    steps(30);
    EXPECT_LT(pos(b).y, 5);
    // Without its body the collider stays as a static shape.
    rb->setEnabled(false);
    EXPECT_EQ(b->getComponent<Collider>()->attachedRigidbody(), nullptr);
    std::vector<Collider*> under = Physics::pointQuery(Vec2(pos(b)));
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0]->gameObject(), b);
    Vec3 at = pos(b);
    steps(10);
    EXPECT_EQ(pos(b), at);
}

TEST_F(BodyTest, BodiesLeavingTheWorldOrGoingNonFiniteAreTakenOut) {
    GameObject* far = box("Far", {0, 0}, {1, 1}, Motion::Dynamic);
    GameObject* fine = box("Fine", {0, 10}, {1, 1}, Motion::Dynamic);
    auto* rb = far->getComponent<Rigidbody>();
    LogCapture log;
    // Three different entry points get a non-finite value. The body must come through the step
    // with a finite pose and still be simulated; bad input alone is no reason to take it out.
    rb->addForce({NAN, 0, 0});
    rb->setVelocity({INFINITY, 0, 0});
    rb->addTorque(NAN);
    steps(1);
    EXPECT_TRUE(isFinite(pos(far)));
    EXPECT_TRUE(rb->isSimulated());
    // A finite position, but far enough out that the body is removed and named in the log.
    far->transform()->setPosition({2.0e5f, 0, 0});
    steps(2);
    EXPECT_FALSE(rb->isSimulated());
    EXPECT_TRUE(log.contains("left the world"));
    EXPECT_TRUE(log.contains("Far"));
    steps(10);
    EXPECT_TRUE(fine->getComponent<Rigidbody>()->isSimulated());
    // The collider must be gone from queries too, not just the body from the stepping.
    EXPECT_TRUE(Physics::overlapCircle(Vec2(2.0e5f, 0), 2).empty());
}

TEST_F(BodyTest, OddShapesNeverReachBox2DBroken) {
    LogCapture log;
    auto flat = box("Flat", {0, 0}, {0, 0}, Motion::Dynamic);
    auto line = body("Line", {3, 0}, Motion::Dynamic);
    // Three points on one line enclose no area, so they make no polygon.
    line->addComponent<PolygonCollider>()->points = {{0, 0}, {1, 1}, {2, 2}};
    auto dup = body("Dup", {6, 0}, Motion::Static);
    // Repeated neighbours give edges of zero length; only the piece from (0, 0) to (1, 0) has any.
    dup->addComponent<EdgeCollider>()->points = {{0, 0}, {0, 0}, {1, 0}, {1, 0}};
    auto many = body("Many", {9, 0}, Motion::Dynamic);
    std::vector<Vec2> circle;
    // 0.314 is about 2 pi / 20, so the 20 points go round the unit circle once without the last
    // landing on the first.
    for (int i = 0; i < 20; ++i) circle.emplace_back(std::cos(i * 0.314f), std::sin(i * 0.314f));
    many->addComponent<PolygonCollider>()->points = circle;
    auto squashed = box("Squashed", {12, 0}, {1, 1}, Motion::Dynamic);
    squashed->transform()->setLocalScale({0, 0, 0});
    auto capsule = body("Capsule", {15, 0}, Motion::Dynamic);
    auto* cap = capsule->addComponent<CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 2;
    steps(5);
    EXPECT_TRUE(log.contains("Line"));  // the flat polygon is refused by name
    for (GameObject* g : {flat, line, dup, many, squashed, capsule}) EXPECT_TRUE(isFinite(pos(g))) << g->name;
    // The many-sided polygon is kept round (reduced to 8 corners); the capsule spans its height.
    EXPECT_NEAR(many->getComponent<Collider>()->bounds().extents.x, 1, 0.1f);
    Bounds cb = cap->bounds();
    // Height counts the round ends: 2 is a straight part of 1.5 plus two caps of 0.25. Width is
    // twice the radius, and the depth extent is the radius itself.
    EXPECT_NEAR(cb.size().y, 2, 1e-3f);
    EXPECT_NEAR(cb.size().x, 0.5f, 1e-3f);
    EXPECT_NEAR(cb.extents.z, 0.25f, 1e-6f);
    EXPECT_NEAR(flat->getComponent<Collider>()->bounds().extents.z, 0.5f * Physics::boundsDepth, 1e-6f);
}

TEST_F(BodyTest, SameInputsGiveTheSameResult) {
    auto run = [this] {
        World::get().newScene("Pile");
        ground();
        std::vector<GameObject*> pile;
        // Even numbers are balls and odd ones boxes. Centres are 1.1 apart in height, more than
        // 0.4 + 0.25, so nothing overlaps at the start; the small sideways shifts make the pile
        // topple and collide unevenly.
        for (int i = 0; i < 12; ++i) {
            GameObject* g = i % 2 ? box("B" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.1f * i}, {1, 0.5f},
                                        Motion::Dynamic)
                                  : ball("C" + std::to_string(i), {-0.2f * (i % 4), 1.0f + 1.1f * i}, 0.4f,
                                         Motion::Dynamic);
            pile.push_back(g);
        }
        // Ties box B3 to ball C2, so joint solving is part of the comparison as well as contacts.
        pile[3]->addComponent<HingeJoint>()->connectedBody = pile[2]->getComponent<Rigidbody>();
        steps(150);
        std::vector<Vec3> out;
        for (GameObject* g : pile) out.push_back(pos(g));
        return out;
    };
    std::vector<Vec3> first = run();
    World::get().reset();
    std::vector<Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compared for equality and not with a tolerance, as small differences would grow with every
    // later contact.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(BodyTest, PrefabFieldsReachTheSimulation) {
    // The hinge sits at the arm's right end: the child is at x = 2 and its anchor at -1, so the
    // pivot is at 1, half the arm's width of 2. The spring target of 15 lies inside the limits of
    // -20 to 45, so the limits do not hide it.
    const char* kArm = R"({
      "name": "Arm", "position": [0, 5],
      "components": [
        {"type": "Rigidbody", "mass": 3, "isKinematic": true, "drag": 0.5, "maxAngularVelocity": 20,
         "constraints": 0},
        {"type": "BoxCollider", "size": [2, 0.4], "offset": [0, 0.1],
         "material": {"friction": 0.2, "bounciness": 0.3, "bounceCombine": 3}}
      ],
      "children": [{
        "name": "Fore", "position": [2, 0],
        "components": [
          {"type": "Rigidbody", "mass": 1},
          {"type": "CapsuleCollider", "radius": 0.2, "height": 2, "direction": 0},
          {"type": "HingeJoint", "connectedBody": ".", "anchor": [-1, 0], "breakForce": 500,
           "useLimits": true, "limits": {"min": -20, "max": 45},
           "useSpring": true, "spring": {"spring": 800, "damper": 2, "targetPosition": 15},
           "motor": {"targetVelocity": 90, "force": 10, "freeSpin": true}}
        ]
      }]
    })";
    GameObject* t = Prefab::fromText(kArm, "arm.json");
    ASSERT_NE(t, nullptr);
    GameObject* arm = instantiate(t);
    auto* rb = arm->getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->maxAngularVelocity(), 20);
    auto* boxc = arm->getComponent<BoxCollider>();
    // Two numbers in the text fill x and y and leave z at 0.
    EXPECT_EQ(boxc->size, Vec3(2, 0.4f, 0));
    EXPECT_FLOAT_EQ(boxc->material.bounciness, 0.3f);
    EXPECT_EQ(boxc->material.bounceCombine, PhysicMaterialCombine::Maximum);
    GameObject* fore = arm->find("Fore");
    auto* h = fore->getComponent<HingeJoint>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->breakForce, 500);
    // A field left out of the text keeps its default, here a joint that no torque breaks.
    EXPECT_TRUE(std::isinf(h->breakTorque));
    EXPECT_FLOAT_EQ(h->limits.max, 45);
    EXPECT_FLOAT_EQ(h->spring.targetPosition, 15);
    EXPECT_TRUE(h->motor.freeSpin);
    // Giving motor settings does not switch the motor on; that takes its own flag.
    EXPECT_FALSE(h->useMotor);
    steps(90);
    // The copy's hinge holds its own copy's parent body, and the spring bends it to 15 degrees.
    EXPECT_EQ(h->connectedBody.get(), rb);
    EXPECT_TRUE(h->isBuilt());
    EXPECT_NEAR(h->angle(), 15, 2);
    EXPECT_NEAR(pos(arm).y, 5, 1e-5f);  // kinematic: stays put

    // An unknown key, even inside a nested block, refuses the whole prefab and is named in the
    // log, so a misspelt field cannot pass unnoticed.
    const char* kBad = R"({"name": "Bad", "components": [{"type": "HingeJoint", "spring": {"stiff": 1}}]})";
    LogCapture log;
    EXPECT_EQ(Prefab::fromText(kBad, "bad.json"), nullptr);
    EXPECT_TRUE(log.contains("stiff"));
}

}  // namespace
}  // namespace td
