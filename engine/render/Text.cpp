#include "engine/render/Text.h"

#include "engine/render/Camera.h"
#include "engine/render/TextEngine.h"

namespace td {

TD_REGISTER_COMPONENT(TextRenderer)

Vec2 measureText(std::string_view utf8, const TextStyle& s, float wrapWidth) {
    return TextEngine::measure(utf8, s, wrapWidth);
}

void TextRenderer::draw(RenderContext& ctx) {
    if (text.empty() || !(size > 0) || !std::isfinite(size)) return;
    // Laid out in pixels at the size it shows on screen, then mapped through the transform.
    const float ppu = ctx.pixelsPerUnit;
    const Vec3 sc = transform()->lossyScale();
    const float onScreen = size * ppu * std::max(std::abs(sc.x), std::abs(sc.y));
    if (!(onScreen >= 1) || !std::isfinite(onScreen)) return;
    const float px = onScreen;  // layout pixels
    TextStyle st;
    st.size = px;
    st.color = color;
    st.align = static_cast<TextStyle::Align>(std::clamp(align, 0, 2));
    st.valign = TextStyle::Middle;
    st.outline = outline * px / size;
    st.outlineColor = outlineColor;
    st.shadow = shadow;
    st.wrap = wrapWidth > 0;
    const float boxW = wrapWidth > 0 ? wrapWidth * px / size : 0;
    Rect box{0, 0, boxW, 0};
    if (st.align == TextStyle::Center) box.x = -boxW * 0.5f;
    else if (st.align == TextStyle::Right) box.x = -boxW;
    // Layout pixels (y down) -> object space (units, y up) -> world -> screen.
    const Mat4 m = transform()->localToWorldMatrix();
    const float k = size / px;
    const Affine2 local{k, 0, 0, -k, 0, 0};
    const Affine2 world{m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
    ctx.renderer.drawTextTransformed(text, box, st, ctx.worldToScreen * world * local);
}

}  // namespace td
