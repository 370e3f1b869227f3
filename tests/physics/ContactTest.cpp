/*
 * Checks which collision and trigger reports reach an object's components, in what order and with
 * what values, and what stops them. Recorder components on the objects log each callback; a test
 * steps the world and then reads the logs, often on both sides of a contact. The parameterised
 * tests send several ways of moving or separating bodies through the same expectations. Some tests
 * change a pair that is already touching, or change the scene from inside a callback.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/base/Log.h"

namespace td {
namespace {

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, DroppedBodyReportsItsImpactSpeedOnBothSides) {
    // Taken from the world's settings, so the expected speeds follow if gravity changes.
    const float g = -Physics::gravity.y;
    const float dt = Time::fixedDeltaTime();
    for (float height : {1.0f, 5.0f, 20.0f}) {
        World::get().newScene("Drop");
        auto* floor = ground()->addComponent<Recorder>();
        // The box's half height is added so that its bottom edge, not its centre, starts the given
        // height above the ground's top at y = 0.
        GameObject* b = box("Box", {0, height + 0.5f}, {1, 1}, Motion::Dynamic);
        auto* rec = b->addComponent<Recorder>();
        // A fall from h takes sqrt(2h / g) seconds, which divided by dt gives the steps. The 10
        // extra cover rounding and leave time for the resting reports checked below.
        steps(static_cast<int>(std::sqrt(2 * height / g) / dt) + 10);
        const Recorder::Entry* hit = rec->first("enter");
        // The landing must have been logged, as the lines below read through this pointer.
        ASSERT_NE(hit, nullptr) << "height " << height;
        // Free fall over the height; a step's worth of gravity either way.
        const float expected = std::sqrt(2 * g * height);
        EXPECT_NEAR(-hit->relativeVelocity.y, expected, g * dt + 0.02f * expected) << "height " << height;
        EXPECT_NEAR(hit->relativeVelocity.x, 0, 1e-3f);
        EXPECT_EQ(hit->other, "Ground");
        EXPECT_GT(hit->contacts, 0);
        EXPECT_NEAR(hit->normal.y, 1, 1e-4f);  // from the ground toward the box
        EXPECT_NEAR(hit->point.y, 0, 0.05f);
        const Recorder::Entry* seen = floor->first("enter");
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->other, "Box");
        // Each side is told the contact from its own view, so the ground's relative velocity and
        // normal are the box's with the sign turned.
        EXPECT_NEAR(seen->relativeVelocity.y, -hit->relativeVelocity.y, 1e-4f);
        EXPECT_NEAR(seen->normal.y, -1, 1e-4f);
        // Resting afterwards: stays, no exit.
        EXPECT_GT(rec->count("stay"), 0);
        EXPECT_EQ(rec->count("exit"), 0);
        EXPECT_EQ(rec->count("enter"), 1);
    }
}

TEST_F(ContactTest, BouncingBodyReportsExitAfterEnter) {
    ground();
    GameObject* b = ball("Ball", {0, 3}, 0.5f, Motion::Dynamic);
    // The bouncier material wins with Maximum.
    b->getComponent<CircleCollider>()->material = {0.6f, 0.8f, PhysicMaterialCombine::Average, PhysicMaterialCombine::Maximum};
    auto* rec = b->addComponent<Recorder>();
    float highest = 0;
    for (int i = 0; i < 90; ++i) {
        steps(1);
        // Heights count only after the first exit; otherwise the starting height of 3 would pass
        // for the rebound.
        if (rec->count("exit") > 0) highest = std::max(highest, pos(b).y);
    }
    ASSERT_GE(rec->count("exit"), 1);
    EXPECT_EQ(rec->log.front().what, "enter");
    // Dropped 2.5 units, back up about 0.8^2 of that.
    EXPECT_GT(highest, 0.5f + 0.5f * 2.5f);
}

// How the body gets through the zone: by gravity, by asking the body to move, or by writing its
// transform.
enum class Mover { Falling, MovedByMovePosition, MovedByTransform };

class TriggerTest : public PhysicsTest, public ::testing::WithParamInterface<Mover> {};

TEST_P(TriggerTest, EnterStayAndExitArriveInOrderOnBothSides) {
    // The zone covers y from 2 to 4 and the mover starts at 7, so no overlap exists before the
    // first step.
    GameObject* zone = box("Zone", {0, 3}, {4, 2}, Motion::Static);
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* zoneRec = zone->addComponent<Recorder>();
    const Mover m = GetParam();
    // The two scripted movers are kinematic, so gravity adds nothing to the path they are given.
    GameObject* mover = ball("Mover", {0, 7}, 0.25f, m == Mover::Falling ? Motion::Dynamic : Motion::Kinematic);
    auto* rec = mover->addComponent<Recorder>();
    for (int i = 0; i < 90; ++i) {
        // 90 steps of 0.15 make 13.5 units, from 7 down to -6.5. One step is much shorter than the
        // zone's height of 2, so several steps end inside it and produce stays. The falling mover
        // ignores this value.
        Vec3 next = pos(mover) - Vec3(0, 0.15f, 0);
        if (m == Mover::MovedByMovePosition) mover->getComponent<Rigidbody>()->movePosition(next);
        if (m == Mover::MovedByTransform) mover->transform()->setPosition(next);
        steps(1);
    }
    // If the mover never left the zone, the order checks below would mean nothing.
    ASSERT_LT(pos(mover).y, 1.0f);  // went through
    for (const Recorder* r : {rec, zoneRec}) {
        ASSERT_GE(r->log.size(), 3u);
        EXPECT_EQ(r->log.front().what, "trigger enter");
        EXPECT_EQ(r->log.back().what, "trigger exit");
        // Everything between the first and the last entry must be a stay, which also rules out an
        // exit and a second enter halfway.
        for (size_t i = 1; i + 1 < r->log.size(); ++i) EXPECT_EQ(r->log[i].what, "trigger stay") << i;
        EXPECT_EQ(r->count("trigger enter"), 1);
        EXPECT_EQ(r->count("trigger exit"), 1);
        EXPECT_EQ(r->count("enter"), 0);  // triggers never collide
    }
    EXPECT_EQ(rec->log.front().other, "Zone");
    EXPECT_EQ(zoneRec->log.front().other, "Mover");
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerTest,
                         ::testing::Values(Mover::Falling, Mover::MovedByMovePosition, Mover::MovedByTransform));

// Overlaps belong to the pair of colliders, not to the shapes that currently stand for them, so
// replacing a shape must not look like leaving and entering.
TEST_F(ContactTest, ReshapingATriggerKeepsItsOverlapWithoutNewReports) {
    GameObject* zone = box("Zone", {0, 0}, {4, 4}, Motion::Kinematic);
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* rec = zone->addComponent<Recorder>();
    // The item lies well inside the zone at each scale used below, so the overlap is never really
    // broken.
    box("Item", {0, 0}, {1, 1}, Motion::Kinematic);
    steps(2);
    ASSERT_EQ(rec->count("trigger enter"), 1);
    // An editor handle scaling the zone every frame rebuilds its shape each time.
    for (int i = 0; i < 10; ++i) {
        // Scales run from 1.0 to 1.45; the first pass leaves the size as it was.
        zone->transform()->setLocalScale(Vec3(1.0f + 0.05f * i));
        steps(1);
    }
    EXPECT_EQ(rec->count("trigger enter"), 1);
    EXPECT_EQ(rec->count("trigger exit"), 0);
    // Disabling the trigger ends the overlap without an exit; enabling it enters again.
    zone->getComponent<BoxCollider>()->setEnabled(false);
    steps(2);
    zone->getComponent<BoxCollider>()->setEnabled(true);
    steps(2);
    EXPECT_EQ(rec->count("trigger exit"), 0);
    // One enter from the start and one from enabling the trigger again.
    EXPECT_EQ(rec->count("trigger enter"), 2);
}

enum class Separation { None, IgnoredPair, LayerMatrix };

class SeparationTest : public PhysicsTest, public ::testing::WithParamInterface<Separation> {};

// The None case is the control: it shows that the box does land on this ground, so falling through
// in the other two cases is due to the separation.
TEST_P(SeparationTest, IgnoredPairsNeverCollide) {
    GameObject* floor = ground();
    GameObject* b = box("Box", {0, 2}, {1, 1}, Motion::Dynamic);
    auto* rec = b->addComponent<Recorder>();
    // The layers are set in all three cases, so being on different layers is shown not to separate
    // anything by itself; only the matrix entry does.
    b->layer = 8;
    floor->layer = 9;
    switch (GetParam()) {
        case Separation::None: break;
        case Separation::IgnoredPair:
            Physics::ignoreCollision(b->getComponent<Collider>(), floor->getComponent<Collider>());
            break;
        case Separation::LayerMatrix: Physics::setLayerCollision(8, 9, false); break;
    }
    steps(60);
    const bool apart = GetParam() != Separation::None;
    // A supported box rests with its centre at 0.5, while one that passes the ground is below -1
    // by now. One comparison covers both outcomes.
    EXPECT_EQ(pos(b).y < -1, apart);
    EXPECT_EQ(rec->count("enter"), apart ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, SeparationTest,
                         ::testing::Values(Separation::None, Separation::IgnoredPair, Separation::LayerMatrix));

// Here the contact exists before the pair is ignored, so the change has to end a contact that is
// holding the body up, not just keep a new one from starting.
TEST_F(ContactTest, IgnoringARestingPairLetsItFallThrough) {
    GameObject* floor = ground();
    GameObject* b = box("Box", {0, 0.5f}, {1, 1}, Motion::Dynamic);
    steps(30);
    EXPECT_NEAR(pos(b).y, 0.5f, 0.05f);
    Physics::ignoreCollision(b->getComponent<Collider>(), floor->getComponent<Collider>());
    // Asked with the colliders swapped, since an ignored pair has no order.
    EXPECT_TRUE(Physics::isCollisionIgnored(floor->getComponent<Collider>(), b->getComponent<Collider>()));
    steps(30);
    EXPECT_LT(pos(b).y, -1);
    // Moving a resting body to a layer that does not meet the ground's does the same.
    GameObject* c = box("Other", {5, 0.5f}, {1, 1}, Motion::Dynamic);
    steps(30);
    EXPECT_NEAR(pos(c).y, 0.5f, 0.05f);
    // The matrix changes while the box is still on its old layer, so the box stays supported until
    // its own layer changes on the next line.
    Physics::setLayerCollision(7, 0, false);
    c->layer = 7;
    steps(30);
    EXPECT_LT(pos(c).y, -1);
}

TEST_F(ContactTest, KinematicBodySwitchedToDynamicKeepsItsPoseAndFalls) {
    GameObject* b = box("Box", {3, 5}, {1, 1}, Motion::Kinematic);
    b->transform()->setEulerZ(30);
    auto* rb = b->getComponent<Rigidbody>();
    steps(30);
    EXPECT_EQ(pos(b), Vec3(3, 5, 0));
    rb->setKinematic(false);
    // Read before any step, so the pose must already be right at the moment of the switch and not
    // only after the next frame.
    EXPECT_NEAR(rb->position().x, 3, 1e-5f);
    EXPECT_NEAR(rb->position().y, 5, 1e-5f);
    EXPECT_NEAR(eulerZ(rb->rotation()), 30, 1e-3f);
    // The body starts from rest; a leftover velocity would throw it off its straight fall.
    EXPECT_EQ(rb->velocity(), Vec3(0));
    steps(30);
    EXPECT_LT(pos(b).y, 4);
    EXPECT_NEAR(pos(b).x, 3, 1e-4f);
}

TEST_F(ContactTest, CompoundCollidersMoveWithTheirBody) {
    ground();
    GameObject* root = body("Cart", {0, 5}, Motion::Dynamic);
    auto* rootRec = root->addComponent<Recorder>();
    // The foot gets no Rigidbody of its own, so its collider joins the one on its parent.
    GameObject* foot = createObject("Foot");
    foot->transform()->setParent(root->transform(), false);
    foot->transform()->setLocalPosition({0, -1, 0});
    auto* footBox = foot->addComponent<BoxCollider>();
    auto* footRec = foot->addComponent<Recorder>();
    // Checked before the first step: the collider finds its body as soon as it is added.
    EXPECT_EQ(footBox->attachedRigidbody(), root->getComponent<Rigidbody>());
    steps(10);
    // Still falling: the child's shape goes along with the body.
    EXPECT_NEAR(footBox->bounds().center.y, pos(root).y - 1, 1e-3f);
    steps(80);
    // Resting on the child's shape: its bottom on the ground.
    EXPECT_NEAR(pos(root).y, 1.5f, 0.05f);
    EXPECT_NEAR(footBox->bounds().min().y, 0, 0.05f);
    // The child collider's object and the body's object both hear the landing.
    EXPECT_EQ(footRec->count("enter"), 1);
    EXPECT_EQ(rootRec->count("enter"), 1);
}

TEST_F(ContactTest, DestroyingAndCreatingFromInsideAReportIsSafe) {
    for (bool immediately : {false, true}) {
        World::get().newScene("Reports");
        auto* floor = ground()->addComponent<Recorder>();
        GameObject* victim = box("Victim", {0, 1}, {1, 1}, Motion::Dynamic);
        // Gives the victim a listener of its own for the same landing, which the ground's callback
        // may destroy before or after its turn.
        victim->addComponent<Recorder>();
        GameObject* held = box("Held", {5, 5}, {1, 1}, Motion::Dynamic);
        // With no connected body the joint holds the box to the world, so Held stays up until the
        // callback removes the joint.
        auto* joint = held->addComponent<FixedJoint>();
        // These handles turn null when their object is destroyed, which makes them testable
        // afterwards where a plain pointer would dangle.
        Ref<GameObject> victimRef(victim);
        Ref<Joint> jointRef(joint);
        Ref<Rigidbody> spawned;
        floor->whenEnter = [&](const Collision& c) {
            // Only the victim's landing acts. Once it is gone the handle is null, so later
            // landings, such as Held's, return here.
            if (c.gameObject() != victimRef.get()) return;
            // One pass removes the victim at once, in the middle of the report about it; the other
            // goes through destroy().
            if (immediately) World::get().destroyNow(victimRef.get());
            else destroy(c.gameObject());
            destroy(jointRef.get());
            GameObject* s = ball("Spawned", {0, 10}, 0.5f, Motion::Dynamic);
            spawned = s->getComponent<Rigidbody>();
            // Pushes a body made within the same callback. At mass 1 the impulse gives it 100
            // units per second along x, which the position check below relies on.
            spawned->addForce({100, 0, 0}, ForceMode::Impulse);
        };
        LogCapture log;
        steps(60);
        EXPECT_FALSE(victimRef);
        EXPECT_FALSE(jointRef);
        ASSERT_TRUE(spawned);
        EXPECT_GT(spawned->position().x, 1);
        EXPECT_LT(pos(held).y, 4);  // let go with its joint
        EXPECT_EQ(log.errorCount(), 0);
    }
}

// The box is 10 units from the zone and no step runs, so the single entry can come only from the
// call, and it must be there as soon as the call returns.
TEST_F(ContactTest, TriggerEnterCanBeSentByCode) {
    GameObject* zone = box("Zone", {0, 0}, {1, 1}, Motion::Static);
    zone->getComponent<Collider>()->isTrigger = true;
    auto* rec = zone->addComponent<Recorder>();
    GameObject* b = box("Box", {10, 0}, {1, 1}, Motion::Dynamic);
    Physics::sendTriggerEnter(zone->getComponent<Collider>(), b->getComponent<Collider>());
    ASSERT_EQ(rec->log.size(), 1u);
    EXPECT_EQ(rec->log[0].what, "trigger enter");
    EXPECT_EQ(rec->log[0].other, "Box");
}

}  // namespace
}  // namespace td
