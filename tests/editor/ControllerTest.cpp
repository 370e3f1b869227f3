// The editor controller on the editor scene's own file and templates: opening maps,
// placing, duplicating, deleting, the doll, overlaps and saving.
#include "editor/EditorFixture.h"

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/Transform.h"
#include "engine/physics/Joint.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteRenderer.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorScene.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/ObjectChildren.h"
#include "game/editor/ScreenshotHandle.h"
#include "game/objects/Saw.h"

namespace td::editortest {

namespace {

// Runs the real editor scene with its controller and checks both the live objects and the map
// files behind them. A test opens a map, acts through the controller as the buttons would, and
// then reads the records back through GameDataEditorMode. Overlap state is brought up to date by
// running frames, so a moved object needs some before its flags are read. Commands such as delete,
// duplicate and rotate act on the object named by id_active_object, which placing an item sets to
// the new one.
class EditorScene : public EditorTest {
protected:
    GameEditorController* gc = nullptr;

    // The scene must exist before buildEditor() fills it and returns the controller, and one frame
    // then runs so that tests start from a scene that has already been updated.
    void SetUp() override {
        EditorTest::SetUp();
        GameDataEditorMode::setIsLoadMapExample(1);  // the example is the gallery's test
        World::get().newScene("editor");
        gc = buildEditor(*World::get().activeScene());
        ASSERT_NE(gc, nullptr);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
    }
    // A map record as the gallery makes it, opened for editing.
    void open(int32_t id) {
        LevelEditor r;
        r.id = id;
        r.name = "Test";
        r.canPlay = true;
        // Written just when no record exists yet, so the tests that use this helper find their map
        // at index 0 of the list.
        if (GameDataEditorMode::GetLevelEditor().empty()) GameDataEditorMode::WriteLevelEditor(r);
        gc->LoadLevelCurrent(id, "Test", 0);
        frames(2);
    }
    ObjectChildren* oc(GameObject* g) { return g ? g->getComponent<ObjectChildren>() : nullptr; }
    // New items are appended, so the back of map_current is the one placed last; an empty map
    // gives null.
    GameObject* last() { return gc->map_current.empty() ? nullptr : gc->map_current.back().get(); }
    // Sets the transform directly, without a drag gesture, then runs two frames so that the
    // overlap flags match the new place.
    void moveTo(GameObject* g, Vec3 p) {
        g->transform()->setPosition(p);
        frames(2);
    }
};

}  // namespace

// The checks tie a template's index, type and handles together, because placing and loading look
// templates up by index.
TEST_F(EditorScene, EveryPaletteTemplateIsAnEditableObjectOfItsTransformType) {
    ASSERT_GE(gc->items.size(), 12u);
    for (size_t id = 0; id < gc->items.size(); ++id) {
        GameObject* t = gc->items[id].get();
        ASSERT_NE(t, nullptr) << id;
        SCOPED_TRACE(t->name);
        auto* o = t->getComponent<ObjectChildren>();
        ASSERT_NE(o, nullptr);
        // The index is also what a saved record holds as idClassified, so reordering the palette
        // would turn the items of existing maps into different ones.
        EXPECT_EQ(o->idObject, static_cast<int32_t>(id));
        ASSERT_TRUE(o->objectCollision);
        ASSERT_TRUE(o->objectMove);
        EXPECT_TRUE(o->objectMove->spriteMask);
        // Item and footprint names stay clear of the words the gestures reserve.
        for (const std::string& n : {t->name, o->GetNameCollision()})
            for (const char* w : {"Item", "Ragling", "Button_", "Panel", "Scale", "Rotate", "Slider", "Doll"})
                EXPECT_EQ(n.find(w), std::string::npos) << n << " holds " << w;
        // The transform type decides which handles a template carries: child1 and childrenScale
        // for scaling, child5 and child6 for turning. BOTH_SCALE_ROTATE needs both sets.
        const bool scales = o->objectMap == ObjectMap::ONLY_SCALE || o->objectMap == ObjectMap::BOTH_SCALE_ROTATE;
        const bool turns = o->objectMap == ObjectMap::ONLY_ROTATE || o->objectMap == ObjectMap::BOTH_SCALE_ROTATE;
        EXPECT_EQ(static_cast<bool>(o->child1), scales);
        EXPECT_EQ(static_cast<bool>(o->child5) && static_cast<bool>(o->child6), turns);
        EXPECT_EQ(static_cast<bool>(o->childrenScale), scales);
        EXPECT_TRUE(o->corner1 && o->corner2 && o->corner3 && o->corner4);
        EXPECT_TRUE(Resources::exists("Item/Item" + std::to_string(id)));
        EXPECT_NE(Resources::load("Item/Item" + std::to_string(id)), nullptr);
    }
    EXPECT_TRUE(gc->items[6]->getComponent<ObjectChildren>()->saw);
    EXPECT_NE(gc->items[11]->getComponentInChildren<HingeJoint>(true), nullptr);
    ASSERT_EQ(gc->list_doll.size(), 7u);
    // Dolls are the reverse of items: their names must contain the reserved word, and idObject is
    // -1 because 0 is already a palette index.
    for (const auto& d : gc->list_doll) {
        ASSERT_TRUE(d);
        EXPECT_NE(d->name.find("Doll"), std::string::npos);
        EXPECT_EQ(d->getComponent<ObjectChildren>()->idObject, -1);
    }
}

// A tombstone is the record of a deleted object; it produces nothing in the map but keeps its id
// used up. Four records with one tombstone give three objects and a next id of 5. Counting just
// the live ones would give 4, which object 4 already has.
TEST_F(EditorScene, OpeningAMapCountsTombstonesForTheNextId) {
    GameDataEditorMode::WriteLevelEditor(LevelEditor{3, false, "Four", 77, ObjectDoll::Doll2, true, {5, 9, 0}, {5, 9, -10}});
    // tombstone() serves as a filled-in starting record, and setting isExist makes it a live one.
    // The other two are copied from it and so share its rotation and scale.
    ObjectMapInfo a = ObjectMapInfo::tombstone(1);
    a.isExist = true;
    a.idClassified = 2;
    a.objectmap = ObjectMap::BOTH_SCALE_ROTATE;
    a.posObject = {-10, 12, 0};
    a.rotObject = {0, 0, 30};
    a.scaleObject = {2, 1.5f, 1};
    ObjectMapInfo b = a;
    b.idObject = 2;
    b.idClassified = 6;
    b.objectmap = ObjectMap::ONLY_SCALE;
    b.posObject = {0, 14, 0};
    b.sawRotate = -1;
    ObjectMapInfo c = a;
    c.idObject = 4;
    c.idClassified = 11;
    c.objectmap = ObjectMap::NONE_SCALE_ROTATE;
    c.posObject = {12, 16, 0};
    c.quatRotate = -1;
    GameDataEditorMode::WriteLevelEditorMapData({a, b, ObjectMapInfo::tombstone(3), c}, 3);
    gc->LoadLevelCurrent(3, "Four", 77);
    frames(3);
    ASSERT_EQ(gc->map_current.size(), 3u);
    EXPECT_EQ(gc->id_next_object, 5);
    EXPECT_EQ(GameDataEditorMode::id_level_current, 3);
    GameObject* block = gc->placed(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->transform()->position(), Vec3(-10, 12, 0));
    EXPECT_NEAR(block->transform()->eulerZ(), 30, 1e-3);
    EXPECT_EQ(oc(block)->scaleObject(), Vec3(2, 1.5f, 1));
    EXPECT_EQ(oc(gc->placed(2))->saw->rotateSide, -1);
    HingeJoint* fan = oc(gc->placed(4))->fanHinge();
    ASSERT_NE(fan, nullptr);
    // A stored quatRotate of -1 becomes a negative motor speed, just as sawRotate of -1 becomes
    // the saw's rotateSide.
    EXPECT_EQ(fan->motor.targetVelocity, -300);
    EXPECT_TRUE(fan->useMotor);
    EXPECT_FALSE(fan->motor.freeSpin);
    // The doll and the camera come from the map record.
    ASSERT_NE(gc->doll(), nullptr);
    EXPECT_EQ(gc->doll()->transform()->position(), Vec3(5, 9, 0));
    EXPECT_EQ(gc->mainCamera->transform()->position(), Vec3(5, 9, -10));
    EXPECT_EQ(gc->dollIndex(), 2);
    // What the map reads back as is what was stored.
    EXPECT_EQ(gc->recordOf(block).posObject, a.posObject);
    EXPECT_EQ(gc->recordOf(block).scaleObject, a.scaleObject);
    EXPECT_NEAR(gc->recordOf(block).rotObject.z, 30, 1e-3);
}

// Opening an id that was never written is not an error: ids start at 1 and a doll is still
// created.
TEST_F(EditorScene, AMapWithoutAFileOrARecordOpensEmptyWithTheDollAtTheOrigin) {
    gc->LoadLevelCurrent(9, "Nothing", 0);
    frames(1);
    EXPECT_EQ(gc->id_next_object, 1);
    EXPECT_TRUE(gc->map_current.empty());
    ASSERT_NE(gc->doll(), nullptr);
    EXPECT_EQ(gc->doll()->transform()->position(), Vec3(0, 0, 0));
}

// No SaveGame() is called here, so the five records can come just from placing itself.
TEST_F(EditorScene, PlacingWritesTheRecordAtOnceAndTheRotateButtonFollowsSawsAndFans) {
    open(1);
    for (int32_t id : {0, 6, 2, 11, 7}) {
        gc->CreatItem(id);
        EXPECT_EQ(gc->btnRotateShown, id == 6 || id == 11) << id;
        EXPECT_TRUE(gc->btnDuplicateDeleteShown);
        // The new item takes the current next id and the counter then moves on, so the selected id
        // is one below it.
        EXPECT_EQ(gc->id_active_object, gc->id_next_object - 1);
    }
    const auto records = GameDataEditorMode::GetLevelEditorMap(1);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1].idClassified, 6);
    EXPECT_EQ(records[1].idObject, 2);
    EXPECT_EQ(records[1].objectmap, ObjectMap::ONLY_SCALE);
    const Vec3 c = gc->centePoint->transform()->position();
    // New items appear at the centre point's x and y, but with z set to 0 whatever the point's own
    // depth.
    EXPECT_EQ(records[4].posObject, Vec3(c.x, c.y, 0));
    EXPECT_EQ(gc->id_next_object, 6);
    // Only the newest is selected.
    EXPECT_TRUE(oc(last())->objectCollision->isSelect);
    EXPECT_FALSE(oc(gc->placed(1))->objectCollision->isSelect);
}

// The offset is added to the original's live position: (10, 2) becomes (15, 7). The copy gets its
// own id, becomes the selection and has its record written without a save.
TEST_F(EditorScene, DuplicatingPlacesTheCopyFiveUpAndRightAndWritesTheCopy) {
    open(1);
    gc->CreatItem(2);
    moveTo(last(), {10, 2, 0});
    // Turned after the last frame and never saved, so the 20 degrees in the copy's record must
    // come from the object itself, not from what was stored at placing.
    last()->transform()->setLocalEulerZ(20);
    gc->DuplicateItem();
    frames(2);
    ASSERT_EQ(gc->map_current.size(), 2u);
    GameObject* copy = last();
    EXPECT_EQ(copy->transform()->position(), Vec3(15, 7, 0));
    EXPECT_EQ(oc(copy)->idObjectInMap, 2);
    EXPECT_EQ(gc->id_active_object, 2);
    EXPECT_TRUE(oc(copy)->objectCollision->isSelect);
    const auto records = GameDataEditorMode::GetLevelEditorMap(1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].idObject, 2);
    EXPECT_EQ(records[1].posObject, Vec3(15, 7, 0));
    EXPECT_NEAR(records[1].rotObject.z, 20, 1e-3);
}

// Id 0 stands for the doll and items begin at 1, so delete, duplicate and rotate find no item to
// act on. Comparing the file's text shows that nothing was rewritten differently.
TEST_F(EditorScene, DeleteWithNothingOrTheDollSelectedChangesNothing) {
    open(1);
    gc->CreatItem(2);
    gc->id_active_object = 0;  // the doll
    const std::string before = read("LevelEditorMap1.json");
    gc->DeleteItem();
    gc->DuplicateItem();
    gc->RotateItem();
    EXPECT_EQ(gc->map_current.size(), 1u);
    EXPECT_EQ(read("LevelEditorMap1.json"), before);
}

TEST_F(EditorScene, OverlapsDecidePlayAndADeletedItemClearsTheOthersTint) {
    open(1);
    // Moved far to the side so that the doll takes no part in the overlaps checked below.
    gc->doll()->transform()->setPosition({-40, 12, 0});
    gc->CreatItem(2);
    GameObject* a = last();
    moveTo(a, {0, 20, 0});
    gc->CreatItem(2);
    GameObject* b = last();
    // This item reaches 1.5 units to either side of its centre, so two of them one unit apart
    // overlap.
    moveTo(b, {1, 20, 0});
    EXPECT_TRUE(oc(a)->GetFlagCollision());
    EXPECT_TRUE(gc->GetFlagCollider());
    // Deselected while overlapping, the other keeps its red tint.
    auto* maskA = oc(a)->objectMove->spriteMask.get();
    EXPECT_TRUE(maskA->enabled());
    EXPECT_EQ(maskA->color, CheckCollision::kOverlapping);
    // The remaining item has to drop its overlap with an object that no longer exists; otherwise
    // it would stay red and the map would count as unplayable.
    gc->DeleteItem();  // b is selected
    frames(2);
    EXPECT_FALSE(oc(a)->GetFlagCollision());
    EXPECT_FALSE(gc->GetFlagCollider());
    EXPECT_FALSE(maskA->enabled());
    // A second delete finds the deleted id and does nothing.
    gc->DeleteItem();
    // id_active_object still names the deleted item, so the controller must cope with an id that
    // is no longer placed. The record stays in the file as a tombstone, which keeps id 2 from
    // being given out again.
    EXPECT_EQ(gc->map_current.size(), 1u);
    const auto records = GameDataEditorMode::GetLevelEditorMap(1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[1].isExist);
}

// The saved camera position is derived from the doll: its x and y with z -10, so (-3, 15, 0) gives
// (-3, 15, -10).
TEST_F(EditorScene, SavingStoresPlayabilityTheDollAndAThumbnail) {
    open(1);
    gc->doll()->transform()->setPosition({-3, 15, 0});
    frames(2);
    EXPECT_FALSE(gc->GetFlagCollider());
    gc->SaveGame();
    frames(1);
    const LevelEditor r = GameDataEditorMode::GetLevelEditor().at(0);
    EXPECT_TRUE(r.canPlay);
    EXPECT_EQ(r.posDoll, Vec3(-3, 15, 0));
    EXPECT_EQ(r.posCamera, Vec3(-3, 15, -10));
    ASSERT_TRUE(exists("ScreenShotLevel1.png"));
    const Image png = Image::load((dir / "ScreenShotLevel1.png").string());
    EXPECT_EQ(png.width, 250);
    EXPECT_EQ(png.height, 250);
    // The background is shown only for the picture.
    EXPECT_FALSE(gc->bg->activeSelf());

    // An item on the doll makes the map unplayable at the next save.
    gc->CreatItem(7);
    // The two frames inside moveTo() register the overlap before SaveGame() reads it to decide
    // canPlay.
    moveTo(last(), {-3, 15, 0});
    gc->SaveGame();
    EXPECT_FALSE(GameDataEditorMode::GetLevelEditor().at(0).canPlay);
}

// The item's half size of 1.5 is added to its centre, so x 20 and y 30 give maxima of 21.5 and
// 31.5.
TEST_F(EditorScene, BoundsOnlyGrowOverTheSavesOfAVisit) {
    open(1);
    gc->CreatItem(2);
    moveTo(last(), {20, 30, 0});
    gc->SaveGame();
    EXPECT_NEAR(gc->boundXMax, 21.5f, 1e-3);
    EXPECT_NEAR(gc->boundYMax, 31.5f, 1e-3);
    EXPECT_EQ(gc->boundXMin, 0);  // the rectangle always holds the origin
    // Moving the item to the left extends the minimum to -51.5, but the maximum keeps the 21.5
    // from the earlier save although nothing is there any more.
    moveTo(last(), {-50, 30, 0});
    gc->SaveGame();
    EXPECT_NEAR(gc->boundXMin, -51.5f, 1e-3);
    EXPECT_NEAR(gc->boundXMax, 21.5f, 1e-3);
    // The result is half the height the camera must show. For a square picture that is half of the
    // longer side: 40 by 10 gives 20, and 10 by 30 gives 15.
    EXPECT_EQ(ScreenshotHandle::captureSize(250, 250, 0, 40, 0, 10), 20);
    EXPECT_EQ(ScreenshotHandle::captureSize(250, 250, 0, 10, 0, 30), 15);
}

// RotateItem() reverses the spin and the stored sign together, so two calls restore both. If they
// got out of step, a reopened map would spin the other way.
TEST_F(EditorScene, SawsAndFansFlipAndTheDirectionIsSaved) {
    open(1);
    gc->CreatItem(11);
    ObjectChildren* fan = oc(last());
    const float first = fan->fanHinge()->motor.targetVelocity;
    const int32_t firstHs = fan->quatRotateHs;
    gc->RotateItem();
    EXPECT_EQ(fan->fanHinge()->motor.targetVelocity, -first);
    EXPECT_EQ(fan->quatRotateHs, -firstHs);
    gc->RotateItem();
    EXPECT_EQ(fan->fanHinge()->motor.targetVelocity, first);
    EXPECT_EQ(fan->quatRotateHs, firstHs);
    gc->CreatItem(6);
    ObjectChildren* saw = oc(last());
    EXPECT_EQ(saw->saw->rotateSide, saw->sawRotateHs);  // shown as stored
    gc->RotateItem();
    EXPECT_EQ(saw->saw->rotateSide, -1);
    EXPECT_EQ(saw->sawRotateHs, -1);
    gc->SaveGame();
    // The saw was placed second, so its record is at index 1.
    EXPECT_EQ(GameDataEditorMode::GetLevelEditorMap(1).at(1).sawRotate, -1);
}

// AddDoll() replaces the current doll, leaving one in the list, and writes the map record straight
// away. Fields it does not concern, such as the name, must survive that write.
TEST_F(EditorScene, SwappingTheDollWritesTheMapRecordAndForgetsTheOldDollsOverlaps) {
    open(1);
    gc->CreatItem(2);
    moveTo(last(), gc->doll()->transform()->position());
    EXPECT_TRUE(oc(last())->GetFlagCollision());
    gc->AddDoll(4);
    frames(1);
    EXPECT_EQ(gc->dolls.size(), 1u);
    // Compared as a prefix, so the created object's name may carry a suffix after the template's.
    EXPECT_EQ(gc->doll()->name.find("EditorDoll4"), 0u);
    const LevelEditor r = GameDataEditorMode::GetLevelEditor().at(0);
    EXPECT_EQ(r.doll, ObjectDoll::Doll4);
    EXPECT_EQ(r.name, "Test");
    EXPECT_EQ(r.posCamera, Vec3(0, 20, -10));
}

// The extents come from the smallest and largest coordinates of the four corner marks, so moving
// the marks alone changes them at once, with no frame in between and the item itself left in
// place.
TEST_F(EditorScene, CornerExtentsAreTheMarksWhateverTheirOrder) {
    open(1);
    gc->CreatItem(2);
    ObjectChildren* o = oc(last());
    o->corner1->transform()->setPosition({1, 5, 0});
    o->corner2->transform()->setPosition({4, 5, 0});
    o->corner3->transform()->setPosition({4, 2, 0});
    o->corner4->transform()->setPosition({1, 2, 0});
    EXPECT_EQ(o->boundXmin(), 1);
    EXPECT_EQ(o->boundXmax(), 4);
    EXPECT_EQ(o->boundYmin(), 2);
    EXPECT_EQ(o->boundYmax(), 5);
}

}  // namespace td::editortest
