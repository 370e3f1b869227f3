#pragma once
// A canvas on a 1920 x 1080 screen in a fresh scene, with input injected through the
// real input system and frames of a fixed length.
#include <gtest/gtest.h>

#include "engine/base/Time.h"
#include "engine/base/Transform.h"
#include "engine/base/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

namespace td::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::clear();
        Input::install();
        Canvas::setScreenSizeOverride(Vec2(1920, 1080));
        World::get().newScene("UiTest");
        canvasObject = createObject("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
    }
    void TearDown() override {
        Input::clear();
        Canvas::setScreenSizeOverride(std::nullopt);
    }

    // A widget of `size` at anchored position `pos` (centred anchors and pivot).
    GameObject* widget(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
        GameObject* g = createObject(name);
        g->transform()->setParent((parent ? parent : canvasObject)->transform(), false);
        Widget* w = g->addComponent<Widget>();
        w->size = size;
        w->setAnchoredPosition(pos);
        return g;
    }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) World::get().frame(dt);
    }
    // Screen point of a canvas point (the canvas is the screen at 1920 x 1080).
    static Vec2 screen(Vec2 canvasPoint) { return {canvasPoint.x + 960, 540 - canvasPoint.y}; }

    void tap(Vec2 screenPoint) {
        Input::injectPress(screenPoint);
        frames(1);
        Input::injectRelease(screenPoint);
        frames(1);
    }
    // Press at `from`, move to `to` in `steps` frames, release there.
    void drag(Vec2 from, Vec2 to, int steps) {
        Input::injectPress(from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            Input::injectMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            frames(1);
        }
        Input::injectRelease(to);
        frames(1);
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace td::test
