/*
 * Feeds made-up pointer events to Input and steps the world, so that the gesture components run as
 * they would under a real finger. SetUp puts the scene and the host in place, item() wires up the
 * objects and adds their mover to host.items, and press, moveTo, release and drag turn world
 * points into pixels through camera. A frame follows each injected event, so two events never
 * share one. Afterwards a test reads the outcome from the Item it got back and from what the host
 * recorded.
 */
#pragma once
// A small editor scene for the touch gestures: a main camera of half-height 5 at the origin
// (108 pixels per unit on the 1920 x 1080 test screen), a stand-in editor controller that
// records what the gestures ask of it, and items built like the editor's templates (a
// kinematic root that moves, a footprint trigger with its overlap checker and tint, and
// optionally rotate and scale handles).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/base/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"
#include "game/editor/DragObjectHandles.h"
#include "game/editor/DragObjectMove.h"
#include "game/editor/EditorHost.h"
#include "game/editor/EditorPointer.h"
#include "game/editor/PinchAndZoom.h"

namespace td::touchtest {

class TestIdentity : public Component, public EditableIdentity {
    TD_COMPONENT(TestIdentity, Component)
public:
    int32_t id = 0;
    int32_t objectIdInMap() const override { return id; }
    static void reflect(TypeBuilder<TestIdentity>& t) { t.field("id", &TestIdentity::id); }
};

// Records the controller calls; deselects as the controller would.
struct TestHost : EditorHost {
    // One line per call in the order they came, such as "DisableMask 2" or "ActiveBtn 1";
    // setActiveObject writes only active and leaves no line here.
    std::vector<std::string> calls;
    int32_t active = -100;
    // Borrowed pointers into the scene, added by item(); DisableMask does not reach an item built
    // any other way.
    std::vector<DragObjectMove*> items;
    void setActiveObject(int32_t id) override { active = id; }
    // Deselects the others, not id itself: with items 1, 2 and 3, DisableMask(2) clears the mask
    // and isSelect of 1 and 3. Items that share an id, such as two left at the default 1, are kept
    // together, and an id that no item has deselects them all.
    void DisableMask(int32_t id) override {
        calls.push_back("DisableMask " + std::to_string(id));
        for (DragObjectMove* m : items)
            if (m->idObjectInMap() != id) {
                m->DisableMask();
                if (m->objectCollision) m->objectCollision->isSelect = false;
            }
    }
    void ActiveBtn(bool on) override { calls.push_back(std::string("ActiveBtn ") + (on ? "1" : "0")); }
    void ActiveBtnRotate(bool on) override { calls.push_back(std::string("ActiveBtnRotate ") + (on ? "1" : "0")); }
};

// Plain pointers to objects in the scene, so a copy refers to the same item. The members from
// handles down stay null unless item() is called with handles = true.
struct Item {
    GameObject* root = nullptr;
    DragObjectMove* move = nullptr;
    CheckCollision* check = nullptr;
    SpriteRenderer* mask = nullptr;
    GameObject* handles = nullptr;
    DragObjectRotate* rotate = nullptr;  // handle "Rotate1" at the footprint's top-right corner
    DragObjectScale* scale = nullptr;    // handle "Scale1" at the body's right edge, pivot at the left
    GameObject* body = nullptr;          // the scale root
    Vec3 at() const { return root->transform()->position(); }
};

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::clear();
        Input::install();
        Input::setScreenSize({1920, 1080});
        Canvas::setScreenSizeOverride(Vec2(1920, 1080));
        World::get().newScene("TouchTest");
        Physics::gravity = {0, 0, 0};
        GameObject* c = createObject("Main Camera");
        c->tag = "MainCamera";
        c->transform()->setPosition({0, 0, -10});
        camera = c->addComponent<Camera>();
        camera->orthographicSize = 5;
        World::get().activeScene()->install<EditorHost>(*createObject("Host"), &host);
        // Snapping is static state. With it off a drag is not rounded to a grid; a test that turns
        // it on relies on TearDown to turn it off for the next one.
        EditorSnap::enabled = false;
        EditorPointer::setCameraInput(true);
    }
    void TearDown() override {
        EditorSnap::enabled = false;
        Input::clear();
        Canvas::setScreenSizeOverride(std::nullopt);
    }

    // An item of one `collisionName`, its footprint `size` about its root at `at`.
    Item item(const std::string& collisionName, Vec3 at, Vec2 size = {2, 2}, int32_t id = 1, bool handles = false,
              bool kinematic = true) {
        Item it;
        it.root = createObject(collisionName + "Root");
        it.root->transform()->setPosition(at);
        // With kinematic = false the root gets no Rigidbody at all here, rather than a
        // non-kinematic one.
        if (kinematic) it.root->addComponent<Rigidbody>()->setKinematic(true);
        it.root->addComponent<TestIdentity>()->id = id;
        it.move = it.root->addComponent<DragObjectMove>();
        it.move->obj = it.root;
        GameObject* mask = createObject("Mask");
        mask->transform()->setParent(it.root->transform(), false);
        it.mask = mask->addComponent<SpriteRenderer>();
        it.mask->size = size;
        it.mask->setEnabled(false);
        it.move->spriteMask = it.mask;
        GameObject* foot = createObject(collisionName);
        foot->transform()->setParent(it.root->transform(), false);
        auto* box = foot->addComponent<BoxCollider>();
        box->size = {size.x, size.y, 0};
        box->isTrigger = true;
        it.check = foot->addComponent<CheckCollision>();
        it.check->spriteMask = it.mask;
        it.check->objectMove = it.move;
        // Mover and checker point at each other; the host's DisableMask reaches isSelect through
        // this link.
        it.move->objectCollision = it.check;
        if (handles) {
            it.body = createObject("Body");
            it.body->transform()->setParent(it.root->transform(), false);
            GameObject* anchor = createObject("AnchorRight");
            anchor->transform()->setParent(it.body->transform(), false);
            // A child of the body, so it travels with the edge: for a width of 2 it sits at x = 1,
            // and at 1.1 once the body is scaled by 1.1.
            anchor->transform()->setLocalPosition({size.x / 2, 0, 0});
            GameObject* pivot = createObject("PivotLeft");
            pivot->transform()->setParent(it.root->transform(), false);
            // A child of the root and not of the body, so scaling the body leaves this left edge
            // where it is.
            pivot->transform()->setLocalPosition({-size.x / 2, 0, 0});
            GameObject* marker = createObject("Original");
            marker->transform()->setParent(it.root->transform(), false);
            it.handles = createObject("Handles");
            it.handles->transform()->setParent(it.root->transform(), false);
            GameObject* r = createObject("Rotate1");
            r->transform()->setParent(it.handles->transform(), false);
            r->addComponent<CircleCollider>()->radius = 0.3f;
            it.rotate = r->addComponent<DragObjectRotate>();
            it.rotate->obj = it.root;
            it.rotate->pivot = it.root;
            it.rotate->objectMove = it.move;
            GameObject* s = createObject("Scale1");
            s->transform()->setParent(it.handles->transform(), false);
            s->transform()->setLocalPosition({size.x / 2, 0, 0});
            s->addComponent<CircleCollider>()->radius = 0.3f;
            it.scale = s->addComponent<DragObjectScale>();
            it.scale->obj = it.body;
            it.scale->objOriginal = marker;
            it.scale->pivot = pivot;
            it.scale->objectMove = it.move;
            it.scale->boxMask = box;
            it.scale->minScale = 0.5f;
            it.scale->maxScale = 1.1f;
            it.scale->pointScalePoint = {Ref<GameObject>(s)};
            it.scale->pointScale = {Ref<GameObject>(anchor)};
            it.scale->pointRotatePoint = {Ref<GameObject>(r)};
            it.move->parentScaleRotate = it.handles;
            // Done last, once the handles are fully wired; they start inactive, and the mover
            // knows them through parentScaleRotate.
            it.handles->setActive(false);
        }
        host.items.push_back(it.move);
        return it;
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::get().frame(1.0 / 60.0);
    }
    // Ignores z. With the camera still at the origin, world x = 1 lands at pixel 960 + 108 = 1068.
    Vec2 screenOf(Vec3 world) const { return camera->worldToScreen(Vec2(world.x, world.y)); }

    void press(Vec3 world) {
        Input::injectPress(screenOf(world));
        frames();
    }
    void moveTo(Vec3 world) {
        Input::injectMove(screenOf(world));
        frames();
    }
    // Lets go where the pointer already is, so the release itself adds no movement.
    void release() {
        Input::injectRelease(Input::mousePosition());
        frames();
    }
    // Press at `from`, move to `to` in `steps` frames, release.
    void drag(Vec3 from, Vec3 to, int steps = 10) {
        // Both ends are turned into pixels before the press, so the path on the screen stays the
        // same even if the camera moves during the gesture.
        const Vec2 a = screenOf(from), b = screenOf(to);
        Input::injectPress(a);
        frames();
        for (int i = 1; i <= steps; ++i) {
            // Worked out from the start each time, so rounding does not add up. A drag of 2 units
            // in 10 steps covers 216 pixels, 21.6 a frame, and the last step reaches b before the
            // release there.
            Input::injectMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
            frames();
        }
        Input::injectRelease(b);
        frames();
    }

    Camera* camera = nullptr;
    TestHost host;
};

}  // namespace td::touchtest
