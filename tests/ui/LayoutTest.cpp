/*
 * Checks where widgets end up on screen and which of them a touch reaches. The first half sets
 * anchors, transforms and grids and compares the resulting rects or positions with values worked
 * out by hand. The second half places overlapping buttons, scroll views and dialogs and asks UiHit
 * what lies under a point, topmost first. Canvas points have their origin at the centre with y up;
 * screen rects start at the top left with y down, so the expected numbers convert between the two.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiHit.h"
#include "ui/UiFixture.h"

namespace td {
namespace {

using test::UiTest;

// Takes the left and top edges in screen pixels, then the size. The tolerance of 0.01 absorbs
// float rounding from fractional scales such as 600 / 1080.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.w, w, 0.01f);
    EXPECT_NEAR(r.h, h, 0.01f);
}

// The canvas stays 1080 units high on each screen here, so scale is height / 1080 and the width in
// units is whatever remains: 800 x 600 gives 0.5556 and 800 / 0.5556 = 1440.
TEST_F(UiTest, CanvasMatchesHeightAndAnchorsFollowTheScreen) {
    struct Case {
        Vec2 screen;
        float scale, width;
    };
    const Case cases[] = {{{1920, 1080}, 1, 1920}, {{1280, 720}, 2.0f / 3, 1920}, {{2340, 1080}, 1, 2340}, {{800, 600}, 600.0f / 1080, 1440}};
    GameObject* corner = widget("Corner", nullptr, {20, -10}, {100, 50});
    Widget* cw = corner->getComponent<Widget>();
    cw->anchorMin = cw->anchorMax = {1, 1};  // top-right corner
    // With the pivot at the top right too, the offset moves that corner: the left edge is 20 - 100
    // = -80 units from the screen's right side and the top is 10 units down.
    cw->pivot = {1, 1};
    GameObject* centre = widget("Centre", nullptr, {0, 0}, {200, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        // No frame runs between this and the checks, so scale, size and rects must follow the new
        // screen straight away.
        Canvas::setScreenSizeOverride(c.screen);
        EXPECT_NEAR(canvas->scale(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->size().x, c.width, 0.01f);
        EXPECT_NEAR(canvas->size().y, 1080, 0.01f);
        float s = c.scale;
        // 20 units right of and 10 below the top-right corner: partly off screen, by design.
        expectRect(cw->screenRect(), c.screen.x - 80 * s, 10 * s, 100 * s, 50 * s);
        expectRect(centre->getComponent<Widget>()->screenRect(), c.screen.x / 2 - 100 * s, c.screen.y / 2 - 50 * s, 200 * s, 100 * s);
    }
}

TEST_F(UiTest, StretchedChildrenRotationAndScale) {
    GameObject* panel = widget("Panel", nullptr, {100, 0}, {400, 200});
    GameObject* fill = widget("Fill", panel, {0, 0}, {0, 0});
    fill->getComponent<Widget>()->stretchToParent();
    // The zero size is replaced by the panel's: centre x 960 + 100, minus half of 400, gives a
    // left edge of 860.
    expectRect(fill->getComponent<Widget>()->screenRect(), 960 + 100 - 200, 540 - 100, 400, 200);
    // A plain object (no widget) passes its parent's rect on, with its own transform.
    GameObject* group = createObject("Group");
    group->transform()->setParent(panel->transform(), false);
    group->transform()->setLocalScale({2, 2, 1});
    GameObject* inner = widget("Inner", group, {10, 0}, {20, 20});
    // The group doubles both offset and size: 10 becomes 20 and 20 becomes 40, so the centre is at
    // x 1080 and the left edge at 1060.
    expectRect(inner->getComponent<Widget>()->screenRect(), 960 + 100 + 20 - 20, 540 - 20, 40, 40);
    // A quarter turn swaps the bounds' width and height.
    panel->transform()->setLocalEulerZ(90);
    // The turn is about the centre at (1060, 540), which stays put, so the 200 x 400 bounds start
    // at (960, 340).
    expectRect(panel->getComponent<Widget>()->screenRect(), 960 + 100 - 100, 540 - 200, 200, 400);
}

// One grid set-up with the expected cell centres, in child order and relative to the grid. Zero
// columns means a single row.
struct GridCase {
    int count, columns;
    Vec2 pivot;
    std::vector<Vec2> expected;
};

TEST_F(UiTest, GridLaysOutChildrenInOrder) {
    // Cells are 100 x 80. With the pivot at the top left the first centre is (50, -40), and item 3
    // of a three-column grid wraps to (50, -120). With a central pivot, two items in three columns
    // form a block 200 wide, so they sit at -50 and 50.
    const GridCase cases[] = {
        {1, 3, {0, 1}, {{50, -40}}},
        {3, 3, {0, 1}, {{50, -40}, {150, -40}, {250, -40}}},
        {5, 3, {0, 1}, {{50, -40}, {150, -40}, {250, -40}, {50, -120}, {150, -120}}},
        {4, 1, {0, 1}, {{50, -40}, {50, -120}, {50, -200}, {50, -280}}},
        {4, 0, {0, 1}, {{50, -40}, {150, -40}, {250, -40}, {350, -40}}},  // one row
        {2, 3, {0.5f, 0.5f}, {{-50, 0}, {50, 0}}},                          // a short row centres
        {4, 2, {0.5f, 0.5f}, {{-50, 40}, {50, 40}, {-50, -40}, {50, -40}}},
        {0, 3, {0, 1}, {}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " items, " << c.columns << " columns");
        GameObject* g = widget("Grid", nullptr, {0, 0}, {0, 0});
        Grid* grid = g->addComponent<Grid>();
        grid->cellSize = {100, 80};
        grid->columns = c.columns;
        grid->pivot = c.pivot;
        std::vector<GameObject*> items;
        // Starts far from any cell, so an item the grid fails to move is caught.
        for (int i = 0; i < c.count; ++i) items.push_back(widget("Item" + std::to_string(i), g, {999, 999}, {90, 70}));
        GameObject* hidden = widget("Hidden", g, {5, 5}, {10, 10});
        hidden->setActive(false);
        // For five items it goes to index 2; if it used up a cell, the items after it would be one
        // place off.
        hidden->transform()->setSiblingIndex(c.count / 2);  // an inactive child in the middle takes no cell
        grid->relayout();
        for (int i = 0; i < c.count; ++i) {
            Vec2 p = items[static_cast<size_t>(i)]->getComponent<Widget>()->positionInParent();
            EXPECT_NEAR(p.x, c.expected[static_cast<size_t>(i)].x, 1e-3f) << "item " << i;
            EXPECT_NEAR(p.y, c.expected[static_cast<size_t>(i)].y, 1e-3f) << "item " << i;
        }
        // The inactive child is not moved either: it keeps the x it was created with.
        EXPECT_FLOAT_EQ(hidden->transform()->localPosition().x, 5);
        Vec2 block = g->getComponent<Widget>()->size;
        // The grid sizes itself to the cells in use, not to the columns allowed: five items in
        // three columns make two rows, so 300 x 160. An empty grid is 0 x 0, and the zero test
        // keeps the row count from dividing by zero.
        int cols = c.count == 0 ? 0 : (c.columns > 0 ? std::min(c.columns, c.count) : c.count);
        int rows = cols == 0 ? 0 : (c.count + cols - 1) / cols;
        EXPECT_FLOAT_EQ(block.x, 100.0f * cols);
        EXPECT_FLOAT_EQ(block.y, 80.0f * rows);
        destroy(g);
        frames(1);
    }
}

// Two buttons that overlap in part: Below spans x -100 to 100 and Above x -50 to 150, both y -50
// to 50. So (60, 0) lies in both and (-90, 0) only in Below.
class HitTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        below = widget("Below", nullptr, {0, 0}, {200, 100});
        below->addComponent<Button>();
        above = widget("Above", nullptr, {50, 0}, {200, 100});
        above->addComponent<Button>();
    }
    GameObject* topAt(Vec2 canvasPoint) { return UiHit::topmost(screen(canvasPoint)); }
    GameObject *below = nullptr, *above = nullptr;
};

TEST_F(HitTest, TopmostTouchableShownWidgetWins) {
    struct Case {
        const char* what;
        // Runs after the world has been rebuilt. The lambdas reach below and above through the
        // fixture, so they see the new objects and not those that existed when the table was made.
        std::function<void()> change;
        Vec2 point;
        const char* expected;  // nullptr: nothing
    };
    const Case cases[] = {
        {"later sibling is on top", [] {}, {60, 0}, "Above"},
        {"only the lower one there", [] {}, {-90, 0}, "Below"},
        {"outside both", [] {}, {0, 300}, nullptr},
        {"hidden", [&] { above->getComponent<Widget>()->visible = false; }, {60, 0}, "Below"},
        {"untouchable button", [&] { above->getComponent<Button>()->setTouchable(false); }, {60, 0}, "Below"},
        {"inactive", [&] { above->setActive(false); }, {60, 0}, "Below"},
        {"hidden parent hides the subtree",
         [&] {
             // Below keeps its own visible flag and is hidden only through its parent. Above is
             // hidden as well, or it would answer at this point and mask the result.
             GameObject* p = widget("HiddenParent", nullptr, {0, 0}, {10, 10});
             p->getComponent<Widget>()->visible = false;
             below->transform()->setParent(p->transform(), false);
             above->getComponent<Widget>()->visible = false;
         },
         {60, 0}, nullptr},
        {"a label on top does not take touches",
         [&] { widget("Caption", nullptr, {60, 0}, {300, 300})->addComponent<Label>()->text = "x"; }, {60, 0}, "Above"},
        {"a touchable backdrop does",
         [&] { widget("Backdrop", nullptr, {60, 0}, {300, 300})->getComponent<Widget>()->touchable = true; }, {60, 0},
         "Backdrop"},
        {"a sibling order change", [&] { above->transform()->setSiblingIndex(0); }, {60, 0}, "Below"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changes such as reparenting or hiding would otherwise carry over into the next case.
        World::get().reset();
        SetUp();
        c.change();
        GameObject* hit = topAt(c.point);
        EXPECT_EQ(hit ? hit->name : std::string("(none)"), c.expected ? std::string(c.expected) : std::string("(none)"));
    }
}

TEST_F(HitTest, ClippedChildrenAndModalDialogs) {
    GameObject* view = widget("View", nullptr, {0, 300}, {200, 100});
    view->addComponent<ScrollView>();
    GameObject* content = widget("Content", view, {0, 0}, {200, 1000});
    // The view shows canvas y 250 to 350, while the item is centred at 300 - 150 = 150 and spans
    // 100 to 200, wholly below it.
    GameObject* item = widget("Item", content, {0, -150}, {200, 100});
    item->addComponent<Button>();
    // The item lies below the viewport: clipped away there, so the press reaches nothing.
    EXPECT_EQ(topAt({0, 150}), nullptr);
    // Scrolling by hand: raising the content by 150 brings the item's centre to y 300, the middle
    // of the view.
    content->transform()->setLocalPosition({0, 150, 0});
    EXPECT_EQ(topAt({0, 300}), item);

    // Spans y -400 to -200, so the point (60, 0) tested below is outside its rect and reaches it
    // only because the dialog is modal.
    GameObject* dlg = widget("Dialog", nullptr, {0, -300}, {300, 200});
    dlg->addComponent<Dialog>();
    GameObject* ok = widget("Ok", dlg, {0, 0}, {100, 50});
    ok->addComponent<Button>();
    EXPECT_EQ(topAt({0, -300}), ok);
    EXPECT_EQ(topAt({60, 0}), dlg);  // the dim backdrop swallows presses on what lies beneath
    auto under = UiHit::widgetsUnder(screen({60, 0}));
    // The two buttons at this point are left out: the list ends at the dialog.
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0], dlg);
    under = UiHit::widgetsUnder(screen({0, -300}));
    ASSERT_EQ(under.size(), 2u);
    EXPECT_EQ(under[0], ok);
    EXPECT_EQ(under[1], dlg);
    // Once hidden, the dialog must stop blocking without a frame having to pass.
    dlg->getComponent<Dialog>()->hide();
    under = UiHit::widgetsUnder(screen({60, 0}));
    ASSERT_EQ(under.size(), 2u);  // topmost first
    EXPECT_EQ(under[0], above);
    EXPECT_EQ(under[1], below);
}

TEST_F(HitTest, PointerQueriesNameWidgetsAboveTheWorld) {
    // A map item under the buttons, in the world at the origin.
    GameObject* item = createObject("Item12");
    // Reaches 2 units from the origin in x and y, so the world point (0, 0) hits it and (50, 50)
    // does not.
    item->addComponent<BoxCollider>()->size = {4, 4, 1};
    frames(1);
    // The screen point and the world point are passed separately, so each can be aimed or missed
    // on its own. Widgets are listed before world objects.
    auto names = UiHit::namesUnder(screen({60, 0}), {0, 0});
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Above");
    EXPECT_EQ(names[1], "Below");
    EXPECT_EQ(names[2], "Item12");
    // Away from the buttons only the world answers; away from the item, nothing.
    EXPECT_EQ(UiHit::namesUnder(screen({0, 400}), {0, 0}), std::vector<std::string>{"Item12"});
    EXPECT_TRUE(UiHit::namesUnder(screen({0, 400}), {50, 50}).empty());
    // A modal dialog keeps the world out of it.
    widget("Dialog", nullptr, {0, 0}, {10, 10})->addComponent<Dialog>();
    EXPECT_EQ(UiHit::namesUnder(screen({0, 400}), {0, 0}), std::vector<std::string>{"Dialog"});
    // The dialog is still open here, yet a point that is not a number matches neither its backdrop
    // nor the world.
    EXPECT_TRUE(UiHit::namesUnder({NAN, NAN}, {NAN, NAN}).empty());
}

}  // namespace
}  // namespace td
