// The rotate and scale handles: rate, dead zone, steps, bounds and re-pivoting.
#include "editor/TouchFixture.h"

namespace td::touchtest {

class HandlesTest : public TouchTest {
protected:
    Item selected(Vec2 size = {2, 2}) {
        Item it = item("Block", {0, 0, 0}, size, 1, true);
        frames(2);
        press({0, 0, 0});
        release();
        frames(2);
        return it;
    }
    // Circles the pivot at `radius`, `degreesPerFrame` at a time, for `n` frames, holding
    // the handle at the start point.
    void circle(Vec3 start, float degreesPerFrame, int n) {
        Input::injectPress(screenOf(start));
        frames();
        const float r = std::hypot(start.x, start.y);
        float a = std::atan2(start.y, start.x) * kRad2Deg;
        for (int i = 0; i < n; ++i) {
            a += degreesPerFrame;
            Input::injectMove(screenOf({r * std::cos(a * kDeg2Rad), r * std::sin(a * kDeg2Rad), 0}));
            frames();
        }
        Input::injectRelease(Input::mousePosition());
        frames();
    }
};

TEST_F(HandlesTest, RotateTurnsAtSeventyDegreesPerSecondInTheSenseTheFingerCircles) {
    Item it = selected();
    ASSERT_TRUE(it.handles->activeSelf());
    const Vec3 h = it.rotate->transform()->position();  // the footprint's corner (-1, -1)
    EXPECT_NEAR(h.x, -1, 1e-3);
    // 30 moving frames of half a second, counter-clockwise, however fast the finger goes.
    circle(h, 10, 30);
    EXPECT_NEAR(it.root->transform()->eulerZ(), 35, 0.5);
    EXPECT_NEAR(it.at().x, 0, 1e-3);  // about its own centre: the item does not slide
    circle(it.rotate->transform()->position(), -6, 30);
    EXPECT_NEAR(it.root->transform()->eulerZ(), 0, 0.5);
    EXPECT_TRUE(it.move->enabled());
    EXPECT_TRUE(EditorPointer::cameraInput());
}

TEST_F(HandlesTest, SlowDragsNeitherTurnNorScale) {
    Item it = selected();
    // 0.05 units a frame is inside the 0.1 dead zone.
    const Vec3 h = it.rotate->transform()->position();
    Input::injectPress(screenOf(h));
    frames();
    EXPECT_FALSE(it.move->enabled());  // the item does not slide under a handle
    EXPECT_FALSE(EditorPointer::cameraInput());
    for (int i = 1; i <= 20; ++i) {
        Input::injectMove(screenOf(h + Vec3(0.05f * i, 0, 0)));
        frames();
    }
    Input::injectRelease(Input::mousePosition());
    frames();
    EXPECT_NEAR(it.root->transform()->eulerZ(), 0, 1e-3);
    const Vec3 s = it.scale->transform()->position();
    Input::injectPress(screenOf(s));
    frames();
    for (int i = 1; i <= 20; ++i) {
        Input::injectMove(screenOf(s + Vec3(0.05f * i, 0, 0)));
        frames();
    }
    Input::injectRelease(Input::mousePosition());
    frames();
    EXPECT_EQ(it.body->transform()->localScale(), Vec3(1, 1, 1));
    EXPECT_NEAR(it.at().x, 0, 1e-4);
}

TEST_F(HandlesTest, SnapTurnsOnFifteenDegrees) {
    Item it = selected();
    EditorSnap::enabled = true;
    circle(it.rotate->transform()->position(), 10, 30);  // 35 degrees unsnapped
    const float a = it.root->transform()->eulerZ();
    EXPECT_NEAR(std::remainder(a, 15.0f), 0, 1e-2);
    EXPECT_NEAR(a, 30, 1e-2);
}

TEST_F(HandlesTest, ScaleGrowsByStepsToTheBoundAndShrinksToTheOther) {
    Item it = selected();
    const Vec3 s = it.scale->transform()->position();  // right edge; outward is +x
    Input::injectPress(screenOf(s));
    frames();
    for (int i = 1; i <= 3; ++i) {
        Input::injectMove(screenOf(s + Vec3(0.2f * i, 0, 0)));
        frames();
    }
    EXPECT_NEAR(it.body->transform()->localScale().x, 1.06f, 1e-4);
    EXPECT_NEAR(it.body->transform()->localScale().y, 1.06f, 1e-4);
    // The left edge (the pivot) stays where it was while the item grows away from it.
    EXPECT_NEAR(it.scale->pointScale[0]->transform()->position().x, -1 + 2 * 1.06f, 1e-3);
    for (int i = 4; i <= 10; ++i) {
        Input::injectMove(screenOf(s + Vec3(0.2f * i, 0, 0)));
        frames();
    }
    EXPECT_NEAR(it.body->transform()->localScale().x, 1.1f, 1e-4);  // maxScale
    // The handle follows its anchor on the body's right edge.
    EXPECT_NEAR(it.scale->transform()->position().x, 1.2f, 1e-3);
    for (int i = 9; i >= -30; --i) {
        Input::injectMove(screenOf(s + Vec3(0.2f * i, 0, 0)));
        frames();
    }
    EXPECT_NEAR(it.body->transform()->localScale().x, 0.5f, 1e-4);  // minScale
    const Vec3 edgeBefore = it.scale->pointScale[0]->transform()->position();
    Input::injectRelease(Input::mousePosition());
    frames();
    // Released: the scale root's origin is back on the marker and nothing visible moved.
    EXPECT_NEAR(it.body->transform()->position().x, 0, 1e-4);
    EXPECT_NEAR(it.scale->pointScale[0]->transform()->position().x, edgeBefore.x, 1e-3);
    EXPECT_NEAR(it.at().x, 0, 1e-4);
}

TEST_F(HandlesTest, GroundStripsStretchAlongTheirAxisAndNeverToOne) {
    Item it = selected();
    it.scale->isGround = true;
    it.scale->isScaleX = true;
    it.body->transform()->setLocalScale({1.07f, 1, 1});
    const Vec3 s = it.scale->transform()->position();
    Input::injectPress(screenOf(s));
    frames();
    for (int i = 1; i <= 3; ++i) {
        Input::injectMove(screenOf(s + Vec3(0.2f * i, 0, 0)));
        frames();
    }
    EXPECT_NEAR(it.body->transform()->localScale().x, 1.19f, 1e-4);
    EXPECT_EQ(it.body->transform()->localScale().y, 1);
    for (int i = 2; i >= -10; --i) {
        Input::injectMove(screenOf(s + Vec3(0.2f * i, 0, 0)));
        frames();
    }
    // 1.07 and 1.03 were reached; a further step to 0.99 is refused.
    EXPECT_NEAR(it.body->transform()->localScale().x, 1.03f, 1e-4);
    Input::injectRelease(Input::mousePosition());
    frames();
}

}  // namespace td::touchtest
