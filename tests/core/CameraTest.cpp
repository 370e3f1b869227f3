// The follow camera: props-view framing, the follow zoom, shake, and the editor twin.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreTestKit.h"
#include "engine/render/Camera.h"
#include "game/shared/Doll.h"
#include "game/core/IngameCamera.h"

namespace td {
namespace {

using coretest::GameplayScene;

TEST(CameraTest, PropsViewSizesFollowTheWiderSideAndSmallFramesBecomeTwenty) {
    struct Case {
        float w, h;  // spread of the slots before the margins
        float margin, factor;
        float expected;
    };
    const Case cases[] = {
        {30, 10, 3, 0.65f, 20.0f},   // 36 x 0.85 x 0.65 = 19.89 < 25
        {10, 40, 3, 0.65f, 44.85f},  // 46 x 1.5 x 0.65
        {60, 10, 3, 0.65f, 66 * 0.85f * 0.65f},
        {10, 40, 3, 0.5f, 34.5f},  // the editor twin's factor
        {25, 25, 3, 0.65f, 31 * 1.5f * 0.65f},  // a square frame uses the height rule
    };
    for (const Case& c : cases) {
        const std::vector<Vec3> placers = {{5, 2, 0}, {5 + c.w, 2 + c.h, 0}};
        const PropsFrame f = IngameCamera::framePlacers(placers, c.margin, c.factor, 0.5f);
        EXPECT_NEAR(f.size, c.expected, 1e-3) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.position.x, 5 + c.w / 2);
        EXPECT_FLOAT_EQ(f.position.y, 2 + c.h / 2);
        EXPECT_FLOAT_EQ(f.position.z, -10);
    }
}

TEST(CameraTest, FollowZoomGrowsWithDistanceUpToTheLimit) {
    struct Case {
        float origin, distance, factor, expected;
    };
    const Case cases[] = {
        {10, 10, 0.7f, 21}, {10, 0, 0.7f, 7}, {10, 100, 0.7f, 40}, {10, NAN, 0.7f, 40}, {10, 10, 0.5f, 15},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(IngameCamera::followSize(c.origin, c.distance, 0.2f, c.factor, 40), c.expected, 1e-4)
            << c.distance;
}

struct CameraRig {
    GameplayScene scene;
    Camera* cam;
    IngameCamera* ic;
    explicit CameraRig(bool editor = false) {
        GameObject* g = createObject("Camera");
        g->transform()->setPosition({0, 0, -10});
        cam = g->addComponent<Camera>();
        cam->orthographicSize = 10;
        ic = editor ? g->addComponent<IngameCameraEditorMode>() : g->addComponent<IngameCamera>();
        scene.gc->iCamera.reset(ic);  // the controller hands its camera the doll it makes
    }
};

TEST(CameraTest, OnePlacerIsFramedCloseAndSeveralAsABox) {
    CameraRig rig;
    GameObject* a = createObject("SlotA");
    a->transform()->setPosition({12, 4, 0});
    rig.ic->loadedPropPlacers = {Ref<GameObject>(a)};
    rig.ic->propsView = true;
    GameplayScene::run(2);
    EXPECT_NEAR(rig.cam->orthographicSize, 50, 0.01);
    EXPECT_NEAR(rig.ic->transform()->position().x, 12, 0.01);
    EXPECT_NEAR(rig.ic->transform()->position().z, -10, 0.01);
    GameObject* b = createObject("SlotB");
    b->transform()->setPosition({22, 44, 0});
    rig.ic->loadedPropPlacers.emplace_back(b);
    GameplayScene::run(2);
    EXPECT_NEAR(rig.cam->orthographicSize, 44.85f, 0.01);
    EXPECT_NEAR(rig.ic->transform()->position().y, 24, 0.01);
}

// A stand-in doll target: the camera follows the controller's doll's "Spine".
GameObject* makeTarget(GameplayScene& scene, Vec3 at) {
    coretest::registerDoll(0);
    scene.gc->createDoll(0);
    GameObject* spine = scene.gc->currentDoll->findPartObject("Spine");
    spine->transform()->setPosition(at);
    return spine;
}

TEST(CameraTest, ShakeJittersWithinItsStrengthAndEndsSmoothly) {
    CameraRig rig;
    GameplayScene::frame();
    GameObject* target = makeTarget(rig.scene, {0, 0, 0});
    GameplayScene::run(1);
    rig.ic->Shake(0.5f, 0.5f);
    float maxOffset = 0;
    for (int i = 0; i < 25; ++i) {
        GameplayScene::frame();
        const Vec3 p = rig.ic->transform()->position();
        maxOffset = std::max({maxOffset, std::abs(p.x), std::abs(p.y)});
        // Each step adds at most 0.5; the follow pulls back, so the drift stays small.
        EXPECT_LE(std::abs(p.x - target->transform()->position().x), 1.5f);
    }
    EXPECT_GT(maxOffset, 0.05f);
    GameplayScene::run(0.5);
    EXPECT_EQ(rig.ic->_shakeStrength, 0);
    GameplayScene::run(0.5);
    EXPECT_NEAR(rig.ic->transform()->position().x, 0, 1e-3);
    EXPECT_NEAR(rig.ic->transform()->position().z, -10, 1e-6);
}

TEST(CameraTest, TheEditorTwinFollowsAtConstantSpeed) {
    CameraRig rig(true);
    GameplayScene::frame();
    makeTarget(rig.scene, {100, 0, 0});
    const float x0 = rig.ic->transform()->position().x;
    GameplayScene::run(1);
    EXPECT_NEAR(rig.ic->transform()->position().x - x0, 5, 0.1);  // moveForwardVal units per second
}

TEST(CameraTest, FollowZoomsOutAsTheDollRunsAhead) {
    CameraRig rig;
    GameplayScene::frame();
    GameObject* target = makeTarget(rig.scene, {0, 0, 0});
    GameplayScene::run(1);
    const float close = rig.cam->orthographicSize;
    EXPECT_NEAR(close, 7, 0.05);  // origin 10 x 0.7 with the doll under the camera
    for (int i = 0; i < 30; ++i) {
        target->transform()->setPosition({i * 2.0f, 0, 0});
        GameplayScene::frame();
    }
    EXPECT_GT(rig.cam->orthographicSize, close);
    EXPECT_LE(rig.cam->orthographicSize, 40);
}

}  // namespace
}  // namespace td
