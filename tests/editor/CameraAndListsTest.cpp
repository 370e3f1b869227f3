// The editor camera's pan, pinch and wheel, its view bounds, and the palette lists' drag
// components.
#include "editor/TouchFixture.h"
#include "engine/ui/ScrollView.h"
#include "game/editor/Dragger.h"

namespace td::touchtest {

// Puts a PinchAndZoom over a 100 by 50 background and drives it with injected touches, wheel
// notches and mouse presses. Input is injected first and frames() then runs, so a gesture reaches
// the component step by step, and the tests read the result from the camera's position and
// orthographicSize. The expected numbers rest on a view 10 units high with 108 pixels to the unit,
// which puts the world origin under screen point (960, 540) at the start.
class CameraTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        GameObject* bgObject = createObject("Background");
        auto* bg = bgObject->addComponent<SpriteRenderer>();
        bg->size = {100, 50};  // the pan area is x -40..40, y -20..20
        // Kept inactive until bg and cameraMain are set, so the component first becomes active
        // with both in place.
        GameObject* z = createObject("PinchAndZoom");
        z->setActive(false);
        zoom = z->addComponent<PinchAndZoom>();
        zoom->bg = bg;
        zoom->cameraMain = camera;
        z->setActive(true);
    }
    Vec3 cam() const { return camera->transform()->position(); }
    PinchAndZoom* zoom = nullptr;
};

// ClampCamera keeps the whole view inside the pan area, not just its centre, so half the view is
// taken off each limit: y -1000 becomes -20 + 5 = -15. The z passed in, 3, is replaced by the
// camera's own -10.
TEST_F(CameraTest, ThePanAreaIsTheMiddleOfTheBackground) {
    EXPECT_FLOAT_EQ(zoom->minXmap, -40);
    EXPECT_FLOAT_EQ(zoom->maxXmap, 40);
    EXPECT_FLOAT_EQ(zoom->minYmap, -20);
    EXPECT_FLOAT_EQ(zoom->maxYmap, 20);
    const float halfWidth = 5 * camera->aspect();
    const Vec3 c = zoom->ClampCamera({1000, -1000, 3});
    EXPECT_FLOAT_EQ(c.x, 40 - halfWidth);
    EXPECT_FLOAT_EQ(c.y, -20 + 5);
    EXPECT_FLOAT_EQ(c.z, -10);
}

// The camera moves against the finger: 216 pixels to the left at 108 pixels a unit puts it at x 2.
TEST_F(CameraTest, OneFingerOnEmptyMapPansKeepingThePointUnderIt) {
    frames(2);
    Input::injectTouchBegin(0, {960, 540});
    frames();
    Input::injectTouchMove(0, {960 - 216, 540});  // two units to the left
    frames();
    EXPECT_NEAR(cam().x, 2, 1e-3);
    EXPECT_EQ(cam().z, -10);
    // The last step is 3756 pixels left of the start and 3540 below it, about 35 and 33 units,
    // which is past both limits, so the clamp decides where the camera stops.
    for (int i = 0; i < 60; ++i) {
        Input::injectTouchMove(0, {960 - 216 - 60.0f * i, 540 + 60.0f * i});
        frames();
    }
    Input::injectTouchEnd(0, Input::mousePosition());
    frames();
    // Stopped at the area's edges.
    EXPECT_NEAR(cam().x, 40 - 5 * camera->aspect(), 1e-3);
    EXPECT_NEAR(cam().y, 20 - 5, 1e-3);
    EXPECT_EQ(cam().z, -10);
}

// A held item takes the drag and also blocks the wheel, so neither position nor zoom may change
// until release() ends the hold.
TEST_F(CameraTest, TheCameraStaysStillWhileAnItemIsHeld) {
    Item a = item("Block", {0, 0, 0});
    frames(2);
    press({0, 0, 0});
    moveTo({2, 1, 0});
    Input::injectWheel({0, 3});
    frames();
    EXPECT_EQ(cam(), Vec3(0, 0, -10));
    EXPECT_EQ(camera->orthographicSize, 5);
    release();
    EXPECT_NEAR(a.at().x, 2, 1e-3);
    // Released, the wheel zooms again: 1.1 times per notch.
    Input::injectWheel({0, 3});
    frames();
    EXPECT_NEAR(camera->orthographicSize, 5 / (1.1f * 1.1f * 1.1f), 1e-3);
}

// Unclamped, 50 notches would give 5 / 1.1^50, about 0.04, so the lower bound of 1 applies.
TEST_F(CameraTest, PinchAndWheelStayWithinTheZoomBounds) {
    frames(2);
    Input::injectWheel({0, 50});
    frames();
    EXPECT_EQ(camera->orthographicSize, 1);
    // Two fingers closing from 1100 to 100 pixels apart zoom out eleven times, kept at 200.
    camera->orthographicSize = 100;
    Input::injectTouchBegin(0, {400, 540});
    Input::injectTouchBegin(1, {1500, 540});
    // This frame records the 1100 pixel gap as the start of the pinch before either finger moves;
    // the size asked for is then 100 * 11 = 1100, well over the bound.
    frames();
    Input::injectTouchMove(0, {900, 540});
    Input::injectTouchMove(1, {1000, 540});
    frames();
    EXPECT_EQ(camera->orthographicSize, 200);
    Input::injectTouchEnd(0, {900, 540});
    Input::injectTouchEnd(1, {1000, 540});
    frames(2);
    EXPECT_EQ(cam().x, 0);  // a view larger than the area looks at its middle
}

// The same drag and wheel that normally move the camera are ignored while the object in panelName
// is active. The finger is lifted before the panel is hidden, so just the new wheel input acts
// afterwards.
TEST_F(CameraTest, AShownPanelOrDialogStopsTheCamera) {
    GameObject* panel = createObject("PanelName");
    zoom->panelName = panel;
    frames(2);
    Input::injectTouchBegin(0, {960, 540});
    frames();
    Input::injectTouchMove(0, {600, 300});
    frames();
    Input::injectWheel({0, 2});
    frames();
    Input::injectTouchEnd(0, {600, 300});
    frames();
    EXPECT_EQ(cam(), Vec3(0, 0, -10));
    EXPECT_EQ(camera->orthographicSize, 5);
    panel->setActive(false);
    Input::injectWheel({0, 2});
    frames();
    EXPECT_NEAR(camera->orthographicSize, 5 / 1.21f, 1e-3);
}

// Where the touch begins decides: the 2 by 2 collider reaches 108 pixels from the centre, and the
// finger ends 260 pixels away, well off the control, yet the camera stays. isDrag holds that
// decision until the touch ends.
TEST_F(CameraTest, ADragStartingOnAControlDoesNotPan) {
    GameObject* slider = createObject("SliderChangeOrtho");
    slider->addComponent<BoxCollider>()->size = {2, 2, 0};
    frames(2);
    Input::injectTouchBegin(0, {960, 540});
    frames();
    EXPECT_TRUE(zoom->isDrag);
    Input::injectTouchMove(0, {700, 540});
    frames();
    Input::injectTouchEnd(0, {700, 540});
    frames();
    EXPECT_EQ(cam(), Vec3(0, 0, -10));
    EXPECT_FALSE(zoom->isDrag);
}

// The right mouse button pans by the same rule as one finger: 108 pixels to the left move the
// camera one unit to the right.
TEST_F(CameraTest, RightDragPansOnTheDesktop) {
    frames(2);
    Input::injectPress({960, 540}, Input::Right);
    frames();
    Input::injectMove({960 - 108, 540});
    frames();
    Input::injectRelease({960 - 108, 540}, Input::Right);
    frames();
    EXPECT_NEAR(cam().x, 1, 1e-3);
}

// ---- lists ----

class ListTest : public TouchTest {};

// Beyond a limit the list is pulled to that limit, and between the limits it stays where it was
// let go. The pull works on y and must leave the x of 5 alone.
TEST_F(ListTest, AListLetGoBeyondItsLimitsGlidesBackWithinATenthOfASecond) {
    GameObject* list = createObject("List");
    auto* d = list->addComponent<DraggerScrollRect>();
    d->rectList = list;
    d->limitUp = 0;
    d->limitDown = 1340;  // four maps, 335 apart
    struct Case {
        float releasedAt, endsAt;
    };
    for (const Case c : {Case{1500, 1340}, Case{-200, 0}, Case{700, 700}}) {
        list->transform()->setLocalPosition({5, c.releasedAt, 0});
        d->buttonVelocity = {2, 2, 2};
        frames(6);  // a tenth of a second: most of the way
        // Released at 1500, the list has 160 to travel and must be within 81 of 1340 after six
        // frames. The added 1 gives the third case, which has no distance to cover, some
        // tolerance.
        EXPECT_LT(std::fabs(list->transform()->localPosition().y - c.endsAt), 0.5f * std::fabs(c.releasedAt - c.endsAt) + 1)
            << c.releasedAt;
        frames(18);
        EXPECT_NEAR(list->transform()->localPosition().y, c.endsAt, 1) << c.releasedAt;
        EXPECT_NEAR(list->transform()->localPosition().x, 5, 0.1);
    }
    // While dragged it does not pull.
    list->transform()->setLocalPosition({0, 1500, 0});
    // The list is 160 past limitDown here, so it would glide back if onBeginDrag did not suspend
    // the pull.
    d->onBeginDrag({});
    frames(12);
    EXPECT_EQ(list->transform()->localPosition().y, 1500);
}

// Init() measures the spacing between buttons, so a single button yields 0 for both length and
// distance. With two, the gap of 100 + 60.7 = 160.7 is cut to the whole number 160, not rounded to
// 161.
TEST_F(ListTest, AStripMeasuresItsButtons) {
    GameObject* strip = createObject("Strip");
    auto* s = strip->addComponent<ScrollRectDrag>();
    GameObject* b0 = createObject("B0");
    s->bttn = {Ref<GameObject>(b0)};
    s->Init();
    EXPECT_EQ(s->bttnLength, 0);
    EXPECT_EQ(s->bttnDistance, 0);
    GameObject* b1 = createObject("B1");
    b0->transform()->setLocalPosition({0, 100, 0});
    b1->transform()->setLocalPosition({0, -60.7f, 0});
    s->bttn.push_back(b1);
    s->Init();
    EXPECT_EQ(s->bttnLength, 2);
    EXPECT_EQ(s->bttnDistance, 160);
}

// The scroll view claims the first finger, and isZoom stays false for as long as that drag lasts.
// A second finger must not turn the drag into a pinch; isZoom comes back once both fingers are up.
TEST_F(ListTest, DraggingAListKeepsTheCameraStillEvenWhenASecondFingerPinches) {
    GameObject* canvasObject = createObject("Canvas");
    canvasObject->addComponent<Canvas>();
    GameObject* view = createObject("ListItem");
    view->transform()->setParent(canvasObject->transform(), false);
    view->addComponent<Widget>()->size = {400, 800};
    auto* sv = view->addComponent<ScrollView>();
    GameObject* content = createObject("Content");
    content->transform()->setParent(view->transform(), false);
    content->addComponent<Widget>()->size = {400, 2000};
    content->addComponent<Dragger>();
    sv->content = content;
    GameObject* z = createObject("PinchAndZoom");
    auto* zoom = z->addComponent<PinchAndZoom>();
    zoom->cameraMain = camera;
    frames(2);
    Input::injectTouchBegin(0, {960, 540});
    frames();
    for (int i = 1; i <= 5; ++i) {
        Input::injectTouchMove(0, {960, 540 - 20.0f * i});
        frames();
    }
    EXPECT_TRUE(sv->isDragging());
    EXPECT_FALSE(zoom->isZoom);
    // The second finger lands beside the 400 wide list and moves away from the first, which would
    // zoom in if the camera were listening.
    Input::injectTouchBegin(1, {1500, 540});
    frames();
    Input::injectTouchMove(1, {1800, 540});
    frames();
    EXPECT_EQ(camera->orthographicSize, 5);
    EXPECT_EQ(camera->transform()->position(), Vec3(0, 0, -10));
    Input::injectTouchEnd(0, {960, 440});
    Input::injectTouchEnd(1, {1800, 540});
    frames(2);
    EXPECT_TRUE(zoom->isZoom);
}

}  // namespace td::touchtest
