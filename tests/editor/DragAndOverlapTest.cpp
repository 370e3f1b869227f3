// Selecting, dragging and the overlap bookkeeping of placed items.
#include "editor/TouchFixture.h"

namespace td::touchtest {

TD_REGISTER_COMPONENT(TestIdentity)

namespace {
bool has(const std::vector<std::string>& calls, const std::string& c) {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
}
}  // namespace

TEST_F(TouchTest, PressSelectsAndDragsWithTheGrabOffsetAtDepthZero) {
    Item a = item("Block", {1, 1, 0}, {2, 2}, 7);
    frames(2);
    // Grab half a unit right of the centre: the item keeps that offset under the pointer.
    press({1.5f, 1, 0});
    EXPECT_EQ(host.active, 7);
    EXPECT_TRUE(a.move->isBeingHeld);
    EXPECT_TRUE(a.check->isSelect);
    EXPECT_TRUE(a.mask->enabled());
    EXPECT_TRUE(has(host.calls, "ActiveBtn 1"));
    EXPECT_FALSE(EditorPointer::cameraInput());
    moveTo({3.5f, -2, 0});
    EXPECT_NEAR(a.at().x, 3, 1e-3);
    EXPECT_NEAR(a.at().y, -2, 1e-3);
    EXPECT_EQ(a.at().z, 0);
    release();
    EXPECT_FALSE(a.move->isBeingHeld);
    EXPECT_TRUE(EditorPointer::cameraInput());
}

TEST_F(TouchTest, SnapPutsMovesOnTheHalfUnitGrid) {
    Item a = item("Block", {0, 0, 0});
    frames(2);
    EditorSnap::enabled = true;
    drag({0, 0, 0}, {1.3f, 0.8f, 0});
    EXPECT_NEAR(a.at().x, 1.5f, 1e-4);
    EXPECT_NEAR(a.at().y, 1.0f, 1e-4);
}

TEST_F(TouchTest, TapOnEmptyMapDeselectsEverything) {
    Item a = item("Block", {0, 0, 0});
    frames(2);
    press({0, 0, 0});
    release();
    host.calls.clear();
    press({4, 4, 0});
    release();
    EXPECT_TRUE(has(host.calls, "DisableMask -1"));
    EXPECT_TRUE(has(host.calls, "ActiveBtn 0"));
    EXPECT_TRUE(has(host.calls, "ActiveBtnRotate 0"));
    EXPECT_FALSE(a.check->isSelect);
    EXPECT_FALSE(a.mask->enabled());
}

TEST_F(TouchTest, PressesOnControlsNeverMoveAnItem) {
    Item a = item("Block", {0, 0, 0});
    // A button over the item (a widget), and a scene object named like an editor control.
    GameObject* canvasObject = createObject("Canvas");
    canvasObject->addComponent<Canvas>();
    GameObject* button = createObject("Button_Delete");
    button->transform()->setParent(canvasObject->transform(), false);
    auto* w = button->addComponent<Widget>();
    w->size = {300, 300};
    w->touchable = true;
    const Vec2 centre = screenOf({0, 0, 0});
    w->setAnchoredPosition({centre.x - 960, 540 - centre.y});
    frames(2);
    drag({0, 0, 0}, {3, 3, 0});
    EXPECT_NEAR(a.at().x, 0, 1e-4);
    EXPECT_FALSE(a.move->isBeingHeld);
    button->setActive(false);
    // The zoom slider lying in the world under the pointer is a control too.
    GameObject* slider = createObject("SliderChangeOrtho");
    slider->addComponent<BoxCollider>()->size = {1, 1, 0};
    frames(2);
    drag({0, 0, 0}, {3, 3, 0});
    EXPECT_NEAR(a.at().x, 0, 1e-4);
}

TEST_F(TouchTest, KinematicFootprintsReportOverlapsAndStaticOnesDoNot) {
    // Items never move under physics; their roots are kinematic bodies so that the physics
    // layer reports their footprints overlapping (two static colliders never report).
    Item a = item("Block", {0, 0, 0});
    Item b = item("Ramp", {1, 0, 0}, {2, 2}, 2);
    Item c = item("StaticA", {10, 0, 0}, {2, 2}, 3, false, false);
    Item d = item("StaticB", {11, 0, 0}, {2, 2}, 4, false, false);
    frames(3);
    EXPECT_EQ(a.check->listCollision, std::vector<std::string>{"Ramp"});
    EXPECT_EQ(b.check->listCollision, std::vector<std::string>{"Block"});
    EXPECT_TRUE(c.check->listCollision.empty());
    EXPECT_TRUE(d.check->listCollision.empty());
    EXPECT_TRUE(a.mask->enabled());
    EXPECT_EQ(a.mask->color, CheckCollision::kOverlapping);
}

TEST_F(TouchTest, DraggingThroughTurnsBothRedThenTheDraggedGreenAndTheOtherClear) {
    Item a = item("Block", {-4, 0, 0}, {1, 1}, 1);
    Item b = item("Ramp", {0, 0, 0}, {1, 1}, 2);
    frames(2);
    Input::injectPress(screenOf({-4, 0, 0}));
    frames();
    bool bothRed = false;
    for (int i = 1; i <= 40; ++i) {
        Input::injectMove(screenOf({-4.0f + 8.0f * i / 40.0f, 0, 0}));
        frames();
        if (a.check->isStillCollison() && b.check->isStillCollison())
            bothRed = bothRed || (a.mask->color == CheckCollision::kOverlapping && b.mask->enabled() &&
                                  b.mask->color == CheckCollision::kOverlapping);
    }
    Input::injectRelease(screenOf({4, 0, 0}));
    frames(2);
    EXPECT_TRUE(bothRed);
    EXPECT_FALSE(a.check->isStillCollison());
    EXPECT_TRUE(a.mask->enabled());
    EXPECT_EQ(a.mask->color, CheckCollision::kClear);
    EXPECT_FALSE(b.mask->enabled());
}

TEST_F(TouchTest, OverlapsCountPerNameWithDuplicates) {
    Item a = item("Block", {0, 0, 0}, {4, 2}, 1);
    item("Spike", {-1, 0, 0}, {1, 1}, 2);
    Item s2 = item("Spike", {1, 0, 0}, {1, 1}, 3);
    frames(3);
    EXPECT_EQ(a.check->listCollision, (std::vector<std::string>{"Spike", "Spike"}));
    // One spike leaves: one entry goes, the other overlap still counts.
    drag({-1, 0, 0}, {-1, 4, 0});
    frames(2);
    EXPECT_EQ(a.check->listCollision, std::vector<std::string>{"Spike"});
    EXPECT_EQ(a.mask->color, CheckCollision::kOverlapping);
    // A deleted item reports no leaving: the controller removes its name from the others.
    destroy(s2.root);
    frames();
    a.check->RemoveNameCheckMask("Spike");
    EXPECT_FALSE(a.check->isStillCollison());
    EXPECT_FALSE(a.mask->enabled());  // not selected: the tint goes
    a.check->RemoveNameCheckMask("Spike");  // nothing left to remove: nothing changes
    EXPECT_FALSE(a.mask->enabled());
}

TEST_F(TouchTest, ThePressOnTheDollReachesTheSelectedItemBeneath) {
    Item a = item("Block", {0, 0, 0}, {4, 4}, 5);
    Item doll = item("DollFootprint", {0.2f, 0, 0}, {1, 2}, 0);
    doll.root->name = "Doll";
    doll.root->addComponent<CheckCollisonDoll>();
    frames(2);
    // The block is selected: a press on the doll standing on it drags the block.
    press({1.5f, 1.5f, 0});
    release();
    press({0.2f, 0, 0});
    EXPECT_TRUE(a.move->isBeingHeld);
    EXPECT_FALSE(doll.move->isBeingHeld);
    moveTo({1.2f, 0, 0});
    release();
    EXPECT_NEAR(a.at().x, 1, 1e-3);
    EXPECT_NEAR(doll.at().x, 0.2f, 1e-3);
    // With nothing selected a press on the doll drags the doll, without delete or duplicate.
    press({-4, 4, 0});
    release();
    host.calls.clear();
    press({0.2f, 0, 0});
    EXPECT_TRUE(doll.move->isBeingHeld);
    EXPECT_TRUE(has(host.calls, "ActiveBtn 0"));
    EXPECT_TRUE(has(host.calls, "ActiveBtnRotate 0"));
    EXPECT_EQ(host.active, 0);
    release();
}

}  // namespace td::touchtest
