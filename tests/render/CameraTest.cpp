/*
 * Checks how a camera turns screen pixels into world points and back, and which camera counts as
 * the main one. Each test builds its cameras on a fresh scene. No picture is drawn: the conversion
 * tests pass the output size to setTargetSize, and that size, the viewport fractions, the
 * orthographic size and the transform decide the results.
 */
#include <gtest/gtest.h>

#include "engine/base/World.h"
#include "engine/render/Camera.h"

namespace td {
namespace {

// The viewport is in fractions of the target: half of 1280 x 720 each way, placed at 0.5, 0.25, is
// 640 x 360 pixels starting at x 640 and y 180.
struct Output {
    int w, h;
    Vec2 viewportPos, viewportSize;
};

class CameraMath : public ::testing::Test {
protected:
    void SetUp() override { World::get().newScene("CameraMath"); }
};

TEST_F(CameraMath, ScreenAndWorldRoundTripForSizesAndAspects) {
    const Output outputs[] = {{1920, 1080, {0, 0}, {1, 1}}, {1280, 720, {0, 0}, {1, 1}}, {800, 600, {0, 0}, {1, 1}},
                              {1080, 1920, {0, 0}, {1, 1}}, {333, 101, {0, 0}, {1, 1}}, {1280, 720, {0.5f, 0.25f}, {0.5f, 0.5f}}};
    const float sizes[] = {1, 5, 37.5f};
    const Vec2 positions[] = {{0, 0}, {12.5f, -3}};
    const float turns[] = {0, 30};
    // Some points fall outside the smaller outputs, such as 640,360 on 333 x 101; the conversion
    // must not clamp them or the round trip breaks.
    const Vec2 screenPoints[] = {{0, 0}, {17, 250}, {640, 360}, {1279.5f, 5}};

    GameObject* g = createObject("Camera");
    auto* cam = g->addComponent<Camera>();
    for (const Output& o : outputs)
        for (float size : sizes)
            for (Vec2 pos : positions)
                for (float turn : turns) {
                    SCOPED_TRACE(::testing::Message() << o.w << "x" << o.h << " vp " << o.viewportSize.x << " size " << size
                                                      << " at " << pos.x << "," << pos.y << " turn " << turn);
                    cam->setTargetSize(o.w, o.h);
                    cam->viewportPosition = o.viewportPos;
                    cam->viewportSize = o.viewportSize;
                    cam->orthographicSize = size;
                    g->transform()->setPosition({pos.x, pos.y, -10});
                    g->transform()->setEulerZ(turn);

                    const Rect vp = cam->pixelRect();
                    EXPECT_FLOAT_EQ(cam->aspect(), vp.w / vp.h);
                    // orthographicSize is half the visible height: size 5 on 1080 pixels gives
                    // 1080 / 10 = 108 pixels a unit.
                    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), vp.h / (2 * size));
                    // The camera looks at the middle of its viewport.
                    const Vec2 mid = cam->worldToScreen(pos);
                    EXPECT_NEAR(mid.x, vp.x + vp.w / 2, 1e-2);
                    EXPECT_NEAR(mid.y, vp.y + vp.h / 2, 1e-2);
                    for (Vec2 s : screenPoints) {
                        const Vec2 back = cam->worldToScreen(cam->screenToWorld(s));
                        EXPECT_NEAR(back.x, s.x, 2e-2);
                        EXPECT_NEAR(back.y, s.y, 2e-2);
                    }
                    if (turn == 0) {
                        // Unturned: the top-left of the viewport is (x - size * aspect, y + size).
                        const Vec2 tl = cam->screenToWorld(Vec2(vp.x, vp.y));
                        EXPECT_NEAR(tl.x, pos.x - size * cam->aspect(), 1e-3 * size);
                        // Screen y grows downwards and world y upwards, hence plus size. At 1920 x
                        // 1080 with size 5 and the camera at 0,0 the corner is about -8.89, 5.
                        EXPECT_NEAR(tl.y, pos.y + size, 1e-3 * size);
                        Vec2 lo, hi;
                        cam->visibleBounds(lo, hi);
                        EXPECT_NEAR(hi.y - lo.y, 2 * size, 1e-3 * size);
                    }
                }
}

TEST_F(CameraMath, DepthIsTheDistanceInFrontOfTheCamera) {
    GameObject* g = createObject("Camera");
    g->transform()->setPosition({1, 2, -10});
    auto* cam = g->addComponent<Camera>();
    cam->setTargetSize(200, 100);
    // The z passed in is a distance from the camera, which stands at z -10: 0 gives -10, 10 gives
    // 0, and world z 5 comes back as 15. Pixel 100,50 is the middle of the target, so x and y are
    // the camera's own.
    const Vec3 w = cam->screenToWorld(Vec3(100, 50, 0));
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_FLOAT_EQ(w.z, -10);
    EXPECT_FLOAT_EQ(cam->screenToWorld(Vec3(0, 0, 10)).z, 0);
    EXPECT_FLOAT_EQ(cam->worldToScreen(Vec3(0, 0, 5)).z, 15);
}

TEST_F(CameraMath, BrokenSettingsGiveFiniteAnswers) {
    GameObject* g = createObject("Camera");
    auto* cam = g->addComponent<Camera>();
    cam->setTargetSize(640, 480);
    // Unusable sizes meet a viewport with NaN width and zero height; the answers must be finite,
    // but no particular value is promised.
    for (float size : {0.0f, -3.0f, NAN, INFINITY}) {
        cam->orthographicSize = size;
        cam->viewportSize = {NAN, 0};
        EXPECT_TRUE(isFinite(cam->screenToWorld(Vec2(10, 10))));
        EXPECT_TRUE(isFinite(cam->worldToScreen(Vec2(10, 10))));
    }
}

TEST_F(CameraMath, MainIsTheTaggedCameraElseTheLowestDepth) {
    auto* a = createObject("A")->addComponent<Camera>();
    auto* b = createObject("B")->addComponent<Camera>();
    a->depth = 2;
    b->depth = 1;
    EXPECT_EQ(Camera::main(), b);
    a->gameObject()->tag = "MainCamera";
    // The tag wins although a has the higher depth; once a is disabled its tag no longer counts.
    EXPECT_EQ(Camera::main(), a);
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
}

}  // namespace
}  // namespace td
