// Prop placement in the gameplay scene: the props button follows the level's slots, a
// tap chooses the first slot its ray meets, and the player's props come back in their
// slots on the next launch until cleared.
#include <gtest/gtest.h>

#include <vector>

#include "CoreTestKit.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/IngameRaycastProp.h"
#include "game/objects/Level.h"
#include "game/objects/Prop.h"

namespace td {
namespace {

using coretest::GameplayScene;
using coretest::registerDoll;
using coretest::registerJson;
using coretest::registerLevel;

// Builds levels from short JSON with or without prop slots and follows a prop from placement
// through a restart. slot describes one level child with a trigger box 3 wide on layer 10; the
// tests join such texts and register them before the scene loads the level. Restarting replaces
// the level copy, so the player's props have to be put into the new copy's slots. The last test
// does without the controller and aims taps at hand-made boxes, with a recorder as the scene's
// prop host.
std::string slot(const std::string& name, float x) {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 1], "layer": 10, "components": [{"type": "PropPlacer"},
              {"type": "BoxCollider", "size": [3, 3], "isTrigger": true}]})";
}

// Skips props already marked for destruction, which a search can still return until they are
// removed.
std::vector<Prop*> livingProps() {
    std::vector<Prop*> out;
    for (Prop* p : findObjectsOfType<Prop>(true))
        if (!p->gameObject()->destroyPending()) out.push_back(p);
    return out;
}

}  // namespace

TEST(PropPlacement, ThePropsButtonShowsOnlyForALevelWithSlots) {
    for (bool withSlots : {false, true}) {
        SCOPED_TRACE(withSlots ? "with slots" : "without slots");
        World::get().reset();
        registerDoll(0);
        registerLevel(withSlots ? slot("Slot1", 0) : "");
        GameplayScene scene(false);
        GameObject* button = createObject("Props");
        scene.gc->propsButton.reset(button);
        scene.frame();
        ASSERT_TRUE(scene.gc->currentLevel);
        EXPECT_EQ(scene.gc->currentLevel->hasPlacers(), withSlots);
        EXPECT_EQ(button->activeSelf(), withSlots);
    }
}

TEST(PropPlacement, ThePlayersPropsComeBackInTheirSlotsOnTheNextLaunchUntilCleared) {
    registerDoll(0);
    registerJson("Props/Prop4", R"({"name": "Prop4", "components": [{"type": "Prop", "id": 4}]})");
    registerLevel(slot("Slot1", -3) + "," + slot("Slot2", 3));
    GameplayScene scene;
    Ref<Level> first(scene.gc->currentLevel.get());
    ASSERT_TRUE(first);
    scene.gc->selectProps();
    // The second slot is used and the first left empty, so a prop that came back in the wrong slot
    // would be noticed.
    scene.gc->placeProp(4, first->placers[1].get());
    Ref<Prop> placed(first->placers[1]->currentProp.get());
    scene.gc->readySimulate();
    scene.gc->resetSimulate();
    scene.frame();

    Level* second = scene.gc->currentLevel.get();
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(first) << "the old level copy is gone";
    EXPECT_FALSE(placed) << "the old copy's prop went with the old level";
    EXPECT_FALSE(second->placers[0]->currentProp);
    ASSERT_TRUE(second->placers[1]->currentProp);
    EXPECT_EQ(second->placers[1]->currentProp->id, 4);
    // Slot2 sits at x 3, y 1, so the prop stands where its slot does.
    EXPECT_EQ(second->placers[1]->currentProp->transform()->position(), Vec3(3, 1, 0));
    EXPECT_EQ(livingProps().size(), 1u);

    scene.gc->ClearProps();
    // Clearing is judged on the next level copy, since that is where remembered props would be put
    // back.
    scene.gc->resetSimulate();
    scene.frame();
    EXPECT_FALSE(scene.gc->currentLevel->placers[1]->currentProp);
    EXPECT_TRUE(livingProps().empty());
}

// Notes the slot a tap chose.
class ChoiceRecorder : public Component, public PropHost {
    TD_COMPONENT(ChoiceRecorder, Component)
public:
    std::vector<PropPlacer*> chosen;
    // Installed on the scene as its PropHost, so a tap's choice arrives in chooseProp.
    void awake() override { gameObject()->scene()->install<PropHost>(*this, this); }
    void chooseProp(PropPlacer* p) override { chosen.push_back(p); }
};
TD_REGISTER_COMPONENT(ChoiceRecorder)

TEST(PropPlacement, ATapChoosesTheFirstSlotItsRayMeetsThroughOtherColliders) {
    World::get().newScene("Gameplay");
    auto* host = createObject("Host")->addComponent<ChoiceRecorder>();
    GameObject* camObj = createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform()->setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 10;
    auto* tap = camObj->addComponent<IngameRaycastProp>();
    // Bit 10 matches the layer makeBox gives its boxes; moving OtherLayer to layer 0 takes it out
    // of the mask.
    tap->propPlacerMask = 1u << 10;

    auto makeBox = [](const char* name, Vec3 at, bool asSlot) {
        GameObject* g = createObject(name);
        g->layer = 10;
        g->transform()->setPosition(at);
        auto* box = g->addComponent<BoxCollider>();
        box->size = Vec3(2, 2, 0);
        box->isTrigger = true;
        if (asSlot) g->addComponent<PropPlacer>();
        return g;
    };
    // Over the point, nearest the camera first: a plain collider, then two slots.
    makeBox("Cover", {4, 2, -1}, false);
    GameObject* front = makeBox("Front", {4, 2, 0}, true);
    makeBox("Back", {4.5f, 2, 0.5f}, true);
    // A slot on another layer is not asked.
    GameObject* other = makeBox("OtherLayer", {-4, 2, 0}, true);
    other->layer = 0;
    World::get().frame(1.0 / 60.0);

    // The point (4.2, 2.3) lies inside all three boxes: Cover and Front span x 3 to 5, Back 3.5 to
    // 5.5, each y 1 to 3. Cover is nearest the camera but has no PropPlacer, so the search must go
    // on to Front.
    PropPlacer* hit = tap->InteractScreenAt(cam->worldToScreen(Vec2(4.2f, 2.3f)));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject(), front);
    ASSERT_EQ(host->chosen.size(), 1u);
    EXPECT_EQ(host->chosen[0], hit);

    EXPECT_EQ(tap->InteractScreenAt(cam->worldToScreen(Vec2(-4, 2))), nullptr);
    EXPECT_EQ(tap->InteractScreenAt(cam->worldToScreen(Vec2(-8, -8))), nullptr);
    // A hidden slot cannot be hit.
    front->setActive(false);
    PropPlacer* behind = tap->InteractScreenAt(cam->worldToScreen(Vec2(4.2f, 2.3f)));
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->gameObject()->name, "Back");
    // Two hits in all: the misses between them told the host nothing.
    EXPECT_EQ(host->chosen.size(), 2u);
}

}  // namespace td
