#pragma once
// A headless renderer and a scene with one camera; helpers to place sprites and read pixels.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace td::test {

inline bool near(const Color& a, const Color& b, float tol = 0.03f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

inline std::string str(const Color& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f %.2f %.2f %.2f)", c.r, c.g, c.b, c.a);
    return buf;
}

constexpr Color kSky{0.2f, 0.4f, 0.8f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

class RenderTest : public ::testing::Test {
protected:
    // 80 x 60 pixels; the camera sees 6 units of height, so 10 pixels per unit, origin at the centre.
    void SetUp() override {
        World::get().newScene("RenderTest");
        renderer = Renderer::createHeadless(80, 60);
        ASSERT_TRUE(renderer);
        camera = makeCamera({0, 0}, 3, kSky);
    }
    void TearDown() override { renderer.reset(); }

    static Camera* makeCamera(Vec2 pos, float size, Color bg) {
        GameObject* g = createObject("Camera");
        g->transform()->setPosition({pos.x, pos.y, -10});
        auto* c = g->addComponent<Camera>();
        c->orthographicSize = size;
        c->backgroundColor = bg;
        return c;
    }

    static SpriteRenderer* makeSprite(const std::string& sprite, Vec2 pos, Vec2 size, Color color, int order = 0,
                                      float z = 0) {
        GameObject* g = createObject(sprite);
        g->transform()->setPosition({pos.x, pos.y, z});
        auto* s = g->addComponent<SpriteRenderer>();
        s->sprite = sprite;
        s->size = size;
        s->color = color;
        s->sortingOrder = order;
        return s;
    }

    // Runs one whole frame and returns what it drew.
    Image frame() {
        World::get().frame(1.0 / 60.0);
        return renderer->readFrame();
    }

    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
};

}  // namespace td::test
