/*
 * Checks what the physics queries return: circle and collider overlaps, solid and trigger rays,
 * point queries and the layer tables. The fixture lays out a row of shapes that differ in body,
 * layer, trigger flag or active state, and steps once before a test begins. The two names
 * overloads turn a result into a string of object names, so one comparison checks both which
 * colliders were found and their order. Several tests then move, enable or reparent objects and
 * query again without a step, because a query must see the scene as it stands at the call.
 */
#include "PhysicsFixture.h"

namespace td {
namespace {

// Keeps the order of the results and puts a space between names; an empty result gives an empty
// string, which the tests use to mean nothing found.
std::string names(const std::vector<Collider*>& cs) {
    std::string out;
    for (Collider* c : cs) out += (out.empty() ? "" : " ") + c->gameObject()->name;
    return out;
}
std::string names(const std::vector<RaycastHit>& hs) {
    std::string out;
    for (const RaycastHit& h : hs) out += (out.empty() ? "" : " ") + h.collider->gameObject()->name;
    return out;
}

// A row of unit shapes along x, one of each kind a query must tell apart.
class QueryTest : public PhysicsTest {
protected:
    // Centres lie 3 apart and each shape reaches 0.5 to either side, so the row covers -0.5 to
    // 15.5 with gaps of 2. The base class is set up before objects are added.
    void SetUp() override {
        PhysicsTest::SetUp();
        box("A", {0, 0}, {1, 1}, Motion::Static);
        box("B", {3, 0}, {1, 1}, Motion::Dynamic)->layer = 8;
        // Without gravity the dynamic B stays at y 0 through the step, where the rays and circles
        // expect it.
        B()->getComponent<Rigidbody>()->setUseGravity(false);
        ball("T", {6, 0}, 0.5f, Motion::Static)->getComponent<Collider>()->isTrigger = true;
        box("D", {9, 0}, {1, 1}, Motion::Static)->getComponent<Collider>()->setEnabled(false);
        box("I", {12, 0}, {1, 1}, Motion::Static)->setActive(false);
        box("R", {15, 0}, {1, 1}, Motion::Static)->layer = Physics::kIgnoreRaycastLayer;
        steps(1);
    }
    static GameObject* B() { return findObject("B"); }
};

// The circle at 1.5 spans 0.45 to 2.55 and so just reaches A, which ends at 0.5, and B, which
// begins at 2.5. The circle at 8 with radius 20 covers the whole row, so whatever it leaves out is
// down to the mask, the trigger setting or the inactive state.
TEST_F(QueryTest, OverlapCircleRespectsMasksTriggersAndInactiveColliders) {
    const uint32_t all = Physics::kAllLayers;
    struct Case {
        Vec2 centre;
        float radius;
        uint32_t mask;
        QueryTriggerInteraction q;
        const char* expected;
    } cases[] = {
        {{0, 0}, 0.1f, all, QueryTriggerInteraction::UseGlobal, "A"},
        {{1.5f, 0}, 1.05f, all, QueryTriggerInteraction::UseGlobal, "A B"},
        {{8, 0}, 20, all, QueryTriggerInteraction::UseGlobal, "A B T R"},
        {{8, 0}, 20, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "A B T"},
        {{8, 0}, 20, 1u << 8, QueryTriggerInteraction::UseGlobal, "B"},
        {{8, 0}, 20, all, QueryTriggerInteraction::Ignore, "A B R"},
        {{9, 0}, 1, all, QueryTriggerInteraction::UseGlobal, ""},
        {{12, 0}, 1, all, QueryTriggerInteraction::UseGlobal, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(Physics::overlapCircle(c.centre, c.radius, c.mask, c.q)), c.expected)
            << "at " << c.centre.x << " radius " << c.radius;
}

TEST_F(QueryTest, RayCastsFindTheNearestAndEveryHitWithinMasks) {
    RaycastHit hit;
    // The direction has length 2, yet the distance comes back as 4.5, from -5 to A's face at -0.5:
    // distances are in world units whatever the direction's length.
    ASSERT_TRUE(Physics::rayCast(Vec2(-5, 0), Vec2(2, 0), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "A");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);

    ASSERT_TRUE(Physics::rayCast(Vec2(-5, 0), Vec2(1, 0), hit, Physics::kInfinity, 1u << 8));
    EXPECT_EQ(hit.collider->gameObject()->name, "B");
    EXPECT_EQ(hit.rigidbody(), B()->getComponent<Rigidbody>());
    EXPECT_FALSE(Physics::rayCast(Vec2(-5, 0), Vec2(1, 0), hit, 4.0f));  // too short
    EXPECT_FALSE(Physics::rayCast(Vec2(-5, 0), Vec2(0, 0), hit));        // no direction
    EXPECT_FALSE(Physics::rayCast(Vec2(0, 0), Vec2(-1, 0), hit));        // starts inside A

    EXPECT_EQ(names(Physics::rayCastAll(Vec2(-5, 0), Vec2(1, 0))), "A B T");
    EXPECT_EQ(names(Physics::rayCastAll(Vec2(-5, 0), Vec2(1, 0), 100, Physics::kAllLayers)), "A B T R");
    EXPECT_EQ(names(Physics::rayCastAll(Vec2(-5, 0), Vec2(1, 0), 100, Physics::kAllLayers,
                                        QueryTriggerInteraction::Ignore)),
              "A B R");
    // From the other end the order turns round, since hits are sorted along the ray. R is the
    // nearest shape, but the default mask drops it.
    EXPECT_EQ(names(Physics::rayCastAll(Vec2(20, 0), Vec2(-1, 0), 100)), "T B A");
}

TEST_F(QueryTest, PointQueryListsEverythingUnderThePointNearestFirst) {
    EXPECT_EQ(names(Physics::pointQuery(Vec2(3, 0.4f))), "B");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(6, 0))), "T");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(6, 0), Physics::kAllLayers, QueryTriggerInteraction::Ignore)), "");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(9, 0))), "");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(12, 0))), "");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(15, 0))), "");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(15, 0), Physics::kAllLayers)), "R");

    // Stacked along the depth axis: the one nearer the camera (smaller z) comes first.
    box("Back", {30, 0}, {2, 2}, Motion::Static)->transform()->setPosition({30, 0, 2});
    // Front is created after Back and has the smaller z, -1 against 2, so creation order would
    // give the opposite answer.
    box("Front", {30, 0}, {1, 1}, Motion::Static)->transform()->setPosition({30, 0, -1});
    EXPECT_EQ(names(Physics::pointQuery(Vec2(30, 0))), "Front Back");

    // What changed since the last step is seen at once: enabled, activated, moved by code.
    findObject("D")->getComponent<Collider>()->setEnabled(true);
    EXPECT_EQ(names(Physics::pointQuery(Vec2(9, 0))), "D");
    findObject("A")->transform()->setPosition({40, 0, 0});
    EXPECT_EQ(names(Physics::pointQuery(Vec2(40, 0))), "A");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(0, 0))), "");
}

TEST_F(QueryTest, QueriesSeeAMovedParentAtOnceAndTriggerRaysPassSolids) {
    // A collider under a plain object: moving that object moves the collider for the
    // very next query, with no step between.
    GameObject* holder = createObject("Holder");
    // Setting the parent this way keeps the world position, so C stays at 50. Moving the holder to
    // (10, 20) then carries it to (60, 20), and Other's later move by (0, -30) takes it to (60,
    // -10).
    box("C", {50, 0}, {1, 1}, Motion::Static)->transform()->setParent(holder->transform());
    steps(1);
    EXPECT_EQ(names(Physics::pointQuery(Vec2(50, 0))), "C");
    holder->transform()->setPosition({10, 20, 0});
    EXPECT_EQ(names(Physics::pointQuery(Vec2(60, 20))), "C");
    EXPECT_EQ(names(Physics::pointQuery(Vec2(50, 0))), "");
    // Moved away under another parent, then that parent moved.
    GameObject* other = createObject("Other");
    findObject("C")->transform()->setParent(other->transform());
    other->transform()->setPosition({0, -30, 0});
    EXPECT_EQ(names(Physics::pointQuery(Vec2(60, -10))), "C");

    // The trigger ray sees T through A and B, and only within its length and mask.
    RaycastHit hit;
    ASSERT_TRUE(Physics::rayCastTriggers(Vec2(-5, 0), Vec2(1, 0), hit, 100));
    EXPECT_EQ(hit.collider->gameObject()->name, "T");
    EXPECT_NEAR(hit.distance, 10.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 5.5f, 1e-3f);
    // T's near edge is 10.5 away, so a length of 10 stops short. The mask in the next call picks
    // B's layer, but B is solid and T is not on that layer.
    EXPECT_FALSE(Physics::rayCastTriggers(Vec2(-5, 0), Vec2(1, 0), hit, 10));
    EXPECT_FALSE(Physics::rayCastTriggers(Vec2(-5, 0), Vec2(1, 0), hit, 100, 1u << 8));
    EXPECT_FALSE(Physics::rayCastTriggers(Vec2(6, 0), Vec2(1, 0), hit, 100));  // starts inside T

    // The overlap into a caller's buffer empties it first.
    std::vector<Collider*> found{B()->getComponent<Collider>()};
    Physics::overlapCircle(Vec2(0, 0), 0.1f, found);
    EXPECT_EQ(names(found), "A");
}

TEST_F(QueryTest, OverlapColliderFindsWhatTheShapeTouchesAsItStandsNow) {
    GameObject* probe = box("P", {1.1f, 0}, {1, 1}, Motion::Static);
    Collider* p = probe->getComponent<Collider>();
    EXPECT_EQ(names(Physics::overlapCollider(p)), "");  // 0.6..1.6 leaves A (to 0.5) alone
    probe->transform()->setRotation(rotationZ(45));    // the corner now reaches 0.39
    EXPECT_EQ(names(Physics::overlapCollider(p)), "A");
    probe->transform()->setRotation(rotationZ(0));

    // One long probe over the whole row: masks and triggers as for every query; the
    // disabled and the inactive collider never appear, and neither does the probe itself.
    probe->transform()->setPosition({8, 0, 0});
    // At x 8 a width of 20 reaches from -2 to 18, past both ends of the row.
    probe->getComponent<BoxCollider>()->size = {20, 2, 1};
    const uint32_t all = Physics::kAllLayers;
    EXPECT_EQ(names(Physics::overlapCollider(p, all)), "A B T R");
    EXPECT_EQ(names(Physics::overlapCollider(p)), "A B T");
    EXPECT_EQ(names(Physics::overlapCollider(p, all, QueryTriggerInteraction::Ignore)), "A B R");
    EXPECT_EQ(names(Physics::overlapCollider(p, 1u << 8)), "B");
    // A disabled probe finds nothing even while it lies over the row, and a null probe gives an
    // empty result.
    p->setEnabled(false);
    EXPECT_EQ(names(Physics::overlapCollider(p, all)), "");
    EXPECT_EQ(names(Physics::overlapCollider(nullptr)), "");
}

// Item spans 29 to 31 and Part 29.5 to 30.5, so they overlap, but both belong to Item's body and
// neither reports the other. Other begins at 30.7, which is inside Item's collider and beyond
// Part's.
TEST_F(QueryTest, OverlapColliderTakesOneBodysPartsAsOneThing) {
    GameObject* item = box("Item", {30, 0}, {2, 1}, Motion::Kinematic);
    GameObject* part = createObject("Part");
    // Passing false keeps the local position, which puts Part at Item's centre; keeping the world
    // position would leave it at the origin, on top of A.
    part->transform()->setParent(item->transform(), false);
    part->addComponent<BoxCollider>()->size = {1, 2, 1};
    GameObject* other = box("Other", {31.2f, 0}, {1, 1}, Motion::Static);
    (void)other;
    steps(1);
    EXPECT_EQ(names(Physics::overlapCollider(item->getComponent<Collider>())), "Other");
    EXPECT_EQ(names(Physics::overlapCollider(part->getComponent<Collider>())), "");
}

TEST_F(QueryTest, LayerNamesAndMasks) {
    EXPECT_EQ(Physics::layerName(0), "Default");
    EXPECT_EQ(Physics::nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Physics::nameToLayer("Nothing"), -1);
    Physics::setLayerName(9, "Ground");
    // An unknown name adds no bit to the mask, although nameToLayer answers -1 for it, a value
    // that must not be used as a shift.
    EXPECT_EQ(Physics::getMask({"Default", "Ground", "Nothing"}), (1u << 0) | (1u << 9));
    Physics::setLayerCollision(3, 9, false);
    // The pair is set as 3, 9 and read as 9, 3: the collision table is symmetric.
    EXPECT_FALSE(Physics::layersCollide(9, 3));
    EXPECT_TRUE(Physics::layersCollide(9, 9));
    EXPECT_EQ(Physics::layerName(40), "");
}

}  // namespace
}  // namespace td
