// Levels, prop slots and obstacle groups: what a level copy does when it is made and
// reset, how slots hold, reset and lose props, the player's props carried into the
// next copy, and the faults a level's data may have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/base/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/objects/Level.h"
#include "game/objects/Prop.h"
#include "game/shared/ProgressLink.h"

namespace td {

// Stands in for the game controller: notes which slot asked for the prop list.
class TestPropHost : public Component, public PropHost {
    TD_COMPONENT(TestPropHost, Component)
public:
    std::vector<PropPlacer*> chosen;
    void awake() override { gameObject()->scene()->install<PropHost>(*this, this); }
    void chooseProp(PropPlacer* placer) override { chosen.push_back(placer); }
};
TD_REGISTER_COMPONENT(TestPropHost)

namespace {

// Returns void because ASSERT_NE needs it. A failed parse ends only this helper: the test is
// marked as failed but its caller carries on, with nothing registered under the path by this call.
void registerJson(const std::string& path, const std::string& json) {
    GameObject* t = Prefab::fromText(json, path);
    ASSERT_NE(t, nullptr) << path;
    Resources::registerTemplate(path, t);
}

// Fills the prop pool with ids 2 and 4 only. A test that needs a prop missing from the pool can
// use another id, as the one with prop 9 does.
void registerProps() {
    for (int id : {2, 4})
        registerJson("Props/Prop" + std::to_string(id),
                     R"({"name": "Prop)" + std::to_string(id) + R"(", "components": [{"type": "Prop", "id": )" +
                         std::to_string(id) + "}]}");
}

// JSON for one slot. `extra` is pasted straight after the type inside the PropPlacer component, so
// it must start with a comma and hold only fields of that component. The text ends with the brace
// that closes the slot node; tests insert `children` just before that last character.
std::string slotNode(const std::string& name, float x, float y, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
           R"(], "layer": 10, "components": [{"type": "PropPlacer")" + extra +
           R"(}, {"type": "BoxCollider", "size": [3, 3], "isTrigger": true}]})";
}

// A level with a floor (dressed by a child sprite, plus a sprite of its own), bounds
// and the given slots; `levelFields` replaces the spawn points and bounds.
std::string levelJson(const std::string& slots, const std::string& levelFields = "") {
    // An empty `levelFields` means these defaults, not a level without fields. A caller that
    // passes its own text replaces all four, so it must repeat each default it still wants and end
    // without a comma.
    const std::string fields = levelFields.empty()
                                   ? R"("noVehicleSpawn": [-10, 2, 0], "vehicleSpawn": [-12, 3, 0],
                                        "xBound": [-5, 5], "yBound": [1, 4])"
                                   : levelFields;
    // The fields follow a trailing comma here, so they can't be left out. An empty `slots` string
    // is fine: it gives PropSlots an empty child list. The floor's own sprite has no colour while
    // its child Grass has one, which lets a test tell a tinted sprite from an untouched one.
    return R"({"name": "TestLevel", "components": [{"type": "Level", "levelID": 3, "levelName": "Test Yard", )" +
           fields + R"(}],
        "children": [
          {"name": "Floor", "position": [0, -2], "scale": [60, 2], "components": [
             {"type": "BoxCollider", "size": [1, 1]}, {"type": "Ground"},
             {"type": "SpriteRenderer", "sprite": "square"}],
           "children": [{"name": "Grass", "components": [{"type": "SpriteRenderer", "sprite": "grass_strip",
                                                           "color": "#00ff00"}]}]},
          {"name": "PropSlots", "children": [)" +
           slots + "]}]}";
}

struct LevelScene {
    TestPropHost* host = nullptr;
    // The new scene must come first, since the host is created in the active scene and installs
    // itself there. The props are registered before any test makes a level, because resets and
    // placements look them up by id.
    explicit LevelScene() {
        World::get().newScene("Gameplay");
        progress_link::resetForTests();
        host = createObject("Host")->addComponent<TestPropHost>();
        registerProps();
    }
    // Registers the JSON under the same path on each call, then instantiates what that path now
    // holds. Copies made earlier stay in the scene, so a test may hold two different levels at
    // once. The copy stands at the origin unrotated, so a slot's position in the JSON is also its
    // world position. Returns null if no copy was made.
    Level* make(const std::string& json) {
        registerJson("Levels/Test", json);
        GameObject* copy = instantiate(Resources::load("Levels/Test"), Vec3(0, 0, 0), Quat(1, 0, 0, 0));
        return copy ? copy->getComponent<Level>() : nullptr;
    }
    static void frame() { World::get().frame(1.0 / 60.0); }
};

// Destruction is only marked at first, so an object may still be found after destroy was asked
// for. Leaving out the marked ones counts just the props that will remain.
std::vector<Prop*> livingProps() {
    std::vector<Prop*> out;
    for (Prop* p : findObjectsOfType<Prop>(true))
        if (!p->gameObject()->destroyPending()) out.push_back(p);
    return out;
}

}  // namespace

// B is listed first although its name and its x of 5 both come after those of A at -5, so the
// expected order can only be that of the level's data.
TEST(Level, CreationFindsTheSlotsInOrderHidesThemAndTintsOnlyGroundSprites) {
    LevelScene s;
    Level* level = s.make(levelJson(slotNode("B", 5, 0) + "," + slotNode("A", -5, 0)));
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->placers.size(), 2u);
    EXPECT_TRUE(level->hasPlacers());
    EXPECT_EQ(level->placers[0]->gameObject()->name, "B");
    EXPECT_EQ(level->placers[1]->gameObject()->name, "A");
    for (auto& p : level->placers) EXPECT_FALSE(p->gameObject()->activeSelf());
    GameObject* floor = level->gameObject()->find("Floor");
    const Color grey(75 / 255.0f, 76 / 255.0f, 78 / 255.0f, 1);
    EXPECT_EQ(floor->getComponent<SpriteRenderer>()->color, grey);
    // The dressing on child sprites keeps its own colour.
    EXPECT_EQ(floor->find("Grass")->getComponent<SpriteRenderer>()->color, Color(0, 1, 0, 1));

    level->showPropPlacers();
    for (auto& p : level->placers) EXPECT_TRUE(p->gameObject()->activeSelf());
    level->hidePropPlacers();
    for (auto& p : level->placers) EXPECT_FALSE(p->gameObject()->activeSelf());

    // The camera's list must get the slots' game objects in the same order as `placers`.
    std::vector<Ref<GameObject>> camera;
    level->exportPropPlacers(camera);
    ASSERT_EQ(camera.size(), 2u);
    EXPECT_EQ(camera[0].get(), level->placers[0]->gameObject());

    Level* bare = s.make(levelJson(""));
    EXPECT_FALSE(bare->hasPlacers());
}

// A reset replaces the prop by a new object of the same id instead of moving the old one back, so
// nothing the launch did to the old prop can carry over.
TEST(PropSlot, ResettingASlotWithProp4GivesAFreshProp4ThereAndAnEmptySlotStaysEmpty) {
    LevelScene s;
    Level* level = s.make(levelJson(slotNode("Full", 7, 1) + "," + slotNode("Empty", -7, 1)));
    PropPlacer* full = level->placers[0].get();
    PropPlacer* empty = level->placers[1].get();
    full->placeProp(4);
    Prop* before = full->currentProp.get();
    ASSERT_NE(before, nullptr);
    // Far from the slot at (7, 1), so the position check below fails if the new prop appears where
    // the old one was left.
    before->transform()->setPosition({100, 100, 0});  // knocked away during a launch

    level->ResetLevel();
    Prop* after = full->currentProp.get();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->id, 4);
    EXPECT_TRUE(before->gameObject()->destroyPending());
    EXPECT_EQ(after->transform()->position(), full->transform()->position());
    EXPECT_FALSE(empty->currentProp);
    s.frame();
    EXPECT_EQ(livingProps().size(), 1u);
}

TEST(PropSlot, PlacingIntoAnOccupiedSlotDestroysThePreviousPropFirst) {
    LevelScene s;
    Level* level = s.make(levelJson(slotNode("Slot", 3, 1)));
    PropPlacer* slot = level->placers[0].get();
    slot->placeProp(4);
    Prop* first = slot->currentProp.get();
    slot->placeProp(2);
    EXPECT_TRUE(first->gameObject()->destroyPending());
    ASSERT_TRUE(slot->currentProp);
    EXPECT_EQ(slot->currentProp->id, 2);
    EXPECT_EQ(slot->currentProp->transform()->position(), slot->transform()->position());
    // "Nothing" empties it.
    Prop* second = slot->currentProp.get();
    // Two methods differ only in their first letter: placeProp takes a pool id, while PlaceProp
    // takes the prop itself, with null for none.
    slot->PlaceProp(nullptr);
    EXPECT_TRUE(second->gameObject()->destroyPending());
    EXPECT_FALSE(slot->currentProp);
    // Clearing every slot leaves no prop behind.
    slot->placeProp(4);
    level->clearProps();
    s.frame();
    EXPECT_TRUE(livingProps().empty());
}

TEST(PropSlot, APropMissingFromThePoolLeavesTheSlotEmptyWithALogLine) {
    LevelScene s;
    // The template puts a prop of id 9 (not in the pool) into the slot.
    std::string node = slotNode("Slot", 3, 1, R"(, "currentProp": "PropSlots/Slot/Built")");
    // Lands before the slot node's closing brace, making Built a child of the slot. The
    // `currentProp` path above is written from the level's root, not from the slot.
    node.insert(node.size() - 1, R"(, "children": [{"name": "Built", "components": [{"type": "Prop", "id": 9}]}])");
    Level* level = s.make(levelJson(node));
    PropPlacer* slot = level->placers[0].get();
    // Makes sure the path was resolved to the built prop; otherwise the empty slot after the reset
    // would prove nothing.
    ASSERT_TRUE(slot->currentProp);
    // Starts after the level is made, so the expected line must come from the reset.
    LogCapture log;
    level->ResetLevel();
    EXPECT_FALSE(slot->currentProp);
    EXPECT_TRUE(log.contains("Level Test Yard: prop 9 in Slot is not in the prop pool"));
    s.frame();
    EXPECT_TRUE(livingProps().empty()) << "no prop was made for it";
}

TEST(Level, ThePlayersPropsComeBackAsFreshCopiesInTheNextCopy) {
    LevelScene s;
    // The template itself puts a prop 2 into the second slot.
    std::string withBuilt = slotNode("Second", 10, 1, R"(, "currentProp": "PropSlots/Second/Built")");
    withBuilt.insert(withBuilt.size() - 1, R"(, "children": [{"name": "Built", "components": [{"type": "Prop", "id": 2}]}])");
    const std::string json = levelJson(slotNode("First", -10, 1) + "," + withBuilt + "," + slotNode("Third", 20, 1));
    Level* first = s.make(json);
    first->ResetLevel();
    ASSERT_TRUE(first->placers[1]->currentProp);
    EXPECT_EQ(first->placers[1]->currentProp->id, 2);
    // The player fills the first slot and empties the second.
    first->placers[0].get()->placeProp(4);
    first->placers[1]->PlaceProp(nullptr);
    // One entry per slot in slot order, with -1 for an empty one: the first holds prop 4, the
    // second was emptied, the third never had a prop. The position in the list is what ties an id
    // to its slot in the next copy.
    const std::vector<int32_t> kept = first->keptProps();
    EXPECT_EQ(kept, (std::vector<int32_t>{4, -1, -1}));
    Prop* old = first->placers[0]->currentProp.get();
    // The Ref turns false once its prop is gone, whereas the plain pointer would dangle after the
    // frame and must not be read.
    Ref<Prop> oldRef(old);
    destroy(first->gameObject());
    s.frame();
    EXPECT_FALSE(oldRef) << "a destroyed level takes its slots' props along";

    Level* next = s.make(json);
    // Must come before ResetLevel, which is the step that puts the carried ids into the slots.
    next->keepProps(kept);
    next->ResetLevel();
    ASSERT_TRUE(next->placers[0]->currentProp);
    EXPECT_EQ(next->placers[0]->currentProp->id, 4);
    EXPECT_EQ(next->placers[0]->currentProp->transform()->position(), Vec3(-10, 1, 0));
    EXPECT_FALSE(next->placers[1]->currentProp) << "the player's \"nothing\" wins over the template's prop";
    EXPECT_FALSE(next->placers[2]->currentProp);
    s.frame();
    EXPECT_EQ(livingProps().size(), 1u);
    // The carried list is used once: the copy's next reset is an ordinary one.
    next->ResetLevel();
    // The slot still has prop 4 because an ordinary reset remakes whatever the slot holds at that
    // moment.
    EXPECT_EQ(next->placers[0]->currentProp->id, 4);
}

TEST(Level, FaultsInItsDataAreMendedWithALogLineNamingIt) {
    struct Case {
        const char* what;
        std::string fields;
        std::string slots;
        const char* line;
    };
    // Ends with a comma so that a case can append its bounds directly.
    const std::string spawns = R"("noVehicleSpawn": [-10, 2, 0], "vehicleSpawn": [-12, 3, 0], )";
    const Case cases[] = {
        {"no spawn points", R"("xBound": [-5, 5], "yBound": [1, 4])", "", "Level Test Yard: no spawn points"},
        {"x bounds the wrong way", spawns + R"("xBound": [5, -5], "yBound": [1, 4])", "",
         "Level Test Yard: xBound minimum 5 is above its maximum -5; swapped"},
        {"y bounds the wrong way", spawns + R"("xBound": [-5, 5], "yBound": [4, 1])", "",
         "Level Test Yard: yBound minimum 4 is above its maximum 1; swapped"},
        {"a slot outside the level", "", slotNode("Inside", 0, 1) + "," + slotNode("Lost", 500, 1),
         "Level Test Yard: Lost at (500, 1) lies outside the level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case, and the capture starts before the level is made, so a line
        // counts whether creation or the reset logs it.
        LevelScene s;
        LogCapture log;
        Level* level = s.make(levelJson(c.slots, c.fields));
        ASSERT_NE(level, nullptr);
        level->ResetLevel();
        EXPECT_TRUE(log.contains(c.line));
        // Checked in every case, not just the swapped ones: [5, -5] must come out as [-5, 5], and
        // bounds already in order must stay in order.
        EXPECT_LE(level->xBound.x, level->xBound.y);
        EXPECT_LE(level->yBound.x, level->yBound.y);
    }
    LevelScene s;
    LogCapture log;
    Level* level = s.make(levelJson(slotNode("Inside", 0, 1) + "," + slotNode("Lost", 500, 1)));
    std::vector<Ref<GameObject>> camera;
    level->exportPropPlacers(camera);
    ASSERT_EQ(level->placers.size(), 1u) << "the lost slot takes no prop and is not framed";
    EXPECT_EQ(camera.size(), 1u);
    level->showPropPlacers();
    // showPropPlacers goes through `placers`, so a slot dropped from that list stays hidden.
    EXPECT_FALSE(level->gameObject()->find("PropSlots/Lost")->activeSelf());
    EXPECT_EQ(level->xBound, Vec2(-5, 5));
}

TEST(RandomHexagon, ScattersItsChildrenInsideTheBoundsFlatAndTurnedOnlyAboutZ) {
    LevelScene s;
    // xBound is given backwards on purpose: the obstacles must still land between -3 and 12.
    Level* level = s.make(levelJson("", R"("noVehicleSpawn": [-10, 2, 0], "xBound": [12, -3], "yBound": [2, 9])"));
    GameObject* group = createObject("HexaLevel1");
    auto* hexagons = group->addComponent<RandomHexagon>();
    for (int i = 0; i < 40; ++i) {
        GameObject* h = createObject("H" + std::to_string(i));
        h->transform()->setParent(group->transform(), false);
        // Each child starts off the plane at z 5 and tilted about x and y, so Reposition has to
        // flatten it actively.
        h->transform()->setLocalPosition({0, 0, 5});
        h->transform()->setLocalRotation(Quat(glm::vec3(0.4f, 0.3f, 0)));
    }
    // Placement is random, so three rounds of 40 children give 120 samples against the bounds.
    for (int round = 0; round < 3; ++round) {
        hexagons->Reposition(level);
        for (Transform* t : group->transform()->children()) {
            const Vec3 p = t->localPosition();
            EXPECT_GE(p.x, -3);
            EXPECT_LE(p.x, 12);
            EXPECT_GE(p.y, 2);
            EXPECT_LE(p.y, 9);
            EXPECT_EQ(p.z, 0);
            // A pure turn about z leaves this axis at (0, 0, 1). The starting tilt would give a z
            // of about cos 0.4 * cos 0.3 = 0.88 and fail.
            const Vec3 axis = t->localRotation() * Vec3(0, 0, 1);
            EXPECT_NEAR(axis.z, 1, 1e-5) << "a turn about z keeps the z axis";
        }
    }
}

TEST(RandomHexagon, AnEmptyGroupLogsOnceAndNoLevelMovesNothing) {
    LevelScene s;
    Level* level = s.make(levelJson(""));
    auto* empty = createObject("HexaLevel2")->addComponent<RandomHexagon>();
    LogCapture log;
    empty->Reposition(level);
    empty->Reposition(level);
    int lines = 0;
    // Each match adds 1, so two calls that both logged would give 2.
    for (const auto& l : log.lines()) lines += l.text.find("obstacle group HexaLevel2 has no obstacles") != std::string::npos;
    EXPECT_EQ(lines, 1);
    GameObject* group = createObject("HexaLevel3");
    auto* one = group->addComponent<RandomHexagon>();
    GameObject* h = createObject("H");
    h->transform()->setParent(group->transform(), false);
    h->transform()->setLocalPosition({1, 2, 0});
    one->Reposition(nullptr);
    EXPECT_EQ(h->transform()->localPosition(), Vec3(1, 2, 0));
}

TEST(RandomHexagon, ALevelsLookDressesItsGroupAndAPlainLevelGivesTheOwnLookBack) {
    LevelScene s;
    const std::string looks = R"("xBound": [0, 10], "yBound": [0, 5], "noVehicleSpawn": [-10, 2, 0], "obstacleLooks": [
        {"sprite": "obst_log", "size": [4, 1], "shape": "box", "color": "#a0ff00"},
        {"sprite": "obst_lantern", "size": [1.5, 2], "shape": "circle", "upright": true}])";
    Level* themed = s.make(levelJson("", looks));
    ASSERT_NE(themed, nullptr);
    // This replaces the registered template but not the themed copy, so the groups below can move
    // between the two levels.
    Level* plain = s.make(levelJson(""));
    auto group = [](const char* name, int look) {
        GameObject* g = createObject(name);
        auto* rh = g->addComponent<RandomHexagon>();
        rh->lookIndex = look;
        for (int i = 0; i < 3; ++i) {
            GameObject* o = createObject("O");
            o->transform()->setParent(g->transform(), false);
            // Three points, unlike the box's 4 or the circle's 8, so the point count alone tells
            // which outline an obstacle has.
            o->addComponent<PolygonCollider>()->points = {{0, 1}, {1, 0}, {0, -1}};
            GameObject* l = createObject("Look");
            l->transform()->setParent(o->transform(), false);
            l->transform()->setLocalScale({2.2f, 2.2f, 1});
            l->addComponent<SpriteRenderer>()->sprite = "hexagon";
        }
        return rh;
    };
    RandomHexagon* logs = group("Logs", 0);
    RandomHexagon* lanterns = group("Lanterns", 7);  // past the end: the last look
    // The second round dresses obstacles that already wear the look; the result must be the same,
    // with nothing piling up.
    for (int round = 0; round < 2; ++round) {
        logs->Reposition(themed);
        lanterns->Reposition(themed);
        for (Transform* o : logs->transform()->children()) {
            auto* pc = o->gameObject()->getComponent<PolygonCollider>();
            ASSERT_EQ(pc->points.size(), 4u) << "a box";
            EXPECT_NEAR(pc->points[2].x, 1.94f, 1e-4);  // half of 4, just inside the picture's outline
            auto* sr = o->getChild(0)->gameObject()->getComponent<SpriteRenderer>();
            EXPECT_EQ(sr->sprite, "obst_log");
            EXPECT_EQ(sr->size, Vec2(4, 1));
            EXPECT_FLOAT_EQ(sr->color.g, 1);
        }
        for (Transform* o : lanterns->transform()->children()) {
            EXPECT_EQ(o->gameObject()->getComponent<PolygonCollider>()->points.size(), 8u);
            // Uses the world rotation, which includes the parent obstacle's random turn, so the
            // picture must cancel that turn to stay upright.
            const Vec3 up = o->getChild(0)->rotation() * Vec3(0, 1, 0);
            EXPECT_NEAR(up.y, 1, 1e-4) << "the lantern hangs straight whatever its turn";
        }
    }
    // This level has no looks, so the group must restore the outline, sprite and scale it had
    // before it was first dressed.
    logs->Reposition(plain);
    for (Transform* o : logs->transform()->children()) {
        EXPECT_EQ(o->gameObject()->getComponent<PolygonCollider>()->points.size(), 3u);
        auto* sr = o->getChild(0)->gameObject()->getComponent<SpriteRenderer>();
        EXPECT_EQ(sr->sprite, "hexagon");
        EXPECT_EQ(sr->transform()->localScale(), Vec3(2.2f, 2.2f, 1));
    }
}

TEST(RandomHexagon, AnObstacleLookOfUnknownShapeOrSizeIsALoadError) {
    // In order: an unknown shape, a zero width, a height far too large, and a string where an
    // object is expected.
    for (const char* bad : {R"({"sprite": "x", "shape": "star"})", R"({"sprite": "x", "size": [0, 1]})",
                            R"({"sprite": "x", "size": [1, 1e9]})", R"("log")"}) {
        // Both are new on each pass, so an error text left from an earlier case can't satisfy the
        // check.
        ObstacleLook look;
        std::string err;
        EXPECT_FALSE(FieldTraits<ObstacleLook>::fromJson(look, Json::parse(bad), RefContext{}, err)) << bad;
        EXPECT_FALSE(err.empty());
    }
    ObstacleLook look;
    std::string err;
    ASSERT_TRUE(FieldTraits<ObstacleLook>::fromJson(
        look, Json::parse(R"({"sprite": "obst_rock", "size": [2, 3], "shape": "diamond"})"), RefContext{}, err));
    EXPECT_EQ(look.outline().size(), 5u);
    // Writing the look out and reading it back must give an equal one, so toJson may not lose a
    // field that the comparison covers.
    ObstacleLook back;
    ASSERT_TRUE(FieldTraits<ObstacleLook>::fromJson(back, FieldTraits<ObstacleLook>::toJson(look, RefContext{}), RefContext{}, err));
    EXPECT_EQ(back, look);
}

TEST(PropSlot, AShownSlotPulsesItsLook) {
    LevelScene s;
    std::string node = slotNode("Slot", 0, 1, R"(, "pulse": "PropSlots/Slot/Look")");
    node.insert(node.size() - 1, R"(, "children": [{"name": "Look", "scale": [2, 2]}])");
    Level* level = s.make(levelJson(node));
    // Needed because a new level hides its slots, and the pulse is expected of a shown one.
    level->showPropPlacers();
    Transform* look = level->gameObject()->find("PropSlots/Slot/Look")->transform();
    float lo = 100, hi = 0;
    // Samples 90 frames, or 1.5 seconds. The scale starts at 2 and must swing below 1.95 and above
    // 2.05 in that time, yet stay under 2.3.
    for (int i = 0; i < 90; ++i) {
        s.frame();
        lo = std::min(lo, look->localScale().x);
        hi = std::max(hi, look->localScale().x);
    }
    EXPECT_LT(lo, 1.95f);
    EXPECT_GT(hi, 2.05f);
    EXPECT_LT(hi, 2.3f);
}

}  // namespace td
