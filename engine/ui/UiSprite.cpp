/*
 * Draws a named sprite or a plain rectangle over the widget's rect, in the colour the draw context
 * works out. The size setters write to the widget on the same object and do nothing without one.
 */
#include "engine/ui/UiSprite.h"

#include <algorithm>

namespace td {

void UiSprite::reflect(TypeBuilder<UiSprite>& t) {
    t.field("sprite", &UiSprite::sprite)
        .field("color", &UiSprite::color)
        .field("fillAmount", &UiSprite::fillAmount)
        .field("fillMethod", &UiSprite::fillMethod);
}
TD_REGISTER_COMPONENT(UiSprite)

Vec2 UiSprite::naturalSize() const {
    Renderer* r = Renderer::current();
    if (!r || sprite.empty()) return {0, 0};
    Vec2 s = r->spriteNaturalSize(sprite);
    // Each axis is clamped by itself, so (-5, 20) gives (0, 20).
    return isFinite(s) ? glm::max(s, Vec2(0, 0)) : Vec2(0, 0);
}

void UiSprite::setNativeSize() {
    if (Widget* w = getComponent<Widget>()) w->size = naturalSize();
}

void UiSprite::setWidth(float v) {
    // A width that is not finite leaves the old one in place; a negative one becomes 0.
    if (Widget* w = getComponent<Widget>(); w && std::isfinite(v)) w->size.x = std::max(0.0f, v);
}
void UiSprite::setHeight(float v) {
    if (Widget* w = getComponent<Widget>(); w && std::isfinite(v)) w->size.y = std::max(0.0f, v);
}
float UiSprite::width() const {
    Widget* w = getComponent<Widget>();
    return w ? w->rectSize().x : 0;
}
float UiSprite::height() const {
    Widget* w = getComponent<Widget>();
    return w ? w->rectSize().y : 0;
}

void UiSprite::drawUi(const UiDrawContext& ctx) {
    // A fill amount that is not finite counts as 1 and draws the whole picture.
    float fill = std::clamp(finiteOr(fillAmount, 1), 0.0f, 1.0f);
    Color c = ctx.apply(color);
    if (sprite.empty() || fill <= 0 || c.a <= 0) return;
    ctx.renderer.drawSprite(sprite, ctx.screenRect(), c, ctx.screenRotationDeg(), fill, fillMethod);
}

void UiRect::reflect(TypeBuilder<UiRect>& t) { t.field("color", &UiRect::color); }
TD_REGISTER_COMPONENT(UiRect)

void UiRect::drawUi(const UiDrawContext& ctx) {
    Color c = ctx.apply(color);
    if (c.a <= 0) return;
    ctx.renderer.drawRect(ctx.screenRect(), c);
}

}  // namespace td
