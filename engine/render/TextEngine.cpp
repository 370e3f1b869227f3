/*
 * Turns UTF-8 text into textured quads placed in a box. Text is decoded to code points, broken
 * into lines at a fixed raster size, matched glyph by glyph with pictures in the atlas and scaled
 * to the requested size. layoutCached sits on layout, which sits on layoutOnce, and both the glyph
 * and the layout caches are stamped with the atlas generation, so a restarted atlas makes their
 * entries stale. Measuring shares the line breaker but never touches the atlas, which is why it
 * can be static. Opened fonts and their metrics are shared by the whole process.
 */
#include "engine/render/TextEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/render/Atlas.h"

namespace td {

namespace {

// Order matters: face 0 is asked for a glyph first, and its ascent and line skip set the baseline
// and line spacing for mixed text.
const char* const kFaces[2] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

// The process-wide fonts: opened once per face, size and outline width.
class Fonts {
public:
    static Fonts& get() {
        static Fonts f;
        return f;
    }
    ~Fonts() {
        for (auto& [k, f] : fonts_)
            if (f) TTF_CloseFont(f);
    }

    // Returns null when SDL_ttf cannot start or the face does not open. A failed open is
    // remembered, but a failed start is not, so the next call tries to start it again.
    TTF_Font* font(int face, int size, int outline) {
        if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
        // Size and outline must each stay below 2^20 to keep their own bits. Face 1 at size 24
        // with outline 2 gives (1 << 40) | (24 << 20) | 2.
        const uint64_t key = (static_cast<uint64_t>(face) << 40) | (static_cast<uint64_t>(size) << 20) |
                             static_cast<uint64_t>(outline);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = nullptr;
        // One failed open rules the face out for each size not opened yet, so the error is logged
        // once per face instead of once per size.
        if (!missing_[face]) {
            f = TTF_OpenFontIndex(kFaces[face], size, 0);
            if (!f) {
                missing_[face] = true;
                log::error(std::string("Font not found: ") + kFaces[face]);
            } else {
                TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
                // The outline width is a setting of the font object, so each width gets an object
                // of its own instead of being switched between glyphs.
                if (outline > 0) TTF_SetFontOutline(f, outline);
            }
        }
        fonts_[key] = f;
        return f;
    }

    // The first face with a real glyph (the first face that opens, when none has one).
    int faceFor(uint32_t cp, int size) {
        const uint64_t key = (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(size);
        auto it = faceOf_.find(key);
        if (it != faceOf_.end()) return it->second;
        int chosen = -1;
        for (int f = 0; f < 2 && chosen < 0; ++f)
            if (TTF_Font* font = this->font(f, size, 0); font && TTF_GlyphIsProvided32(font, cp)) chosen = f;
        // No face has the glyph. The result is still a valid index, 0 or 1, even when neither face
        // opens; font() then returns null and the callers fall back.
        if (chosen < 0) chosen = this->font(0, size, 0) ? 0 : 1;
        faceOf_[key] = chosen;
        return chosen;
    }

    // Pen advance from the plain font, never the outlined one, so the outline and fill of a
    // character share one pen position. Stays 0 when the font is missing.
    int advance(int face, int size, uint32_t cp) {
        const uint64_t key = (static_cast<uint64_t>(cp) << 24) | (static_cast<uint64_t>(size) << 4) | face;
        auto it = advance_.find(key);
        if (it != advance_.end()) return it->second;
        int adv = 0, minx, maxx, miny, maxy;
        if (TTF_Font* f = font(face, size, 0)) TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv);
        advance_[key] = adv;
        return adv;
    }

    // Only meaningful when both characters come from this face; the callers check that before
    // asking.
    int kerning(int face, int size, uint32_t a, uint32_t b) {
        TTF_Font* f = font(face, size, 0);
        return f ? TTF_GetFontKerningSizeGlyphs32(f, a, b) : 0;
    }

    // The em size stands in for a missing font, so layout still gets usable numbers.
    int ascent(int face, int size) {
        TTF_Font* f = font(face, size, 0);
        return f ? TTF_FontAscent(f) : size;
    }
    int lineSkip(int size) {
        TTF_Font* f = font(0, size, 0);
        if (!f) f = font(1, size, 0);
        return f ? TTF_FontLineSkip(f) : size;
    }

private:
    bool missing_[2] = {false, false};
    std::unordered_map<uint64_t, TTF_Font*> fonts_;
    std::unordered_map<uint64_t, int> faceOf_;
    std::unordered_map<uint64_t, int> advance_;
};

// 0x3000 also lies in a breaksAnywhere range, so callers have to test for a space first. glyph()
// uses the same test to skip rendering.
bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }

// Scripts written without spaces break between any two characters.
bool breaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

struct Run {
    uint32_t cp;
    int face;
    float x;  // pen position, raster pixels from the line start
};
// The width ends at the last placed character; spaces at the end of a line are never added to it.
struct Line {
    std::vector<Run> runs;
    float width = 0;
};

// Greedy line breaking: at spaces, around characters of scripts without spaces, and inside a
// word only when the word alone is wider than the line.
std::vector<Line> breakLines(const std::vector<uint32_t>& cps, int size, float maxWidth) {
    Fonts& fonts = Fonts::get();
    struct Token {
        std::vector<uint32_t> cps;
        bool space = false, newline = false;
    };
    // Splits the text into words, runs of spaces and line breaks. "ab 中文" becomes four tokens:
    // "ab", one space, "中" and "文".
    std::vector<Token> tokens;
    for (uint32_t cp : cps) {
        // Dropped so that CR LF counts as one line break.
        if (cp == '\r') continue;
        if (cp == '\n') {
            tokens.push_back({{}, false, true});
        } else if (isSpace(cp)) {
            if (tokens.empty() || !tokens.back().space) tokens.push_back({{}, true, false});
            tokens.back().cps.push_back(cp);
        } else if (breaksAnywhere(cp) || tokens.empty() || tokens.back().space || tokens.back().newline ||
                   breaksAnywhere(tokens.back().cps.back())) {
            // Starts a new word. The newline test has to come before cps.back() in the condition,
            // because a newline token holds no code points.
            tokens.push_back({{cp}, false, false});
        } else {
            tokens.back().cps.push_back(cp);
        }
    }

    // Adds kerning only inside the token and only between characters of one face. It must add up
    // exactly as place() does, or the fit test would disagree with the placed line.
    auto width = [&](const std::vector<uint32_t>& w) {
        float x = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            const int face = fonts.faceFor(w[i], size);
            if (i > 0 && fonts.faceFor(w[i - 1], size) == face) x += fonts.kerning(face, size, w[i - 1], w[i]);
            x += fonts.advance(face, size, w[i]);
        }
        return x;
    };

    // Starting with one line means "a\n" yields two lines, the second empty, and both count
    // towards the height.
    std::vector<Line> lines(1);
    // Width of the spaces seen since the last word. It is spent only when another word follows on
    // the same line, so spaces at either end of a line take no room.
    float pendingSpace = 0;
    auto place = [&](Line& line, float startX, const std::vector<uint32_t>& w) {
        float x = startX;
        for (size_t i = 0; i < w.size(); ++i) {
            const int face = fonts.faceFor(w[i], size);
            if (i > 0 && fonts.faceFor(w[i - 1], size) == face) x += fonts.kerning(face, size, w[i - 1], w[i]);
            line.runs.push_back({w[i], face, x});
            x += fonts.advance(face, size, w[i]);
        }
        line.width = x;
    };
    for (const Token& t : tokens) {
        // Taken again for each token, since emplace_back may move the lines in memory.
        Line* line = &lines.back();
        if (t.newline) {
            lines.emplace_back();
            pendingSpace = 0;
            continue;
        }
        if (t.space) {
            if (!line->runs.empty()) pendingSpace += width(t.cps);
            continue;
        }
        const float w = width(t.cps);
        // With a limit of 100, a line of 60, a space of 5 and a word of 40 make 105, so the word
        // moves down and the space is dropped.
        if (!line->runs.empty() && line->width + pendingSpace + w > maxWidth) {
            lines.emplace_back();
            line = &lines.back();
            pendingSpace = 0;
        }
        if (line->runs.empty() && w > maxWidth) {
            // A word wider than the line: break it between characters.
            std::vector<uint32_t> part;
            for (uint32_t cp : t.cps) {
                part.push_back(cp);
                // At least one character stays on each line, even if it alone is too wide;
                // otherwise an empty part would be placed. With 10-pixel characters, no kerning
                // and a limit of 25, "abcde" splits into "ab", "cd" and "e".
                if (part.size() > 1 && width(part) > maxWidth) {
                    part.pop_back();
                    place(*line, line->width, part);
                    lines.emplace_back();
                    line = &lines.back();
                    part.assign(1, cp);
                }
            }
            // The rest of the word stays on the open line, and later words may follow it there.
            place(*line, line->width, part);
        } else {
            place(*line, line->width + pendingSpace, t.cps);
        }
        pendingSpace = 0;
    }
    return lines;
}

}  // namespace

// Only a reference to the atlas is kept, so the atlas has to outlive the engine.
TextEngine::TextEngine(Renderer&, Atlas& atlas) : atlas_(atlas) {}
TextEngine::~TextEngine() = default;

// Picks the first step of a ladder that reaches 98% of the size: steps of 1 up to 24, then 2, 4, 8
// and 16, ending at 256. Size 50 wants 49, passes 48 and gets 52, so it is drawn at 50/52. Size
// 24.4 wants 23.9 and gets 24, a slight enlargement. NaN and infinity give 1.
int TextEngine::rasterSize(float size) {
    if (!std::isfinite(size) || size <= 1) return 1;
    const float want = size * 0.98f;
    int s = 1;
    while (s < 256) {
        if (static_cast<float>(s) >= want) return s;
        s += s < 24 ? 1 : s < 48 ? 2 : s < 96 ? 4 : s < 192 ? 8 : 16;
    }
    return 256;
}

// A malformed sequence uses up one byte, and decoding resumes at the next. A text cut off after E2
// 82 therefore gives two U+FFFD.
std::vector<uint32_t> TextEngine::decode(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Number of continuation bytes that should follow, or -1 when the byte cannot start a
        // sequence.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        uint32_t cp = n == 0 ? c : n == 1 ? c & 0x1F : n == 2 ? c & 0x0F : c & 0x07;
        bool ok = n >= 0 && i + static_cast<size_t>(std::max(n, 0)) < s.size();
        for (int k = 1; ok && k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are malformed too.
        static const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // n is in 0..3 whenever ok holds, so the table index is valid. C0 80 decodes to 0, below
        // the 0x80 a two-byte form must reach, and is rejected.
        if (ok && (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

bool TextEngine::hasGlyph(uint32_t cp) {
    for (int f = 0; f < 2; ++f)
        if (TTF_Font* font = Fonts::get().font(f, 32, 0); font && TTF_GlyphIsProvided32(font, cp)) return true;
    return false;
}

// Returns the cached picture, rendering it on first use or after the atlas has started over. A
// null texture means there is nothing to draw, and that result is cached as well. Outline is in
// raster pixels.
const TextEngine::Glyph& TextEngine::glyph(int face, int size, int outline, uint32_t cp) {
    // Outline has the low 12 bits and size the 16 above them, so an outline of 4096 or more would
    // run into the size.
    const uint64_t key = (static_cast<uint64_t>(cp) << 32) | (static_cast<uint64_t>(face) << 28) |
                         (static_cast<uint64_t>(size) << 12) | static_cast<uint64_t>(outline);
    Glyph& g = glyphs_[key];
    // Generation 0 marks an entry that was just created and never filled.
    if (g.generation == atlas_.generation() && g.generation != 0) return g;
    g = Glyph{};
    TTF_Font* f = Fonts::get().font(face, size, outline);
    if (!f || isSpace(cp) || cp < 0x20) {
        g.generation = atlas_.generation();
        return g;
    }
    int minx = 0, maxx, miny, maxy, adv;
    TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!s) {
        g.generation = atlas_.generation();
        return g;
    }
    // Fixes the pixel layout, so that alpha is the top byte of each 32-bit value read below.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) {
        g.generation = atlas_.generation();
        return g;
    }
    // Keep only the inked box of the glyph picture.
    int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
    for (int y = 0; y < conv->h; ++y) {
        // Pitch is in bytes and may be larger than the row's pixels, hence the step through a byte
        // pointer.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        for (int x = 0; x < conv->w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    // False when no pixel has ink, as x1 and y1 are still -1; the glyph then keeps its null
    // texture.
    if (x1 >= x0 && y1 >= y0) {
        Image img(x1 - x0 + 1, y1 - y0 + 1);
        for (int y = y0; y <= y1; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
            for (int x = x0; x <= x1; ++x) {
                uint8_t* o = img.at(x - x0, y - y0);
                o[0] = o[1] = o[2] = 255;
                o[3] = static_cast<uint8_t>(row[x] >> 24);
            }
        }
        const Atlas::Region r = atlas_.add(img);
        g.texture = r.texture;
        g.uv0 = r.uv0;
        g.uv1 = r.uv1;
        // SDL_ttf puts the picture's left edge at pen + min(0, minx) and its top at the line top,
        // both moved out by the outline width.
        g.offX = std::min(0, minx) - outline + x0;
        // The cropped margin is added back: with outline 2 and the first inked row at 5, the
        // picture starts 3 pixels below the line top.
        g.offY = -outline + y0;
        g.w = img.width;
        g.h = img.height;
    }
    SDL_FreeSurface(conv);
    // The add may have started the atlas over: the entry is found again and stamped.
    Glyph& out = glyphs_[key];
    out = g;
    // Read after the add, so a glyph placed in a restarted atlas carries the new generation.
    out.generation = atlas_.generation();
    return out;
}

Vec2 TextEngine::measure(std::string_view utf8, const TextStyle& s, float wrapWidth) {
    if (utf8.empty() || !(s.size > 0) || !std::isfinite(s.size)) return {0, 0};
    const int R = rasterSize(s.size);
    const float scale = s.size / static_cast<float>(R);
    // Lines are broken in raster pixels, so the limit is converted: size 50 rasterises at 52, and
    // a wrap width of 100 becomes 104. Infinity leaves only the explicit line breaks.
    const float maxW = wrapWidth > 0 && std::isfinite(wrapWidth) ? wrapWidth / scale : std::numeric_limits<float>::infinity();
    auto lines = breakLines(decode(utf8), R, maxW);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    return {w * scale, static_cast<float>(lines.size()) * static_cast<float>(Fonts::get().lineSkip(R)) * scale};
}

TextEngine::Layout TextEngine::layout(std::string_view utf8, const TextStyle& s, const Rect& box) {
    // The atlas may start over part way (earlier glyphs then point at reused space): lay out again.
    for (int attempt = 0;; ++attempt) {
        // A second attempt is returned whatever happened to the atlas, so text that keeps
        // restarting it cannot loop forever.
        const uint64_t gen = atlas_.generation();
        Layout out = layoutOnce(utf8, s, box);
        if (atlas_.generation() == gen || attempt == 1) return out;
    }
}

namespace {
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace

const TextEngine::Layout& TextEngine::layoutCached(std::string_view utf8, const TextStyle& s, const Rect& box) {
    // Hash and comparison cover the box and each style field that layoutOnce reads. A new field
    // that affects layout has to join both, or stale layouts would be returned.
    uint64_t h = fnv(14695981039346656037ull, utf8.data(), utf8.size());
    const int align = static_cast<int>(s.align), valign = static_cast<int>(s.valign);
    const float nums[6] = {s.size, s.outline, box.x, box.y, box.w, box.h};
    h = fnv(h, nums, sizeof nums);
    h = fnv(h, &align, sizeof align);
    h = fnv(h, &valign, sizeof valign);
    h = fnv(h, &s.wrap, sizeof s.wrap);
    CachedLayout& c = layouts_[h];
    // The full comparison guards against hash collisions: two inputs with the same hash share a
    // slot and replace each other.
    const bool same = c.generation == atlas_.generation() && c.text == utf8 && c.size == s.size &&
                      c.outline == s.outline && c.align == align && c.valign == valign && c.wrap == s.wrap &&
                      c.box.x == box.x && c.box.y == box.y && c.box.w == box.w && c.box.h == box.h;
    if (!same) {
        Layout fresh = layout(utf8, s, box);
        CachedLayout& e = layouts_[h];  // the same slot: layout() never touches the map
        e.text.assign(utf8);
        e.size = s.size;
        e.outline = s.outline;
        e.align = align;
        e.valign = valign;
        e.wrap = s.wrap;
        e.box = box;
        // Stamped after layout(), which may itself have moved the atlas to a new generation.
        e.generation = atlas_.generation();
        e.layout = std::move(fresh);
    }
    c.lastUsed = frame_;
    return c.layout;
}

void TextEngine::newFrame() {
    ++frame_;
    // The sweep runs every 60th frame. A layout last used in frame 100 survives the sweep at 660
    // (age 560) and goes at 720 (age 620).
    if (frame_ % 60 != 0) return;
    // Text not drawn for ten seconds goes (changing numbers leave many one-frame layouts).
    std::erase_if(layouts_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > 600 || kv.second.text.empty(); });
}

TextEngine::Layout TextEngine::layoutOnce(std::string_view utf8, const TextStyle& s, const Rect& box) {
    Layout out;
    if (utf8.empty() || !(s.size > 0) || !std::isfinite(s.size)) return out;
    Fonts& fonts = Fonts::get();
    const int R = rasterSize(s.size);
    const float scale = s.size / static_cast<float>(R);
    // A box without width turns wrapping off instead of breaking after each character.
    const float maxW = s.wrap && box.w > 0 ? box.w / scale : std::numeric_limits<float>::infinity();
    auto lines = breakLines(decode(utf8), R, maxW);
    const float lineH = static_cast<float>(fonts.lineSkip(R)) * scale;
    float blockW = 0;
    for (auto& l : lines) blockW = std::max(blockW, l.width * scale);
    const float blockH = lineH * static_cast<float>(lines.size());
    out.size = {blockW, blockH};
    out.lines = static_cast<int>(lines.size());

    float top = box.y;
    if (s.valign == TextStyle::Middle) top = box.y + (box.h - blockH) * 0.5f;
    else if (s.valign == TextStyle::Bottom) top = box.y + box.h - blockH;

    // Converted to whole raster pixels and at least 1, so a thin outline does not round away: 0.3
    // at scale 1 becomes 1.
    const int outline = s.outline > 0 ? std::max(1, static_cast<int>(std::lround(s.outline / scale))) : 0;
    const int primaryAscent = fonts.ascent(0, R);
    // The outlines of the whole text come first, so the outline of one character cannot cover the
    // fill of its neighbour. Without an outline only pass 1 runs.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        const int o = pass == 0 ? outline : 0;
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            const float w = line.width * scale;
            float left = box.x;
            // Each line is aligned by its own width, not by the width of the block.
            if (s.align == TextStyle::Center) left = box.x + (box.w - w) * 0.5f;
            else if (s.align == TextStyle::Right) left = box.x + box.w - w;
            const float lineTop = top + lineH * static_cast<float>(li);
            for (const Run& r : line.runs) {
                const Glyph& g = glyph(r.face, R, o, r.cp);
                // Spaces end here; their advance is already part of the next run's x.
                if (!g.texture) continue;
                // Faces differ in ascent; all sit on the first face's baseline.
                const float baseShift = static_cast<float>(primaryAscent - fonts.ascent(r.face, R));
                PlacedGlyph pg;
                // Run and glyph offsets are raster pixels and get scaled here, while left and
                // lineTop are already in the box's units.
                pg.dst = {left + (r.x + static_cast<float>(g.offX)) * scale,
                          lineTop + (static_cast<float>(g.offY) + baseShift) * scale, static_cast<float>(g.w) * scale,
                          static_cast<float>(g.h) * scale};
                pg.texture = g.texture;
                pg.uv0 = g.uv0;
                pg.uv1 = g.uv1;
                pg.outline = pass == 0;
                out.glyphs.push_back(pg);
            }
        }
    }
    return out;
}

}  // namespace td
