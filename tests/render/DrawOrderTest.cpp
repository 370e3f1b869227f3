/*
 * Draws small scenes and reads single pixels back to find out what ended up on top. A test places
 * sprites, cameras or overlays, calls frame(), and compares colours within a tolerance. Pixel
 * positions rest on a frame of 80 x 60 with 10 pixels a unit, so world 0,0 lies at pixel 40,30.
 * Cameras draw the sprites first, and overlays follow in pixel coordinates.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "tests/render/RenderFixture.h"

namespace td::test {
namespace {

class DrawOrderTest : public RenderTest {};

// Two squares on the same spot; which colour shows where they overlap.
TEST_F(DrawOrderTest, SortingOrderThenDepthThenCreation) {
    struct Case {
        const char* what;
        int orderA;
        float zA;
        int orderB;
        float zB;
        bool aOnTop;
    };
    // a is made before b, so the last row goes to b. A smaller z is nearer, but depth matters just
    // between equal orders: in the third row a wins with z 50 against -50.
    const Case cases[] = {
        {"higher order on top", 1, 0, 0, 0, true},
        {"lower order under", 0, 0, 1, 0, false},
        {"order beats depth", 1, 50, 0, -50, true},
        {"negative orders", -5, 0, -6, 0, true},
        {"same order: nearer on top", 0, -1, 0, 0, true},
        {"same order: farther under", 0, 3, 0, 0, false},
        {"all equal: made later on top", 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = makeSprite("square", {0, 0}, {2, 2}, kRed, c.orderA, c.zA);
        auto* b = makeSprite("square", {0, 0}, {2, 2}, kGreen, c.orderB, c.zB);
        const Color got = frame().pixel(40, 30);
        EXPECT_TRUE(near(got, c.aOnTop ? kRed : kGreen)) << str(got);
        destroy(a->gameObject());
        destroy(b->gameObject());
        // A step of zero time lets the destroyed squares go before the next pair is made on the
        // same spot.
        World::get().frame(0);
    }
}

TEST_F(DrawOrderTest, CamerasDrawByDepthAndLayersByMask) {
    // A second camera of higher depth covers the right half with its own colour.
    Camera* right = makeCamera({0, 0}, 3, Color(1, 1, 0, 1));
    right->depth = 1;
    right->viewportPosition = {0.5f, 0};
    right->viewportSize = {0.5f, 1};
    right->cullingMask = ~(1 << 5);
    // One unit is 10 pixels, so the main camera paints x 35 to 45 and the part left of 40 stays
    // visible.
    auto* hidden = makeSprite("square", {0, 0}, {1, 1}, kRed);
    hidden->gameObject()->layer = 5;
    Image img = frame();
    EXPECT_TRUE(near(img.pixel(10, 30), kSky));
    EXPECT_TRUE(near(img.pixel(70, 30), Color(1, 1, 0, 1)));
    // The main camera draws the layer-5 square (its right half is drawn over); the right
    // camera, looking at the same spot from the middle of its half, leaves it out.
    EXPECT_TRUE(near(img.pixel(37, 30), kRed));
    // Pixel 60 is the middle of the right half, where the square would show if the mask let layer
    // 5 through.
    EXPECT_TRUE(near(img.pixel(60, 30), Color(1, 1, 0, 1)));
}

TEST_F(DrawOrderTest, InactiveDisabledAndDestroyedDrawNothing) {
    auto* a = makeSprite("square", {-2, 0}, {1, 1}, kRed);
    auto* b = makeSprite("square", {0, 0}, {1, 1}, kRed);
    auto* c = makeSprite("square", {2, 0}, {1, 1}, kRed);
    a->gameObject()->setActive(false);
    b->setEnabled(false);
    destroy(c->gameObject());
    Image img = frame();
    for (int x : {20, 40, 60}) EXPECT_TRUE(near(img.pixel(x, 30), kSky)) << x;
    a->gameObject()->setActive(true);
    EXPECT_TRUE(near(frame().pixel(20, 30), kRed));
}

TEST_F(DrawOrderTest, OverlaysDrawAfterTheCamerasInOrder) {
    std::vector<int> calls;
    const auto top = renderer->addOverlay(10, [&](Renderer& r) {
        calls.push_back(10);
        r.drawRect({0, 0, 40, 60}, kGreen);
    });
    renderer->addOverlay(-3, [&](Renderer& r) {
        calls.push_back(-3);
        r.drawRect({0, 0, 80, 60}, kRed);
    });
    // Fills the whole frame with blue, so a blue pixel would mean that an overlay was drawn too
    // early.
    makeSprite("square", {0, 0}, {8, 6}, Color(0, 0, 1, 1));
    Image img = frame();
    // Checked after a single frame, since another one would append both numbers again.
    EXPECT_EQ(calls, (std::vector<int>{-3, 10}));
    EXPECT_TRUE(near(img.pixel(20, 30), kGreen));
    EXPECT_TRUE(near(img.pixel(60, 30), kRed));
    renderer->removeOverlay(top);
    EXPECT_TRUE(near(frame().pixel(20, 30), kRed));
}

TEST_F(DrawOrderTest, ClipsNestAndAnEmptyClipHidesAll) {
    renderer->addOverlay(0, [](Renderer& r) {
        r.pushClip({0, 0, 40, 60});
        r.pushClip({20, 0, 40, 30});  // leaves x 20..40, y 0..30
        r.drawRect({0, 0, 80, 60}, kRed);
        // Shares no area with the clips above, so green shows nowhere and the red at 30,10
        // survives.
        r.pushClip({100, 100, 5, 5});
        r.drawRect({0, 0, 80, 60}, kGreen);
        r.popClip();
        r.popClip();
        r.popClip();
        r.popClip();  // one too many: ignored
    });
    Image img = frame();
    EXPECT_TRUE(near(img.pixel(30, 10), kRed));
    EXPECT_TRUE(near(img.pixel(10, 10), kSky));
    EXPECT_TRUE(near(img.pixel(30, 40), kSky));
    // Inside the second clip but outside the first: sky here shows that clips intersect and do not
    // replace each other.
    EXPECT_TRUE(near(img.pixel(50, 10), kSky));
}

TEST_F(DrawOrderTest, SpritesAndTextShareDrawCalls) {
    // The two shapes alternate in drawing order and neighbours overlap, so they can't be regrouped
    // by shape; a call for each change of shape would far exceed the limit of 2.
    for (int i = 0; i < 30; ++i) makeSprite(i % 2 ? "circle" : "coin", {i * 0.2f - 3, 0}, {0.5f, 0.5f}, Color::white(), i);
    renderer->addOverlay(0, [](Renderer& r) {
        TextStyle s;
        s.size = 12;
        r.drawText("Score 123", {0, 0, 80, 20}, s);
        r.drawSprite("star", {0, 40, 20, 20}, Color::white());
    });
    frame();
    frame();  // the first frame rasterises; the second is the steady state
    EXPECT_LE(renderer->drawCallsLastFrame(), 2);
}

}  // namespace
}  // namespace td::test
