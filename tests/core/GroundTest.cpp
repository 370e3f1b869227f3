// Ground contact: the grounded walk through links and contacts, the contact
// bookkeeping, dust thresholds, and removing every effect at a new game.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "game/shared/GameParticlesManager.h"
#include "game/shared/Ground.h"
#include "game/shared/GroundDetector.h"

namespace td {
namespace {

using coretest::GameplayScene;

// The parent is set before the detector is added, so the object already has its place in the tree
// when the component arrives.
GroundDetector* detector(const std::string& name, GameObject* parent = nullptr) {
    GameObject* g = createObject(name);
    if (parent) g->transform()->setParent(parent->transform(), false);
    return g->addComponent<GroundDetector>();
}

// The walk takes its list by reference, so every query starts with an empty one and nothing is
// carried over from the query before.
bool grounded(GroundDetector* gd) {
    std::vector<GroundDetector*> list;
    return gd->CheckForGrounded(list);
}

TEST(GroundTest, TheHipIsGroundedThroughLinksAndThroughAVehicleOnTheGround) {
    World::get().newScene("Test");
    GameObject* floor = createObject("Floor");
    floor->addComponent<Ground>();
    // A doll: hip -> leg -> foot, linked as the controller links them.
    GroundDetector* hip = detector("Hip");
    GroundDetector* leg = detector("Leg", hip->gameObject());
    GroundDetector* foot = detector("Foot", leg->gameObject());
    // A vehicle: body -> wheel.
    GroundDetector* body = detector("Body");
    GroundDetector* wheel = detector("Wheel", body->gameObject());
    // Doll and vehicle are linked separately. No link joins the two trees, so the hip can reach
    // the wheel only through its contact with the body.
    GameController::createGDLinks(hip->gameObject());
    GameController::createGDLinks(body->gameObject());
    GameplayScene::frame();

    EXPECT_FALSE(grounded(hip));
    foot->groundContactEnter(floor);
    EXPECT_TRUE(grounded(hip));  // through hip -> leg -> foot
    foot->groundContactExit(floor);
    EXPECT_FALSE(grounded(hip));

    // Lying on the vehicle: grounded only while its wheel stands on the ground.
    hip->groundContactEnter(body->gameObject());
    // Touching another detector is not enough in itself: the walk goes on from the hip to the body
    // and its wheel, and finds no ground there yet.
    EXPECT_FALSE(grounded(hip));
    wheel->groundContactEnter(floor);
    EXPECT_TRUE(grounded(hip));
    wheel->groundContactExit(floor);
    EXPECT_FALSE(grounded(hip));
}

// Ground takes priority over other contacts. While a part touches it, a new contact with another
// part is not stored, and only leaving the ground ends the touch. Once that has happened, the same
// contact is accepted.
TEST(GroundTest, AGroundTouchHoldsUntilItEndsAndLeavingAnythingClearsTheLastContact) {
    World::get().newScene("Test");
    GameObject* floor = createObject("Floor");
    floor->addComponent<Ground>();
    GroundDetector* other = detector("Other");
    GroundDetector* part = detector("Part");
    GameplayScene::frame();
    part->groundContactEnter(floor);
    EXPECT_TRUE(part->touchGround);
    EXPECT_FALSE(part->colliding);
    part->groundContactEnter(other->gameObject());  // ignored while touching ground
    EXPECT_FALSE(part->colliding);
    part->groundContactExit(other->gameObject());  // not ground: only the last contact clears
    EXPECT_TRUE(part->touchGround);
    part->groundContactExit(floor);
    EXPECT_FALSE(part->touchGround);
    part->groundContactEnter(other->gameObject());
    EXPECT_EQ(part->colliding.get(), other);
}

// The two detectors lead to each other both by contact and by link, and neither touches ground.
// The walk has to notice where it has already been and answer false instead of going round
// forever.
TEST(GroundTest, ACycleOfContactsEndsTheWalk) {
    World::get().newScene("Test");
    GroundDetector* a = detector("A");
    GroundDetector* b = detector("B");
    a->groundContactEnter(b->gameObject());
    b->groundContactEnter(a->gameObject());
    a->AddLink(b);
    b->AddLink(a);
    a->AddLink(b);  // no repeats
    EXPECT_EQ(a->listNext.size(), 1u);
    EXPECT_FALSE(grounded(a));
}

TEST(GroundTest, DustNeedsSixtyFiveOnEntryAndEightyTwoWhileTouching) {
    struct Case {
        float speed;
        bool onEnter, onStay;
    };
    // Both thresholds are inclusive: 65.0 raises dust on entry and 64.9 does not, and 82.0 is the
    // first listed speed that also raises it while touching. NAN fails every comparison, so it
    // gives no dust, and -100 shows that the sign counts and not just the size.
    const Case cases[] = {{64.9f, false, false}, {65.0f, true, false}, {81.9f, true, false},
                          {82.0f, true, true},   {NAN, false, false},  {-100, false, false}};
    World::get().newScene("Test");
    auto* g = createObject("Floor")->addComponent<Ground>();
    for (const Case& c : cases) {
        EXPECT_EQ(g->dustOnEnter(c.speed), c.onEnter) << c.speed;
        EXPECT_EQ(g->dustOnStay(c.speed), c.onStay) << c.speed;
    }
}

TEST(GroundTest, ANewGameRemovesEveryEffectAndStopsEveryJet) {
    World::get().newScene("Test");
    auto* pm = createObject("Particles")->addComponent<GameParticlesManager>();
    GameObject* effect = Prefab::fromText(R"({"name": "Splash"})", "splash");
    GameObject* part = createObject("Chest");
    for (int i = 0; i < 3; ++i) createObject("Child" + std::to_string(i))->transform()->setParent(part->transform());
    pm->showParticle(effect, {1, 2, 0}, {0, 0, 0}, nullptr, 3);
    pm->showTearParticle(effect, part);
    GameplayScene::run(0.5);
    // Two calls have led to more than five effects after half a second, so the jet must be adding
    // new ones on its own.
    EXPECT_GT(pm->liveCount(), 5);
    pm->ResetParticles();
    GameplayScene::frame();
    EXPECT_EQ(pm->liveCount(), 0);
    // Half a second was enough for the jet to add effects before, so a jet that survived the reset
    // would show up again within this second.
    GameplayScene::run(1);
    EXPECT_EQ(pm->liveCount(), 0);  // the jet does not come back
}

TEST(GroundTest, EffectsRemoveThemselvesAfterTheirTime) {
    World::get().newScene("Test");
    auto* pm = createObject("Particles")->addComponent<GameParticlesManager>();
    GameObject* effect = Prefab::fromText(R"({"name": "Dust"})", "dust");
    // The manager takes its dust from this field, so it has to be filled before the dust is shown.
    pm->dustParticlePrefab.reset(effect);
    pm->showDustParticle({0, 0, 0});
    // The checks at 1.9 and 2.1 seconds enclose a lifetime of about 2 seconds: the effect must
    // still be there at the first and be gone at the second.
    GameplayScene::run(1.9);
    EXPECT_EQ(pm->liveCount(), 1);
    GameplayScene::run(0.2);
    EXPECT_EQ(pm->liveCount(), 0);
}

}  // namespace
}  // namespace td
