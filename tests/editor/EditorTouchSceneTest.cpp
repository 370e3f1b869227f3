// The touch gestures, the palette, undo and the keys on the editor scene's own file, templates
// and controller.
#include "editor/EditorFixture.h"

#include "engine/base/Transform.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSprite.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorHistory.h"
#include "game/editor/EditorScene.h"
#include "game/editor/GameEditorController.h"
#include "game/editor/ObjectChildren.h"
#include "game/editor/UIPanelCreatMap.h"

namespace td::editortest {

namespace {

// Plays on the real scene through injected input, so a gesture passes through the same input,
// camera and controller steps as a player's. Nothing takes effect until a frame runs, which is why
// the helpers pair each injection with one.
class TouchScene : public EditorTest {
protected:
    GameEditorController* gc = nullptr;

    // Input and Canvas get the same 1920 by 1080 size, so that a point from worldToScreen means
    // the same place to both. The scene is built after that, and the new map is opened last, since
    // the palette and the history are used with a map open.
    void SetUp() override {
        EditorTest::SetUp();
        Input::clear();
        Input::install();
        Input::setScreenSize({1920, 1080});
        Canvas::setScreenSizeOverride(Vec2(1920, 1080));
        World::get().newScene("editor");
        gc = buildEditor(*World::get().activeScene());
        ASSERT_NE(gc, nullptr);
        frames(3);
        openNewMapFromGallery();
        frames(3);
        ASSERT_NE(gc->idLevelCurrent, 0);  // a new map is open
        ASSERT_NE(UIPanelCreatMap::instance, nullptr);
        ASSERT_NE(EditorHistory::instance, nullptr);
    }
    // A failed ASSERT can end a test in the middle of a press, so the input state is cleared here
    // as well as in SetUp.
    void TearDown() override {
        Input::clear();
        Canvas::setScreenSizeOverride(std::nullopt);
        EditorTest::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
    }
    Camera* cam() const { return Camera::main(); }
    Vec2 screenOf(Vec3 w) const { return cam()->worldToScreen(Vec2(w.x, w.y)); }
    // The object placed last, or null on an empty map; callers check for null where the map may be
    // empty.
    GameObject* last() { return gc->map_current.empty() ? nullptr : gc->map_current.back().get(); }
    // The object must carry ObjectChildren; there is no null check.
    int32_t idOf(GameObject* g) { return g->getComponent<ObjectChildren>()->idObjectInMap; }
    // Asks the data layer afresh on each call, so it shows what was stored and not what the scene
    // holds at the moment.
    std::vector<ObjectMapInfo> file() { return GameDataEditorMode::GetLevelEditorMap(gc->idLevelCurrent); }
    // Drags with the mouse from the world point `from` by `by` world units in `steps` frames.
    void drag(Vec3 from, Vec3 by, int steps = 12) {
        // Both ends become screen points before the press, so the path stays fixed on the screen
        // even if the camera were to move.
        const Vec2 a = screenOf(from), b = screenOf(from + by);
        Input::injectPress(a);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            // The pointer goes in equal parts and reaches `b` on the last step: with 12 steps,
            // step 3 is a quarter of the way. The release then happens without a further jump.
            Input::injectMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
            frames(1);
        }
        Input::injectRelease(b);
        frames(2);
    }
    void key(SDL_Keycode k, bool ctrl = false) {
        // Ctrl goes down before the key and up after it, so the frame that sees the key press sees
        // the modifier as well.
        if (ctrl) Input::injectKeyDown(SDLK_LCTRL);
        Input::injectKeyDown(k);
        frames(1);
        Input::injectKeyUp(k);
        if (ctrl) Input::injectKeyUp(SDLK_LCTRL);
        frames(1);
    }
};

}  // namespace

TEST_F(TouchScene, ThePaletteOffersEveryItemAndDollWithItsPicture) {
    GameObject* palette = UIPanelCreatMap::instance->gameObject();
    for (size_t i = 0; i < gc->items.size(); ++i) {
        GameObject* e = palette->find("ListItem/Scroll/ContentItem/Item" + std::to_string(i));
        // ASSERT and not EXPECT, as the next line dereferences the entry.
        ASSERT_NE(e, nullptr) << i;
        EXPECT_FALSE(e->find("Picture")->getComponent<UiSprite>()->sprite.empty()) << i;
    }
    for (size_t i = 0; i < gc->list_doll.size(); ++i)
        EXPECT_NE(palette->find("ListRagling/Scroll/ContentRagling/Ragling" + std::to_string(i)), nullptr) << i;
}

TEST_F(TouchScene, UndoAndRedoWriteTheFilesAsTheOperationsDo) {
    UIPanelCreatMap::instance->OnClickItem(2);
    GameObject* block = last();
    ASSERT_NE(block, nullptr);
    const int32_t id = idOf(block);
    frames(2);
    // Moved away from the doll by a drag: the file keeps the creation's place until a save.
    const Vec3 start = block->transform()->position();
    drag(start, {6, 0, 0});
    EXPECT_NEAR(block->transform()->position().x, start.x + 6, 0.05);
    EXPECT_EQ(block->transform()->position().z, 0);
    EXPECT_NEAR(file().back().posObject.x, start.x, 1e-4);
    EditorHistory* h = EditorHistory::instance;
    // One step for the creation and one for the whole drag: its many moves make a single entry.
    ASSERT_EQ(h->size(), 2u);
    h->Undo();
    EXPECT_NEAR(block->transform()->position().x, start.x, 1e-3);
    h->Redo();
    EXPECT_NEAR(block->transform()->position().x, start.x + 6, 1e-3);
    // Delete, and undo it: the same object id comes back and its record is written again.
    UIPanelCreatMap::instance->OnClickBtnDelete();
    // From here on the object is looked up by its id, since `block` points to the one just
    // deleted.
    frames(1);
    EXPECT_EQ(gc->placed(id), nullptr);
    // The record stays in the file, marked as not existing, instead of being removed.
    EXPECT_FALSE(file().back().isExist);
    h->Undo();
    frames(1);
    ASSERT_NE(gc->placed(id), nullptr);
    EXPECT_TRUE(file().back().isExist);
    // The undo writes the dragged place, although the drag alone had left the file at the starting
    // x.
    EXPECT_NEAR(file().back().posObject.x, start.x + 6, 1e-3);
    // The restored object takes over its old record; a second one with the same id is not
    // appended.
    EXPECT_EQ(file().size(), 1u);
    // Undo everything: the creation's undo leaves a tombstone, as a deletion does.
    while (h->Undo()) frames(1);
    EXPECT_TRUE(gc->map_current.empty());
    ASSERT_EQ(file().size(), 1u);
    EXPECT_FALSE(file()[0].isExist);
    // The id counter does not go back with the undo, so the id of the tombstone is not handed out
    // again.
    EXPECT_EQ(gc->id_next_object, id + 1);
}

TEST_F(TouchScene, TheKeysStandInForTheButtons) {
    UIPanelCreatMap::instance->OnClickItem(6);  // a saw
    GameObject* saw = last();
    const int32_t first = idOf(saw);
    // Kept to compare by sign, so the test holds whichever way a new saw turns.
    const int32_t side = saw->getComponent<ObjectChildren>()->sawRotateHs;
    key(SDLK_r);
    EXPECT_EQ(saw->getComponent<ObjectChildren>()->sawRotateHs, -side);
    key(SDLK_d, true);
    ASSERT_EQ(gc->map_current.size(), 2u);
    // The copy takes the next id and becomes the selected object, so the Delete key below removes
    // the copy and not the first saw.
    EXPECT_EQ(gc->id_active_object, first + 1);
    key(SDLK_DELETE);
    EXPECT_EQ(gc->map_current.size(), 1u);
    // Undo takes back the deletion, giving two objects, and redo repeats it, giving one.
    key(SDLK_z, true);
    EXPECT_EQ(gc->map_current.size(), 2u);
    key(SDLK_y, true);
    EXPECT_EQ(gc->map_current.size(), 1u);
}

TEST_F(TouchScene, TheCameraNeverMovesDuringAnItemGesture) {
    UIPanelCreatMap::instance->OnClickItem(2);
    GameObject* block = last();
    frames(2);
    // Taken after the frames that follow the creation, so that any camera movement from opening
    // the map is not blamed on the gesture.
    const Vec3 camAt = cam()->transform()->position();
    const float size = cam()->orthographicSize;
    const Vec3 at = block->transform()->position();
    const Vec2 a = screenOf(at);
    Input::injectPress(a);
    frames(1);
    for (int i = 1; i <= 20; ++i) {
        Input::injectMove(a + Vec2(15.0f * i, 5.0f * i));
        // The wheel turns halfway through the drag, while the button is down; the zoom must ignore
        // it too.
        if (i == 10) Input::injectWheel({0, 2});
        frames(1);
        // Compared exactly after every step, so a brief shift that is undone later also fails.
        EXPECT_EQ(cam()->transform()->position(), camAt) << i;
        EXPECT_EQ(cam()->orthographicSize, size) << i;
    }
    Input::injectRelease(a + Vec2(300, 100));
    frames(2);
    // Then an empty spot pans the map again.
    const Vec2 empty = screenOf(camAt + Vec3(-12, 6, 0));
    Input::injectPress(empty);
    frames(1);
    Input::injectMove(empty + Vec2(100, 0));
    frames(1);
    Input::injectRelease(empty + Vec2(100, 0));
    frames(1);
    // Shows that the item gesture did not leave the camera locked; only the fact that x changed is
    // checked, not how far.
    EXPECT_NE(cam()->transform()->position().x, camAt.x);
}

}  // namespace td::editortest
