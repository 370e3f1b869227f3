// The follow camera: props-view framing, the follow zoom, shake, and the editor twin.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreTestKit.h"
#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/shared/Doll.h"
#include "game/core/FlightFeel.h"
#include "game/core/IngameCamera.h"

namespace td {
namespace {

using coretest::GameplayScene;

// Checks the static framing math with no scene. Each expected size is the spread plus the margin
// on both sides, times 0.85 for a wider frame or 1.5 for a taller one, times the factor: 10 x 40
// with margin 3 and factor 0.5 gives 46 x 1.5 x 0.5 = 34.5.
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
        // The two slots are opposite corners of the box, shifted by (5, 2) so that a frame centred
        // on the origin would fail. The 30 x 10 case must centre on (20, 7).
        const std::vector<Vec3> placers = {{5, 2, 0}, {5 + c.w, 2 + c.h, 0}};
        const PropsFrame f = IngameCamera::framePlacers(placers, c.margin, c.factor, 0.5f);
        EXPECT_NEAR(f.size, c.expected, 1e-3) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.position.x, 5 + c.w / 2);
        EXPECT_FLOAT_EQ(f.position.y, 2 + c.h / 2);
        // The slots lie at z 0, yet the camera has to stay at -10 in front of them.
        EXPECT_FLOAT_EQ(f.position.z, -10);
    }
}

TEST(CameraTest, FollowZoomGrowsWithDistanceUpToTheLimit) {
    struct Case {
        float origin, distance, factor, expected;
    };
    // The expected values fit 10 x (1 + 0.2 x distance) x factor, capped at 40: distance 10 gives
    // 30 x 0.7 = 21, and distance 100 would give 147. A NaN distance must end at the cap and not
    // spread into the camera size.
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

TEST(CameraTest, PropsViewFitsEverySlotWholeAndNoLooser) {
    struct Case {
        std::vector<Vec3> slots;
        float aspect;
    };
    const Case cases[] = {
        {{{-20, -4, 0}, {5, -4, 0}, {40, 1, 0}}, 16.0f / 9.0f},  // a level's slots along its floor
        {{{-20, -4, 0}, {5, -4, 0}, {40, 1, 0}}, 4.0f / 3.0f},   // on a tablet
        {{{0, -30, 0}, {4, 10, 0}}, 16.0f / 9.0f},                // slots one above another
        {{{12, 4, 0}}, 16.0f / 9.0f},                             // one slot: close, never a pin-hole
    };
    const float band = IngameCamera::kPropsHudBand;
    for (const Case& c : cases) {
        const PropsFrame f = IngameCamera::fitPlacers(c.slots, c.aspect, 0.9f, 9);
        const float halfW = f.size * c.aspect;
        const float halfH = f.size * (1 - 2 * band);  // clear of the HUD along the top and bottom
        for (const Vec3& p : c.slots) {
            // Every slot's prop (3 units about its centre) lies inside the view, clear of the HUD.
            EXPECT_LE(std::abs(p.x - f.position.x) + 3, halfW + 1e-4f) << p.x;
            EXPECT_LE(std::abs(p.y - f.position.y) + 3, halfH + 1e-4f) << p.y;
        }
        float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
        for (const Vec3& p : c.slots) {
            xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        }
        // ... and the slots' box fills the view's width to the share asked for, or the height
        // between the bands.
        const bool fills = std::abs((xMax - xMin + 6) / (2 * halfW) - 0.9f) < 0.01f ||
                           std::abs((yMax - yMin + 6) / (2 * halfH) - 1.0f) < 0.01f;
        EXPECT_TRUE(fills || f.size == 9) << f.size;
        EXPECT_FLOAT_EQ(f.position.z, -10);
    }
    // Three slots along 60 units of floor are seen at less than half the size the old
    // rule (width x 0.85 x 0.65) gave for slots spread over 83, so props show twice as large.
    const PropsFrame level = IngameCamera::fitPlacers({{-20, -4, 0}, {5, -4, 0}, {40, 1, 0}}, 16.0f / 9.0f, 0.9f, 9);
    EXPECT_LT(level.size * 2, IngameCamera::framePlacers({{11, -4, 0}, {94, 1, 0}}, 3, 0.65f, 0.5f).size);
}

TEST(CameraTest, ThePropsViewMovesToItsFrame) {
    CameraRig rig;
    GameObject* a = createObject("SlotA");
    a->transform()->setPosition({12, 4, 0});
    rig.ic->loadedPropPlacers = {Ref<GameObject>(a)};
    rig.ic->propsView = true;
    GameplayScene::run(2);
    PropsFrame f = IngameCamera::fitPlacers({{12, 4, 0}}, rig.cam->aspect(), rig.ic->propsFill, 9);
    EXPECT_NEAR(rig.cam->orthographicSize, f.size, 0.01);
    EXPECT_NEAR(rig.ic->transform()->position().x, 12, 0.01);
    EXPECT_NEAR(rig.ic->transform()->position().z, -10, 0.01);
    GameObject* b = createObject("SlotB");
    b->transform()->setPosition({22, 44, 0});
    rig.ic->loadedPropPlacers.emplace_back(b);
    GameplayScene::run(2);
    f = IngameCamera::fitPlacers({{12, 4, 0}, {22, 44, 0}}, rig.cam->aspect(), rig.ic->propsFill, 9);
    EXPECT_NEAR(rig.cam->orthographicSize, f.size, 0.01);
    EXPECT_NEAR(rig.ic->transform()->position().y, f.position.y, 0.01);
}

// A stand-in doll target: the camera follows the controller's doll's "Spine".
GameObject* makeTarget(GameplayScene& scene, Vec3 at) {
    // The template has to be registered before createDoll asks for doll 0. This doll has no
    // bodies, so physics does not move the Spine from where it is put.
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
    // 25 frames at 1/60 s are about 0.42 s, so the loop samples the camera while the half-second
    // shake is still on. The target stands at the origin, so the position itself is the offset.
    for (int i = 0; i < 25; ++i) {
        GameplayScene::frame();
        const Vec3 p = rig.ic->transform()->position();
        maxOffset = std::max({maxOffset, std::abs(p.x), std::abs(p.y)});
        // Each step adds at most 0.5; the follow pulls back, so the drift stays small.
        EXPECT_LE(std::abs(p.x - target->transform()->position().x), 1.5f);
    }
    EXPECT_GT(maxOffset, 0.05f);
    // This passes the shake's end, where the strength must be exactly 0. The next half second
    // gives the follow time to bring the camera back onto the target.
    GameplayScene::run(0.5);
    EXPECT_EQ(rig.ic->_shakeStrength, 0);
    GameplayScene::run(0.5);
    EXPECT_NEAR(rig.ic->transform()->position().x, 0, 1e-3);
    EXPECT_NEAR(rig.ic->transform()->position().z, -10, 1e-6);
}

TEST(CameraTest, TheEditorTwinFollowsAtConstantSpeed) {
    CameraRig rig(true);
    GameplayScene::frame();
    // The target is 100 units off, so at 5 units per second the camera cannot arrive within the
    // measured second and slow the average.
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
    // The target moves 2 units per frame, 120 per second, and ends at x 58. The camera falls
    // behind, and the growing distance must widen the view without passing 40.
    for (int i = 0; i < 30; ++i) {
        target->transform()->setPosition({i * 2.0f, 0, 0});
        GameplayScene::frame();
    }
    EXPECT_GT(rig.cam->orthographicSize, close);
    EXPECT_LE(rig.cam->orthographicSize, 40);
}

TEST(CameraTest, TheFlightFrameWidensWithSpeedAndHeightAndKeepsTheDollInside) {
    CameraRig rig;
    const float aspect = 16.0f / 9.0f;
    const auto still = rig.ic->flightFrame({0, 0}, {0, 0}, 1, aspect);
    const auto fast = rig.ic->flightFrame({0, 0}, {35, 10}, 1, aspect);
    const auto high = rig.ic->flightFrame({0, 30}, {5, 0}, 30, aspect);
    EXPECT_NEAR(still.size, 10, 1e-4) << "at rest: the closest view";
    EXPECT_GT(fast.size, still.size + 8);
    EXPECT_GT(fast.centre.x, 5) << "leads along the flight";
    // High up, the ground below is in the view too.
    EXPECT_GE(high.size, 15 + rig.ic->groundMargin);
    EXPECT_LE(high.centre.y - high.size, 30 - 30 - rig.ic->groundMargin + 0.01f);
    for (const auto& f : {still, fast, high}) EXPECT_LE(f.size, rig.ic->maxFlight);
    const auto deep = rig.ic->flightFrame({0, 0}, {0, 0}, 70, aspect);
    EXPECT_FLOAT_EQ(deep.size, rig.ic->maxFlight) << "a deep drop is seen as deep as the widest view allows";
    // Far above anything, or with a broken velocity, the doll still sits inside the frame.
    const auto odd = rig.ic->flightFrame({100, 500}, {NAN, 1e9f}, -1, aspect);
    EXPECT_TRUE(std::isfinite(odd.size) && std::isfinite(odd.centre.x) && std::isfinite(odd.centre.y));
    EXPECT_LE(std::abs(odd.centre.x - 100), odd.size * aspect);
    EXPECT_LE(std::abs(odd.centre.y - 500), odd.size);
}

TEST(CameraTest, DuringALaunchTheViewTakesInTheGroundBelowAndShrinksBackAtRest) {
    CameraRig rig;
    GameplayScene::frame();
    // The scene plays the Training Yard, whose floor's top lies at y = -6.
    GameObject* target = makeTarget(rig.scene, {0, 24, 0});
    rig.scene.gc->setState(GAMESTATE::SIMULATING);
    GameplayScene::run(2);
    EXPECT_NEAR(rig.ic->groundBelow({0, 24}), 30, 0.05);
    const float size = rig.cam->orthographicSize;
    EXPECT_LE(rig.ic->transform()->position().y - size, -6.0f) << "the ground 30 below is in view";
    EXPECT_GE(rig.ic->transform()->position().y + size, 25.0f) << "and so is the doll";
    target->transform()->setPosition({0, -5, 0});
    GameplayScene::run(3);
    EXPECT_LT(rig.cam->orthographicSize, size * 0.6f) << "landed: back to a close view";
}

TEST(CameraTest, AKickFadesOutAndAWeakerOneDoesNotCutItShort) {
    CameraRig rig;
    GameplayScene::frame();
    GameObject* target = makeTarget(rig.scene, {0, 0, 0});
    GameplayScene::run(1);
    const auto drawsBefore = Random::engine();
    rig.ic->Kick(0.5f, 0.3f);
    EXPECT_NEAR(rig.ic->kickStrength(), 0.5f, 1e-6);
    GameplayScene::run(0.1);
    const float left = rig.ic->kickStrength();
    EXPECT_LT(left, 0.5f);
    EXPECT_GT(left, 0);
    rig.ic->Kick(0.1f, 1.0f);  // weaker: ignored
    EXPECT_FLOAT_EQ(rig.ic->kickStrength(), left);
    float maxOffset = 0;
    for (int i = 0; i < 6; ++i) {
        GameplayScene::frame();
        maxOffset = std::max(maxOffset, std::abs(rig.ic->transform()->position().x - target->transform()->position().x));
    }
    EXPECT_GT(maxOffset, 0.01f);
    EXPECT_LT(maxOffset, 1.0f);
    GameplayScene::run(0.3);
    EXPECT_EQ(rig.ic->kickStrength(), 0);
    rig.ic->Shake(0.2f, 0.5f);
    GameplayScene::run(0.1);
    EXPECT_TRUE(Random::engine() == drawsBefore) << "the jitter never draws from the launch's random source";
}

TEST(CameraTest, HardBlowsKickTheViewAndTheHardestFreezeItBriefly) {
    CameraRig rig;
    GameplayScene::frame();
    makeTarget(rig.scene, {0, 0, 0});
    Doll* doll = rig.scene.gc->currentDoll.get();
    doll->partBreakForce = 40;
    auto* feel = rig.ic->gameObject()->addComponent<FlightFeel>();
    feel->camera.reset(rig.ic);
    rig.scene.gc->setState(GAMESTATE::SIMULATING);
    GameplayScene::frame();  // it finds the doll
    doll->OnPartHitEvent("LeftArm", 20);
    EXPECT_EQ(rig.ic->kickStrength(), 0) << "a knock, not a landing";
    doll->OnPartHitEvent("Hip", 36);
    EXPECT_GT(rig.ic->kickStrength(), 0);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "hard, not the hardest";
    GameplayScene::run(0.5);
    doll->OnPartHitEvent("Head", 90);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "twice what breaks a bone: a hit-pause";
    GameplayScene::run(0.1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    doll->OnTearEvent("LeftArm");
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the second freeze waits its gap";
    EXPECT_NEAR(rig.ic->kickStrength(), feel->tearKick, 1e-6);
    GameplayScene::run(0.5);
    doll->OnTearEvent("RightArm");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    GameplayScene::run(0.1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace td
