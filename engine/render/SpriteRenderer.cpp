/*
 * Places a named sprite in the world and passes it to the renderer as a quad. The sprite is looked
 * up by name on each call, so a redefinition takes effect without any notice. localRect gives the
 * object-space rectangle that both worldBounds and draw build on, and worldAffine carries it into
 * the world.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/SpriteLibrary.h"

namespace td {

TD_REGISTER_COMPONENT(SpriteRenderer)

Affine2 worldAffine(const Transform& t) {
    const Mat4 m = t.localToWorldMatrix();
    Affine2 a{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
    // One infinite or NaN term makes the sum non-finite, so a single test covers all six; the zero
    // matrix then collapses the sprite to a point.
    if (!std::isfinite(a.a + a.b + a.c + a.d + a.tx + a.ty)) return {0, 0, 0, 0, 0, 0};
    return a;
}

Vec2 SpriteRenderer::localSize() const {
    if (size.x > 0 && size.y > 0 && isFinite(size)) return size;
    const SpriteDef* def = SpriteLibrary::get().find(sprite, true);
    return def ? def->worldSize() : Vec2(0, 0);
}

Vec2 SpriteRenderer::worldSize() const {
    const Vec3 s = transform()->lossyScale();
    return localSize() * glm::abs(Vec2(s.x, s.y));
}

bool SpriteRenderer::localRect(Vec2& lo, Vec2& hi) const {
    const SpriteDef* def = SpriteLibrary::get().find(sprite, true);
    if (!def) return false;
    const Vec2 wh = size.x > 0 && size.y > 0 && isFinite(size) ? size : def->worldSize();
    // The pivot lands on the object's origin: a 2 x 1 sprite with pivot (0.5, 0.5) spans (-1,
    // -0.5) to (1, 0.5).
    lo = -def->pivot * wh;
    hi = (Vec2(1) - def->pivot) * wh;
    return true;
}

bool SpriteRenderer::worldBounds(Vec2& lo, Vec2& hi) const {
    Vec2 l, h;
    if (!localRect(l, h)) return false;
    const Affine2 w = worldAffine(*transform());
    lo = Vec2(1e30f);
    hi = Vec2(-1e30f);
    // All four corners are needed, since rotation can make any of them the extreme.
    for (Vec2 c : {l, Vec2(h.x, l.y), h, Vec2(l.x, h.y)}) {
        const Vec2 p = w.apply(c);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return true;
}

void SpriteRenderer::draw(RenderContext& ctx) {
    const SpriteDef* def = SpriteLibrary::get().find(sprite);  // logs an unknown name once
    if (!def || !(color.a > 0)) return;
    Vec2 lo, hi;
    if (!localRect(lo, hi)) return;
    const Affine2 xf = ctx.worldToScreen * worldAffine(*transform());
    const Vec2 wh = hi - lo;
    const float sx = xf.scaleX(), sy = xf.scaleY();
    const bool sliced = def->sliced() && size.x > 0 && size.y > 0;
    // Screen pixels per natural pixel: 100 natural pixels shown 1 unit wide at 200 pixels per unit
    // need 2.
    const float need = sliced ? std::min(wh.x / def->size.x, wh.y / def->size.y) * std::max(sx, sy)
                              : std::max(sx * wh.x / def->size.x, sy * wh.y / def->size.y);
    SpriteQuad q;
    q.lo = lo;
    q.hi = hi;
    q.tint = color;
    q.flipX = flipX;
    q.flipY = flipY;
    q.fill = filled ? fillAmount : 1;
    q.method = fillMethod;
    q.sliced = sliced;
    ctx.renderer.drawSpriteFrame(ctx.renderer.spriteFrame(*def, need), xf, q);
}

}  // namespace td
