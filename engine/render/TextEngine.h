#pragma once
// Fonts, the glyph cache and line layout behind Renderer::drawText and TextRenderer.
// Glyphs are rasterised white into the renderer's atlas at a few fixed sizes and
// tinted and scaled when drawn, so scaling text (tweens) does not flood the cache.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace td {

class Atlas;

class TextEngine {
public:
    TextEngine(Renderer& r, Atlas& atlas);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    struct PlacedGlyph {
        Rect dst;  // local pixels, y down
        SDL_Texture* texture = nullptr;
        Vec2 uv0, uv1;
        bool outline = false;
    };
    struct Layout {
        std::vector<PlacedGlyph> glyphs;  // outline glyphs first, then fill glyphs
        Vec2 size{0, 0};                  // the text block
        int lines = 0;
    };

    // Lays `utf8` out in `box` (alignment, wrapping at box.w when style.wrap).
    Layout layout(std::string_view utf8, const TextStyle& s, const Rect& box);
    // The same, kept while it is drawn: text that stays the same from frame to frame is laid
    // out once (and a steady frame allocates nothing for it). Valid until the next call.
    const Layout& layoutCached(std::string_view utf8, const TextStyle& s, const Rect& box);
    // Forgets layouts not drawn for a while (the renderer calls it once a frame).
    void newFrame();
    // Size of the laid-out block; wrapWidth > 0 wraps (no renderer needed).
    static Vec2 measure(std::string_view utf8, const TextStyle& s, float wrapWidth);
    // Whether some font has a real glyph for the code point.
    static bool hasGlyph(uint32_t cp);

    // UTF-8 to code points; malformed bytes become U+FFFD.
    static std::vector<uint32_t> decode(std::string_view utf8);

    // Glyph pictures are rasterised at these pixel sizes only.
    static int rasterSize(float size);

private:
    struct Glyph {
        uint64_t generation = 0;
        SDL_Texture* texture = nullptr;
        Vec2 uv0, uv1;
        int offX = 0, offY = 0, w = 0, h = 0;  // ink box relative to pen x and line top, raster pixels
    };
    const Glyph& glyph(int face, int size, int outline, uint32_t cp);
    Layout layoutOnce(std::string_view utf8, const TextStyle& s, const Rect& box);

    Atlas& atlas_;
    std::map<uint64_t, Glyph> glyphs_;
    struct CachedLayout {
        std::string text;
        float size = 0, outline = 0;
        int align = 0, valign = 0;
        bool wrap = false;
        Rect box;
        uint64_t generation = 0;
        int64_t lastUsed = 0;
        Layout layout;
    };
    std::unordered_map<uint64_t, CachedLayout> layouts_;
    int64_t frame_ = 0;
};

}  // namespace td
