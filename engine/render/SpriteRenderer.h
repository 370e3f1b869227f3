#pragma once
// A named sprite in the world. Its size is the sprite's natural size divided by its
// pixels-per-unit (100 reference pixels per unit unless the definition says otherwise),
// or `size` when set; the transform's scale applies on top. A set size on a sprite with
// border slices stretches the middle and keeps the corners.
#include <string>

#include "engine/render/Drawable.h"

namespace td {

class SpriteRenderer : public Drawable {
    TD_COMPONENT(SpriteRenderer, Drawable)
public:
    std::string sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    Vec2 size{0, 0};  // world units; zero means the sprite's natural size
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;

    static void reflect(TypeBuilder<SpriteRenderer>& t) {
        t.field("sprite", &SpriteRenderer::sprite)
            .field("color", &SpriteRenderer::color)
            .field("flipX", &SpriteRenderer::flipX)
            .field("flipY", &SpriteRenderer::flipY)
            .field("size", &SpriteRenderer::size)
            .field("filled", &SpriteRenderer::filled)
            .field("fillMethod", &SpriteRenderer::fillMethod)
            .field("fillAmount", &SpriteRenderer::fillAmount);
    }

    // Size in object space (before the transform's scale); zero for an unknown sprite.
    Vec2 localSize() const;
    // Size in the world (with the transform's scale).
    Vec2 worldSize() const;

    void draw(RenderContext& ctx) override;
    bool worldBounds(Vec2& lo, Vec2& hi) const override;

private:
    bool localRect(Vec2& lo, Vec2& hi) const;
};

// Object space to world (x, y) of a transform.
Affine2 worldAffine(const Transform& t);

}  // namespace td
