// The renderer's batching: triangles gathered into runs of one texture and blend mode and
// sent to SDL in one call each, and the drawing calls built on it (sprites, rectangles,
// text, clipping and the screen-space overlays).
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

#include "engine/render/Atlas.h"
#include "engine/render/RasterCache.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextEngine.h"

namespace td {

namespace {

// Sprites are rasterised at scales 2^(level/2): a draw takes the first level at or above what
// it needs, so a picture is never magnified and never shrunk by more than a factor 1.41.
constexpr int kMinLevel = -12;
// Level 8 rasterises at 16 times the reference size and level -12 at 1/64. spriteFrame clamps into
// this range before it looks in its cache, so one drawn sprite has at most 21 sizes.
constexpr int kMaxLevel = 8;
// Two levels double the scale: level 0 gives 1, level 1 about 1.41, level 2 gives 2 and level -2
// gives 0.5.
float levelScale(int level) { return std::exp2(static_cast<float>(level) * 0.5f); }

// NaN and infinities fail here, which keeps them out of the vertices and out of pushClip's float
// to int conversions.
bool finiteRect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

}  // namespace

// ---------------- batching ----------------

void Renderer::submit(SDL_Texture* tex, const SDL_Vertex* v, int vertexCount, const int* indices, int indexCount,
                      BlendMode blend) {
    // Appends triangles to the pending run; they reach SDL at the next flush(). Calls outside a
    // drawing phase, or without vertices, are dropped.
    Impl& m = *impl_;
    if (vertexCount <= 0 || !m.drawing) return;
    if (tex != m.batchTex || blend != m.batchBlend || m.verts.size() + vertexCount > 60000) {
        // The flush must come before the new texture and blend mode are stored, because flush()
        // sends the pending triangles with whatever batchTex and batchBlend hold at that moment.
        flush();
        m.batchTex = tex;
        m.batchBlend = blend;
    }
    if (m.software) {
        // SDL's software rasteriser reads outside the texture on very large triangles; smaller
        // pieces of the same (affine) mapping draw identically and safely.
        auto at = [&](int i) -> const SDL_Vertex& {
            // An index outside the vertex array falls back to vertex 0, so a bad index gives a
            // misplaced corner instead of a read past the array. The other branch below does the
            // same with `base`.
            int k = indices ? indices[i] : i;
            return v[k >= 0 && k < vertexCount ? k : 0];
        };
        const int n = indices ? indexCount : vertexCount;
        // Without indices each three vertices in a row form a triangle. One or two left over at
        // the end are ignored by the i + 2 < n test.
        for (int i = 0; i + 2 < n; i += 3) addSoftwareTriangle(at(i), at(i + 1), at(i + 2), 0);
        return;
    }
    // Indices arrive relative to this call's vertices and are shifted to their place in the shared
    // array: with 4 vertices already pending, 0, 1, 2 become 4, 5, 6.
    const int base = static_cast<int>(m.verts.size());
    m.verts.insert(m.verts.end(), v, v + vertexCount);
    if (indices) {
        // A bad index is replaced, not skipped: dropping it would shift the later ones and regroup
        // all the triangles that follow.
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= 0 && indices[i] < vertexCount) m.indices.push_back(base + indices[i]);
            else m.indices.push_back(base);
    } else {
        for (int i = 0; i < vertexCount; ++i) m.indices.push_back(base + i);
    }
}

// Halves the longest side until no side exceeds 256 pixels, then appends the piece. A right
// triangle with legs of 512 has a longest side of 724, then 512, 362 and 256 after three halvings,
// so it ends as 8 triangles. The depth limit caps one triangle at 1024 pieces, however large it
// is.
void Renderer::addSoftwareTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
    constexpr float kMaxSide = 256;
    auto d2 = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
        return dx * dx + dy * dy;
    };
    // Squared lengths are enough for comparing and spare the square roots; the limit is squared to
    // match.
    const float ab = d2(a, b), bc = d2(b, c), ca = d2(c, a);
    const float longest = std::max({ab, bc, ca});
    if (longest > kMaxSide * kMaxSide && depth < 10) {
        // Position, texture coordinate and colour are all averaged, so the midpoint carries what
        // linear interpolation along the side would give there, apart from the rounding down of
        // colour bytes.
        auto mid = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            SDL_Vertex m;
            m.position = {(p.position.x + q.position.x) * 0.5f, (p.position.y + q.position.y) * 0.5f};
            m.tex_coord = {(p.tex_coord.x + q.tex_coord.x) * 0.5f, (p.tex_coord.y + q.tex_coord.y) * 0.5f};
            m.color = {static_cast<Uint8>((p.color.r + q.color.r) / 2), static_cast<Uint8>((p.color.g + q.color.g) / 2),
                       static_cast<Uint8>((p.color.b + q.color.b) / 2), static_cast<Uint8>((p.color.a + q.color.a) / 2)};
            return m;
        };
        // Comparing floats for equality works because `longest` is a copy of one of the three
        // values. On a tie the first match is split.
        if (longest == ab) {
            // The midpoint takes the place of one end in each half, so both halves keep the
            // winding of the whole triangle and together cover exactly its area.
            SDL_Vertex m = mid(a, b);
            addSoftwareTriangle(a, m, c, depth + 1);
            addSoftwareTriangle(m, b, c, depth + 1);
        } else if (longest == bc) {
            SDL_Vertex m = mid(b, c);
            addSoftwareTriangle(a, b, m, depth + 1);
            addSoftwareTriangle(a, m, c, depth + 1);
        } else {
            SDL_Vertex m = mid(c, a);
            addSoftwareTriangle(a, b, m, depth + 1);
            addSoftwareTriangle(m, b, c, depth + 1);
        }
        return;
    }
    // Each piece brings its own three vertices, nothing shared with its neighbours, so the indices
    // simply count up.
    Impl& m = *impl_;
    const int base = static_cast<int>(m.verts.size());
    m.verts.push_back(a);
    m.verts.push_back(b);
    m.verts.push_back(c);
    m.indices.push_back(base);
    m.indices.push_back(base + 1);
    m.indices.push_back(base + 2);
}

void Renderer::submitQuad(SDL_Texture* tex, const SDL_Vertex c[4], BlendMode blend) {
    // SDL's software renderer takes a quad whose sides are level but whose picture is turned a
    // quarter for a plain unturned copy; four triangles around the centre keep it honest.
    const float dx01 = std::abs(c[1].position.x - c[0].position.x), dy01 = std::abs(c[1].position.y - c[0].position.y);
    const float dx12 = std::abs(c[2].position.x - c[1].position.x), dy12 = std::abs(c[2].position.y - c[1].position.y);
    // True when the edge from corner 0 to 1 is vertical and the one from 1 to 2 is horizontal,
    // each within a thousandth of its length. An unturned quad, whose first edge runs level, fails
    // the test.
    const bool quarterTurned = dx01 <= 1e-3f * dy01 && dy12 <= 1e-3f * dx12;
    if (impl_->software && quarterTurned) {
        SDL_Vertex v[5] = {c[0], c[1], c[2], c[3], c[0]};
        // The centre is the middle of the diagonal from corner 0 to corner 2, which is right for
        // rectangles and parallelograms. It takes corner 0's colour, which assumes one colour for
        // the whole quad, as the sprite and text code here pass.
        SDL_Vertex& m = v[4];
        m.position = {(c[0].position.x + c[2].position.x) * 0.5f, (c[0].position.y + c[2].position.y) * 0.5f};
        m.tex_coord = {(c[0].tex_coord.x + c[2].tex_coord.x) * 0.5f, (c[0].tex_coord.y + c[2].tex_coord.y) * 0.5f};
        m.color = c[0].color;
        const int idx[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
        submit(tex, v, 5, idx, 12, blend);
        return;
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    submit(tex, c, 4, idx, 6, blend);
}

void Renderer::flush() {
    Impl& m = *impl_;
    // Nothing pending means no draw call, no hash and no sink call. The batch texture and blend
    // mode stay, so a later submit() with the same pair carries on without another flush.
    if (m.indices.empty()) {
        m.verts.clear();
        return;
    }
    // Everything that decides how this run looks goes into the frame's hash: texture pointer,
    // blend mode, active clip, vertices and indices. The clip counts because the same triangles
    // under another clip show another picture. The texture's own pixels are not read here, only
    // its address.
    if (m.drawOnChange) {
        m.hash(&m.batchTex, sizeof m.batchTex);
        m.hash(&m.batchBlend, sizeof m.batchBlend);
        if (!m.clips.empty()) m.hash(&m.clips.back(), sizeof(m.clips.back()));
        m.hash(m.verts.data(), m.verts.size() * sizeof(m.verts[0]));
        m.hash(m.indices.data(), m.indices.size() * sizeof(m.indices[0]));
    }
    // SDL keeps the blend mode on the texture, not on the draw call, so it is set just before
    // drawing and put back to plain blending after an additive run.
    if (m.batchTex && m.reachesBackend())
        SDL_SetTextureBlendMode(m.batchTex, m.batchBlend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (m.reachesBackend())
        SDL_RenderGeometry(m.sdl, m.batchTex, m.verts.data(), static_cast<int>(m.verts.size()), m.indices.data(),
                           static_cast<int>(m.indices.size()));
    // The sink sees the run whether or not it reached SDL, and before the arrays are cleared. Its
    // pointers are into those arrays, so a sink that wants the data later has to copy it.
    if (m.sink)
        m.sink(m.batchTex, m.batchBlend, m.verts.data(), static_cast<int>(m.verts.size()), m.indices.data(),
               static_cast<int>(m.indices.size()));
    if (m.reachesBackend() && m.batchTex && m.batchBlend != BlendMode::Alpha) SDL_SetTextureBlendMode(m.batchTex, SDL_BLENDMODE_BLEND);
    ++m.drawCalls;
    m.triangles += static_cast<int>(m.indices.size() / 3);
    // clear() keeps the vectors' capacity, so the following runs reuse the memory.
    m.verts.clear();
    m.indices.clear();
}

// ---------------- sprites ----------------

SpriteFrame Renderer::whiteFrame() {
    Atlas::Region w = impl_->atlas->white();
    // A static, because the returned frame holds a pointer to it and must be able to outlive this
    // call.
    static const SpriteDef plain = [] {
        SpriteDef d;
        d.name = "";
        d.size = {4, 4};
        return d;
    }();
    return {w.texture, w.uv0, w.uv1, &plain};
}

SpriteFrame Renderer::spriteFrame(const std::string& name, float pixelScale) {
    const SpriteDef* def = SpriteLibrary::get().find(name);
    if (!def) return {};
    return spriteFrame(*def, pixelScale);
}

SpriteFrame Renderer::spriteFrame(const SpriteDef& def, float pixelScale) {
    // Finds the sprite's picture in the atlas, or makes it. The wanted scale is rounded up to a
    // level, the level is looked up in the cache under the sprite's name, and a miss rasterises
    // the art into the atlas. The result may be an empty frame when the frame's rasterising budget
    // is spent; drawSpriteFrame draws nothing for it.
    Impl& m = *impl_;
    Impl::SpriteCache& cache = m.sprites[def.name];
    // A changed definition makes all its cached sizes stale. The art is hashed once per version
    // here, not on each lookup.
    if (cache.version != def.version) {
        cache.levels.clear();
        cache.version = def.version;
        cache.artHash = def.art ? raster_cache::contentHash(*def.art) : 0;
    }
    int level = INT_MIN;  // images have one resolution: their own
    float scale = 1;
    if (!def.image) {
        if (!std::isfinite(pixelScale) || pixelScale <= 0) pixelScale = 1;
        // Scale 1.5 gives 2 * log2(1.5) = 1.17, rounded up to level 2, which is scale 2. The small
        // subtraction keeps rounding noise from lifting an exact fit, such as scale 1, to the next
        // level.
        level = std::clamp(static_cast<int>(std::ceil(2.0f * std::log2(pixelScale) - 1e-3f)), kMinLevel, kMaxLevel);
        // Lowers the level until the longer side fits an atlas page with 2 texels to spare. On a
        // page of 2048, a side of 1000 at level 4 would need 4000 texels; level 3 needs 2828, and
        // level 2 fits with 2000.
        const float biggest = std::max(def.size.x, def.size.y);
        while (level > kMinLevel && biggest * levelScale(level) > static_cast<float>(m.atlas->pageSize() - 2)) --level;
        scale = levelScale(level);
        // Under a budget an off-screen picture takes no more texels of a sprite than it has
        // pixels (a backdrop stretched far past a thumbnail would cost a frame or more).
        if (m.rasterBudget > 0 && m.offscreen > 0)
            while (level > kMinLevel && def.size.x * def.size.y * scale * scale > m.offscreenPixels) {
                --level;
                scale = levelScale(level);
            }
    }
    // An entry counts only while its generation matches the atlas. When the atlas starts over, old
    // regions no longer hold their pictures, so a mismatch is treated as a miss.
    const uint64_t gen = m.atlas->generation();
    auto it = cache.levels.find(level);
    if (it == cache.levels.end() || it->second.generation != gen || !it->second.region.texture) {
        // The budget is checked before the work, so the sprite that crosses it is still finished
        // and the following ones wait. Images are exempt, since they need no rasterising.
        if (!def.image && m.rasterBudget > 0 && m.rasterSpent >= m.rasterBudget) {
            // This frame has rasterised enough: another size of the sprite, the nearest one
            // above first (shrinking loses nothing), else nothing until a later frame. An
            // off-screen picture (kept, like the palette's) takes only a larger one.
            const Impl::Level* best = nullptr;
            int bestKey = 0;
            for (const auto& [lv, entry] : cache.levels) {
                if (entry.generation != gen || !entry.region.texture) continue;
                if (lv < level && m.offscreen > 0) continue;
                // Levels at or above the wanted one score their distance, lower ones 1000 plus
                // theirs. Wanting level 2 with 4 and 1 cached gives 2 and 1001, so 4 wins. Levels
                // differ by at most 20, so the two groups cannot mix.
                const int key = lv >= level ? lv - level : 1000 + (level - lv);
                if (!best || key < bestKey) {
                    best = &entry;
                    bestKey = key;
                }
            }
            // The substitute is not stored under the wanted level, so a later frame misses again
            // and can make the proper size.
            if (best) return {best->region.texture, best->region.uv0, best->region.uv1, &def};
            if (m.offscreen == 0) return {};  // an off-screen picture must show it
        }
        const uint64_t artHash = cache.artHash;
        // The time measured covers both the rasterising and the placing in the atlas, and is
        // charged to the budget even when the rasterised picture came quickly.
        const auto t0 = std::chrono::steady_clock::now();
        Atlas::Region region = def.image ? m.atlas->add(*def.image)
                                         : m.atlas->add(raster_cache::rasterise(*def.art, artHash, scale));
        if (!def.image) m.rasterSpent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The add may have started the atlas over; the map entry is looked up again.
        Impl::SpriteCache& c = m.sprites[def.name];
        // Version and hash are written again from local values, because the entry may be a fresh
        // one. Without them the next call would see a version change and throw the new level away.
        c.version = def.version;
        c.artHash = artHash;
        // The generation is read again after the add. Storing `gen` would mark the new region as
        // stale if the add had started the atlas over.
        c.levels[level] = {region, m.atlas->generation()};
        return {region.texture, region.uv0, region.uv1, &def};
    }
    return {it->second.region.texture, it->second.region.uv0, it->second.region.uv1, &def};
}

namespace {

// Position and texture coordinate are tied corner by corner, so a mirrored picture simply has t0
// greater than t1.
struct Quad {
    Vec2 p0, p1;    // local corners (lo, hi), y up
    Vec2 t0, t1;    // texture coordinates at p0 and p1
};

// Keeps the part of q within [lo, hi] on one axis, texture coordinates following.
bool clipQuad(Quad& q, int axis, float lo, float hi) {
    const float a = q.p0[axis], b = q.p1[axis];
    if (b <= a) return false;
    const float ca = std::max(a, lo), cb = std::min(b, hi);
    if (cb <= ca) return false;
    const float ta = q.t0[axis], tb = q.t1[axis];
    // With a span of 0 to 10 cut at 4 and texture coordinates 0 to 1, the new end is 0.4. Both
    // lines use the saved ta and tb, since t0 is overwritten first. A span that ends up empty has
    // already returned false, with the quad unchanged.
    q.t0[axis] = ta + (tb - ta) * (ca - a) / (b - a);
    q.t1[axis] = ta + (tb - ta) * (cb - a) / (b - a);
    q.p0[axis] = ca;
    q.p1[axis] = cb;
    return true;
}

}  // namespace

void Renderer::drawSpriteFrame(const SpriteFrame& f, const Affine2& xf, const SpriteQuad& q, BlendMode blend) {
    if (!f) return;
    const SpriteDef& def = *f.def;
    // Written as a negated comparison so that a NaN alpha is rejected too; the size test below
    // does the same.
    if (!(q.tint.a > 0)) return;
    const Vec2 lo = q.lo, hi = q.hi;
    const Vec2 size = hi - lo;
    if (!(size.x > 0) || !(size.y > 0) || !isFinite(lo) || !isFinite(hi)) return;
    const float fill = std::clamp(finiteOr(q.fill, 1), 0.0f, 1.0f);
    if (fill <= 0) return;
    const SDL_Color col = toSdl(q.tint);

    // Texture corners: u0 at lo.x, u1 at hi.x; v1 at lo.y (bottom), v0 at hi.y (top).
    float u0 = f.uv0.x, u1 = f.uv1.x, vTop = f.uv0.y, vBottom = f.uv1.y;
    // Mirroring swaps texture coordinates and leaves positions alone, so a partly filled sprite
    // still grows from the same side when flipped.
    if (q.flipX) std::swap(u0, u1);
    if (q.flipY) std::swap(vTop, vBottom);

    auto vertex = [&](Vec2 p, Vec2 t) {
        const Vec2 s = xf.apply(p);
        return SDL_Vertex{{s.x, s.y}, col, {t.x, t.y}};
    };

    if (q.method == FillMethod::Radial360 && fill < 1) {
        // A fan from the centre, clockwise from twelve o'clock, over the simple mapping.
        const Vec2 c = (lo + hi) * 0.5f, half = size * 0.5f;
        auto uvAt = [&](Vec2 p) {
            // Position as a fraction of the rectangle, 0 to 1. The y axis points up here, so 0
            // maps to the picture's bottom.
            const Vec2 n = (p - lo) / size;
            return Vec2(u0 + (u1 - u0) * n.x, vBottom + (vTop - vBottom) * n.y);
        };
        auto edgePoint = [&](float ang) {
            // Sine for x and cosine for y make angle 0 point up and growing angles turn clockwise.
            // The ray stops at the nearer side: with half sizes 20 and 10 at 45 degrees, the
            // distances are 28.3 and 14.1, so the point is 10 right and 10 up, on the top side.
            // The 1e30 stands in where the ray runs parallel to a side.
            const Vec2 d(std::sin(ang), std::cos(ang));
            const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
            const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
            return c + d * std::min(tx, ty);
        };
        const float end = fill * 2.0f * static_cast<float>(M_PI);
        // Room for the start at 0, four corners and the end. The corners are listed in rising
        // order, so the angles come out sorted without a sort.
        float angles[6] = {0};
        int na = 1;
        // Rectangle corners (clockwise from the top-right) lie on the boundary of the fan.
        const float corner[4] = {std::atan2(half.x, half.y), static_cast<float>(M_PI) - std::atan2(half.x, half.y),
                                 static_cast<float>(M_PI) + std::atan2(half.x, half.y),
                                 2.0f * static_cast<float>(M_PI) - std::atan2(half.x, half.y)};
        // Corners already passed must be fan points, or the edge would cut straight across them. A
        // half-filled square ends at 180 degrees and keeps the corners at 45 and 135: four edge
        // points, three triangles.
        for (float a : corner)
            if (a < end) angles[na++] = a;
        angles[na++] = end;
        SDL_Vertex v[7];
        int idx[18];
        int nv = 0, ni = 0;
        v[nv++] = vertex(c, uvAt(c));
        for (int k = 0; k < na; ++k) {
            const Vec2 p = edgePoint(angles[k]);
            v[nv++] = vertex(p, uvAt(p));
        }
        for (int i = 1; i + 1 < nv; ++i) {
            idx[ni++] = 0;
            idx[ni++] = i;
            idx[ni++] = i + 1;
        }
        submit(f.texture, v, nv, idx, ni, blend);
        return;
    }

    // Split into slices (one quad for a plain sprite).
    float xs[4], ys[4], us[4], vs[4];
    // The grid runs left to right and bottom to top, with one more boundary than cells on each
    // axis.
    int nx = 1, ny = 1;
    xs[0] = lo.x; xs[1] = hi.x; us[0] = u0; us[1] = u1;
    ys[0] = lo.y; ys[1] = hi.y; vs[0] = vBottom; vs[1] = vTop;
    if (q.sliced && def.sliced() && def.size.x > 0 && def.size.y > 0) {
        // Borders keep the sprite's proportions: the scale that fits the smaller axis.
        const float k = std::min(size.x / def.size.x, size.y / def.size.y);
        float bl = def.slice.x * k, br = def.slice.z * k, bt = def.slice.y * k, bb = def.slice.w * k;
        // Reached when the two slices together are wider than the sprite itself. Both shrink in
        // proportion until they meet, and the middle column, now without width, is dropped by
        // clipQuad.
        if (bl + br > size.x) {
            const float s = size.x / (bl + br);
            bl *= s;
            br *= s;
        }
        if (bt + bb > size.y) {
            const float s = size.y / (bt + bb);
            bt *= s;
            bb *= s;
        }
        const float ul = (u1 - u0) * def.slice.x / def.size.x, ur = (u1 - u0) * def.slice.z / def.size.x;
        const float vt = (vBottom - vTop) * def.slice.y / def.size.y, vb = (vBottom - vTop) * def.slice.w / def.size.y;
        // In a mirrored sprite the picture's right border lands on the left, so widths and texture
        // spans swap together. With u from 1 to 0 and a right slice of 10 in 100, the left cell
        // runs from 1 to 0.9: the differences are negative, so the same additions still move
        // inward.
        const float l = q.flipX ? br : bl, r = q.flipX ? bl : br;
        const float t = q.flipY ? bb : bt, b = q.flipY ? bt : bb;
        const float uls = q.flipX ? (u1 - u0) * def.slice.z / def.size.x : ul;
        const float urs = q.flipX ? (u1 - u0) * def.slice.x / def.size.x : ur;
        const float vts = q.flipY ? (vBottom - vTop) * def.slice.w / def.size.y : vt;
        const float vbs = q.flipY ? (vBottom - vTop) * def.slice.y / def.size.y : vb;
        nx = ny = 3;
        xs[0] = lo.x; xs[1] = lo.x + l; xs[2] = hi.x - r; xs[3] = hi.x;
        us[0] = u0; us[1] = u0 + uls; us[2] = u1 - urs; us[3] = u1;
        ys[0] = lo.y; ys[1] = lo.y + b; ys[2] = hi.y - t; ys[3] = hi.y;
        vs[0] = vBottom; vs[1] = vBottom - vbs; vs[2] = vTop + vts; vs[3] = vTop;
    }

    // Filled: the visible part of the rectangle.
    Vec2 keepLo = lo, keepHi = hi;
    if (fill < 1) {
        if (q.method == FillMethod::Vertical)
            keepHi.y = lo.y + size.y * fill;
        else
            keepHi.x = lo.x + size.x * fill;
    }

    for (int iy = 0; iy < ny; ++iy) {
        for (int ix = 0; ix < nx; ++ix) {
            Quad cell{{xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, {us[ix], vs[iy]}, {us[ix + 1], vs[iy + 1]}};
            if (!clipQuad(cell, 0, keepLo.x, keepHi.x) || !clipQuad(cell, 1, keepLo.y, keepHi.y)) continue;
            // Corners go around the cell from bottom-left through bottom-right, as submitQuad
            // expects.
            const SDL_Vertex v[4] = {vertex(cell.p0, cell.t0), vertex({cell.p1.x, cell.p0.y}, {cell.t1.x, cell.t0.y}),
                                     vertex(cell.p1, cell.t1), vertex({cell.p0.x, cell.p1.y}, {cell.t0.x, cell.t1.y})};
            submitQuad(f.texture, v, blend);
        }
    }
}

namespace {
// Local y-up box of a screen rectangle, rotated about its centre.
Affine2 screenRectTransform(const Rect& r, float rotationDeg) {
    // The rotation acts first, while y still points up, so positive angles turn counter-clockwise
    // as seen; then y is mirrored and the centre moved into place. For a rectangle at 100, 50 of
    // size 40 x 20, unrotated, the local corner (-20, -10) lands on (100, 70), its bottom-left on
    // screen.
    const Vec2 c(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    // local (x, y up) centred at 0 -> screen (y down) around c
    Affine2 flip{1, 0, 0, -1, 0, 0};
    Affine2 rot = Affine2::rotate(finiteOr(rotationDeg, 0));
    return Affine2::translate(c) * flip * rot;
}
}  // namespace

void Renderer::drawSprite(const std::string& name, const Rect& r, Color tint, float rotationDeg, float fill,
                          FillMethod m) {
    const SpriteDef* def = SpriteLibrary::get().find(name);
    if (!def || !finiteRect(r) || r.w <= 0 || r.h <= 0) return;
    const float kx = r.w / def->size.x, ky = r.h / def->size.y;
    // A sliced sprite draws its borders at the smaller factor, so that resolution is enough; a
    // plain one needs the larger for its more stretched axis. At 300 x 50, a 100 x 100 sprite asks
    // for 0.5 sliced but 3 plain.
    const float need = def->sliced() ? std::min(kx, ky) : std::max(kx, ky);
    SpriteFrame f = spriteFrame(*def, need);
    SpriteQuad q;
    q.lo = {-r.w * 0.5f, -r.h * 0.5f};
    q.hi = {r.w * 0.5f, r.h * 0.5f};
    q.tint = tint;
    q.fill = fill;
    q.method = m;
    drawSpriteFrame(f, screenRectTransform(r, rotationDeg), q);
}

Vec2 Renderer::spriteNaturalSize(const std::string& name) {
    const SpriteDef* def = SpriteLibrary::get().find(name);
    return def ? def->size : Vec2(0, 0);
}

void Renderer::drawRect(const Rect& r, Color c) {
    if (!finiteRect(r) || r.w <= 0 || r.h <= 0) return;
    SpriteQuad q;
    // The box is given with y negated and the transform mirrors it back: y = 10 with height 20
    // becomes -30 to -10, which lands on 30 and 10.
    q.lo = {r.x, -(r.y + r.h)};
    q.hi = {r.x + r.w, -r.y};
    q.tint = c;
    drawSpriteFrame(whiteFrame(), Affine2{1, 0, 0, -1, 0, 0}, q);
}

void Renderer::drawTexture(SDL_Texture* tex, const Rect& r, Color tint) {
    // Only the pointer is kept in the batch, so the caller's texture must stay alive until the
    // next flush().
    if (!tex || !finiteRect(r) || r.w <= 0 || r.h <= 0) return;
    const SDL_Color c = toSdl(tint);
    const SDL_Vertex v[4] = {{{r.x, r.y}, c, {0, 0}},
                             {{r.x + r.w, r.y}, c, {1, 0}},
                             {{r.x + r.w, r.y + r.h}, c, {1, 1}},
                             {{r.x, r.y + r.h}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    submit(tex, v, 4, idx, 6);
}

void Renderer::drawText(std::string_view utf8, const Rect& box, const TextStyle& s) {
    drawTextTransformed(utf8, box, s, Affine2{});
}

Vec2 Renderer::measureText(std::string_view utf8, const TextStyle& s, float wrapWidth) {
    return impl_->text->measure(utf8, s, wrapWidth);
}

void Renderer::drawTextTransformed(std::string_view utf8, const Rect& box, const TextStyle& s, const Affine2& xf) {
    if (utf8.empty() || !finiteRect(box) || !(s.size > 0)) return;
    const TextEngine::Layout& lay = impl_->text->layoutCached(utf8, s, box);
    if (lay.glyphs.empty()) return;
    // Unrotated, unscaled text lands on whole pixels so it stays sharp.
    const bool snap = xf.b == 0 && xf.c == 0 && xf.a == 1 && xf.d == 1;
    auto emit = [&](Color color, Vec2 offset, bool outlineGlyphs) {
        if (!(color.a > 0)) return;
        const SDL_Color col = toSdl(color);
        for (const auto& g : lay.glyphs) {
            // The layout holds outline and fill glyphs in one list; each pass takes just one kind,
            // so outlines lie beneath all the letters, not only their own.
            if (g.outline != outlineGlyphs) continue;
            Vec2 p0(g.dst.x + offset.x, g.dst.y + offset.y);
            // Rounds in screen space, then takes the translation off again because apply() adds it
            // below. A glyph at 10.3 under a shift of 5.5 lands at 15.8, is rounded to 16 and
            // stored as 10.5.
            if (snap) p0 = glm::round(xf.apply(p0)) - Vec2(xf.tx, xf.ty);
            const Vec2 p1 = p0 + Vec2(g.dst.w, g.dst.h);
            const Vec2 a = xf.apply(p0), b = xf.apply({p1.x, p0.y}), c = xf.apply(p1), d = xf.apply({p0.x, p1.y});
            const SDL_Vertex v[4] = {{{a.x, a.y}, col, {g.uv0.x, g.uv0.y}},
                                     {{b.x, b.y}, col, {g.uv1.x, g.uv0.y}},
                                     {{c.x, c.y}, col, {g.uv1.x, g.uv1.y}},
                                     {{d.x, d.y}, col, {g.uv0.x, g.uv1.y}}};
            submitQuad(g.texture, v);
        }
    };
    const bool hasOutline = s.outline > 0;
    if (s.shadow) {
        // About 6 percent of the text size, at least one pixel: size 32 gives 2. With an outline,
        // the outline glyphs cast the shadow, and its opacity follows the text's so both fade
        // together.
        const float off = std::max(1.0f, std::round(s.size * 0.06f));
        Color sh(0, 0, 0, 0.55f * s.color.a);
        emit(sh, {off, off}, hasOutline);
    }
    if (hasOutline) emit(s.outlineColor, {0, 0}, true);
    emit(s.color, {0, 0}, false);
}

// ---------------- clipping and overlays ----------------

void Renderer::pushClip(const Rect& r) {
    // Pending triangles were submitted under the old clip and must be drawn before it changes.
    flush();
    SDL_Rect c{0, 0, 0, 0};
    if (finiteRect(r)) {
        // Edges round outward so that partly covered pixels stay visible: x = 10.4 with width 5.2
        // becomes 10 to 16. The clamp keeps the values within what an int can hold.
        const int x0 = static_cast<int>(std::floor(std::clamp(r.x, -1e6f, 1e6f)));
        const int y0 = static_cast<int>(std::floor(std::clamp(r.y, -1e6f, 1e6f)));
        const int x1 = static_cast<int>(std::ceil(std::clamp(r.x + std::max(0.0f, r.w), -1e6f, 1e6f)));
        const int y1 = static_cast<int>(std::ceil(std::clamp(r.y + std::max(0.0f, r.h), -1e6f, 1e6f)));
        c = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    // The top of the stack is already cut by those beneath it, so one intersection covers the
    // whole nesting.
    if (!impl_->clips.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&c, &impl_->clips.back(), &out)) out = {impl_->clips.back().x, impl_->clips.back().y, 0, 0};
        c = out;
    }
    // An empty clip must hide everything; SDL treats a zero rectangle as "no clip".
    if (c.w <= 0 || c.h <= 0) c = {-10, -10, 1, 1};
    impl_->clips.push_back(c);
    impl_->applyClip();
}

void Renderer::popClip() {
    // A pop without a matching push is ignored. Otherwise the flush comes first, so the pending
    // triangles still get the clip being removed.
    if (impl_->clips.empty()) return;
    flush();
    impl_->clips.pop_back();
    impl_->applyClip();
}

Renderer::OverlayId Renderer::addOverlay(int order, std::function<void(Renderer&)> draw) {
    // Ids come from a rising counter and not from the position in the list, so removing one
    // overlay leaves the ids of the others valid. An id that is not in the list removes nothing.
    const OverlayId id = impl_->nextOverlay++;
    impl_->overlays.push_back({id, order, std::move(draw)});
    return id;
}

void Renderer::removeOverlay(OverlayId id) {
    std::erase_if(impl_->overlays, [id](const Impl::Overlay& o) { return o.id == id; });
}

}  // namespace td
