/*
 * Builds a text style from the label's fields, shrinks it to the box if asked and draws it upright
 * or turned. Measuring uses a scale of 1, hence reference units, while drawing multiplies by the
 * context's pixels per unit.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Text.h"

namespace td {

void Label::reflect(TypeBuilder<Label>& t) {
    t.field("text", &Label::text)
        .field("fontSize", &Label::fontSize)
        .field("color", &Label::color)
        .field("align", &Label::align)
        .field("valign", &Label::valign)
        .field("wrap", &Label::wrap)
        .field("outline", &Label::outline)
        .field("outlineColor", &Label::outlineColor)
        .field("shadow", &Label::shadow)
        .field("shrinkToFit", &Label::shrinkToFit);
}
TD_REGISTER_COMPONENT(Label)

TextStyle Label::style(float ppu) const {
    TextStyle s;
    // The limits apply before scaling: fontSize 2000 at ppu 2 is cut to 1000 and gives 2000
    // pixels.
    s.size = std::clamp(finiteOr(fontSize, 40), 1.0f, 1000.0f) * ppu;
    s.color = color;
    s.align = align;
    s.valign = valign;
    s.wrap = wrap;
    s.outline = std::max(0.0f, finiteOr(outline, 0)) * ppu;
    s.outlineColor = outlineColor;
    s.shadow = shadow;
    return s;
}

TextStyle Label::fittedStyle(float ppu, float boxWidth) const {
    TextStyle s = style(ppu);
    if (!shrinkToFit || wrap || text.empty() || !(boxWidth > 0)) return s;
    // The width is measured at scale 1 and kept until text or fontSize changes, so a change of ppu
    // needs no new measurement.
    if (measuredText_ != text || measuredSize_ != fontSize) {
        measuredText_ = text;
        measuredSize_ = fontSize;
        measuredWidth_ = measureText(text, style(1)).x;
    }
    const float width = measuredWidth_ * ppu + 2 * s.outline;
    const float room = boxWidth * 0.96f;
    if (width > room && width > 0) {
        // A measured width of 300 at ppu 2 without outline is 600 pixels; a box of 500 leaves room
        // for 480, so k is 0.8. Below 0.5 shrinking stops and longer text runs past the box.
        const float k = std::max(0.5f, room / width);
        s.size *= k;
        s.outline *= k;
    }
    return s;
}

Vec2 Label::preferredSize() const {
    float wrapWidth = 0;
    if (wrap)
        if (Widget* w = getComponent<Widget>()) wrapWidth = std::max(1.0f, w->rectSize().x);
    return measureText(text, style(1), wrapWidth);
}

void Label::fitToText(Vec2 padding) {
    Widget* w = getComponent<Widget>();
    if (!w) return;
    Vec2 p = preferredSize() + padding * 2.0f;
    // Wrapped text keeps its width, since its height was measured for that width; only unwrapped
    // text sets both.
    w->size = {wrap ? w->size.x : p.x, p.y};
}

void Label::drawUi(const UiDrawContext& ctx) {
    if (text.empty()) return;
    TextStyle s = fittedStyle(ctx.pixelsPerUnit(), ctx.screenSize().x);
    s.color = ctx.apply(color);
    s.outlineColor = ctx.apply(outlineColor);
    if (s.color.a <= 0) return;
    float turn = ctx.screenRotationDeg();
    if (std::fabs(turn) < 0.01f) {
        ctx.renderer.drawText(text, ctx.screenRect(), s);
        return;
    }
    // Turned text: laid out in an upright box of the drawn size, then turned about its centre.
    Vec2 c = ctx.screenCenter(), size = ctx.screenSize();
    // The rightmost step applies first: the box's centre moves to the origin, the box turns there,
    // then it moves to c.
    Affine2 m = Affine2::translate(c) * Affine2::rotate(-turn) * Affine2::translate(-size * 0.5f);
    ctx.renderer.drawTextTransformed(text, {0, 0, size.x, size.y}, s, m);
}

Label* findLabel(GameObject* g) {
    if (!g) return nullptr;
    // The object's own label wins over those of its children.
    if (Label* l = g->getComponent<Label>()) return l;
    return g->getComponentInChildren<Label>(true);
}

}  // namespace td
