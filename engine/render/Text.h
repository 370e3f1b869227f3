#pragma once
// Text through SDL2_ttf: UTF-8, cached glyphs, WenQuanYi Micro Hei (Latin, Cyrillic,
// CJK) with DejaVu Sans for anything it lacks. Drawing goes through Renderer::drawText
// (screen space) or a TextRenderer (world space).
#include <string>
#include <string_view>

#include "engine/render/Drawable.h"
#include "engine/render/Renderer.h"

namespace td {

// Laid-out size of `utf8` in pixels; wrapWidth > 0 breaks lines to fit it. Needs no renderer.
Vec2 measureText(std::string_view utf8, const TextStyle& s, float wrapWidth = 0);

// Text in the world: `size` is the em size in world units, anchored at the object's
// position (aligned by `align`, vertically centred), turning and scaling with it.
class TextRenderer : public Drawable {
    TD_COMPONENT(TextRenderer, Drawable)
public:
    std::string text;
    float size = 1;
    Color color = Color::white();
    int align = TextStyle::Center;  // 0 left, 1 centre, 2 right of the anchor
    float outline = 0;              // world units
    Color outlineColor = Color::black();
    bool shadow = false;
    float wrapWidth = 0;            // world units; 0 keeps one line per line break

    static void reflect(TypeBuilder<TextRenderer>& t) {
        t.field("text", &TextRenderer::text)
            .field("size", &TextRenderer::size)
            .field("color", &TextRenderer::color)
            .field("align", &TextRenderer::align)
            .field("outline", &TextRenderer::outline)
            .field("outlineColor", &TextRenderer::outlineColor)
            .field("shadow", &TextRenderer::shadow)
            .field("wrapWidth", &TextRenderer::wrapWidth);
    }

    void draw(RenderContext& ctx) override;
};

}  // namespace td
