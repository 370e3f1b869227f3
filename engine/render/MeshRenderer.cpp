/*
 * Turns object-space points into screen triangles textured with one sprite or plain white. A
 * MeshGrid fills the MeshRenderer beside it when it wakes; after that worldBounds boxes the
 * transformed points, and draw projects them, chooses a texture resolution, mixes the colours and
 * submits the mesh in one call. Only x and y of a vertex count here. The scratch vectors in draw
 * are shared by all meshes, so two draws must not overlap.
 */
#include "engine/render/MeshRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"

namespace td {

TD_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::clearMesh() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
}

TD_REGISTER_COMPONENT(MeshGrid)

void MeshGrid::awake() {
    // Replaces any mesh the renderer already had; without a MeshRenderer on the object nothing
    // happens.
    if (auto* mesh = getComponent<MeshRenderer>()) mesh->buildGrid(cols, rows, cell);
}

void MeshRenderer::buildGrid(int cols, int rows, float cell) {
    clearMesh();
    cols = std::clamp(cols, 0, 1024);
    rows = std::clamp(rows, 0, 1024);
    // The old mesh is already gone here, so a bad cell size leaves an empty one. Written as !(cell
    // > 0) so that NaN fails as well.
    if (!(cell > 0) || !std::isfinite(cell)) return;
    // Half the grid lies on each side of the object: 4 x 2 cells of 0.5 start at (-1, -0.5) and
    // end at (1, 0.5).
    const Vec2 origin(-cols * cell * 0.5f, -rows * cell * 0.5f);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // Cells share no vertices, since a common corner needs different texture coordinates
            // in each cell. Corners run top-left, top-right, bottom-right, bottom-left, so the
            // second cell (b = 4) gets triangles 4, 5, 6 and 4, 6, 7.
            const int b = static_cast<int>(vertices.size());
            const Vec2 p = origin + Vec2(x, y) * cell;
            vertices.push_back({p.x, p.y + cell, 0});
            vertices.push_back({p.x + cell, p.y + cell, 0});
            vertices.push_back({p.x + cell, p.y, 0});
            vertices.push_back({p.x, p.y, 0});
            uv.insert(uv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
            for (int k : {0, 1, 2, 0, 2, 3}) triangles.push_back(b + k);
        }
}

bool MeshRenderer::worldBounds(Vec2& lo, Vec2& hi) const {
    const Affine2 w = worldAffine(*transform());
    // Starts inside out so the first point sets both corners; a mesh without vertices keeps this
    // inverted box.
    lo = Vec2(1e30f);
    hi = Vec2(-1e30f);
    for (const Vec3& p : vertices) {
        const Vec2 q = w.apply(Vec2(p));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return true;
}

void MeshRenderer::draw(RenderContext& ctx) {
    if (vertices.empty() || triangles.size() < 3 || !(color.a > 0)) return;
    const Affine2 xf = ctx.worldToScreen * worldAffine(*transform());
    // Scratch kept between draws, so a steady frame allocates nothing.
    static std::vector<Vec2> screen;
    screen.resize(vertices.size());
    Vec2 lo(1e30f), hi(-1e30f), tlo(1e30f), thi(-1e30f);
    for (size_t i = 0; i < vertices.size(); ++i) {
        screen[i] = xf.apply(Vec2(vertices[i]));
        lo = glm::min(lo, screen[i]);
        hi = glm::max(hi, screen[i]);
    }
    SpriteFrame f;
    if (sprite.empty()) {
        f = ctx.renderer.whiteFrame();
    } else {
        const SpriteDef* def = SpriteLibrary::get().find(sprite);
        if (!def) return;
        // Resolution from how many screen pixels one texture span covers, on average per triangle.
        float need = 1;
        if (!uv.empty() && triangles.size() >= 3) {
            const size_t a = static_cast<size_t>(triangles[0]), b = static_cast<size_t>(triangles[1]);
            const size_t c = static_cast<size_t>(triangles[2]);
            if (a < vertices.size() && b < vertices.size() && c < vertices.size() && a < uv.size() && b < uv.size() &&
                c < uv.size()) {
                // The first triangle stands for the whole mesh: its extent in texture coordinates
                // is compared with its extent on screen.
                for (size_t i : {a, b, c}) {
                    tlo = glm::min(tlo, uv[i]);
                    thi = glm::max(thi, uv[i]);
                }
                Vec2 slo(1e30f), shi(-1e30f);
                for (size_t i : {a, b, c}) {
                    slo = glm::min(slo, screen[i]);
                    shi = glm::max(shi, screen[i]);
                }
                // The lower limit avoids dividing by zero when the three corners share a texture
                // coordinate.
                const Vec2 span = glm::max(thi - tlo, Vec2(1e-3f));
                // Pixels per unit of sprite size, taking the more demanding axis. A triangle 200
                // px wide and 50 px high, covering half of a 2 x 2 sprite each way, gives max(200
                // / 1, 50 / 1) = 200.
                need = std::max((shi.x - slo.x) / (span.x * def->size.x), (shi.y - slo.y) / (span.y * def->size.y));
            }
        }
        f = ctx.renderer.spriteFrame(*def, need);
    }
    if (!f) return;
    static std::vector<SDL_Vertex> v;
    v.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Clamped because the frame may be one region of a shared page: coordinates past 0..1
        // would show neighbouring pictures, so they do not repeat the texture.
        const Vec2 t = i < uv.size() ? glm::clamp(uv[i], Vec2(0), Vec2(1)) : Vec2(0);
        // Texture v runs down the picture; mesh v = 0 is the bottom of the picture.
        const Vec2 tc(f.uv0.x + (f.uv1.x - f.uv0.x) * t.x, f.uv1.y + (f.uv0.y - f.uv1.y) * t.y);
        const Color c = i < colors.size() ? Color(color.r * colors[i].r, color.g * colors[i].g, color.b * colors[i].b,
                                                  color.a * colors[i].a)
                                          : color;
        auto ch = [](float x) { return static_cast<Uint8>(std::lround(std::clamp(finiteOr(x, 0), 0.0f, 1.0f) * 255)); };
        v[i] = {{screen[i].x, screen[i].y}, {ch(c.r), ch(c.g), ch(c.b), ch(c.a)}, {tc.x, tc.y}};
    }
    // Only whole triangles with indices inside the mesh.
    static std::vector<int> idx;
    idx.clear();
    const int nv = static_cast<int>(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // A bad triangle is dropped by itself and the rest of the mesh still draws.
        if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
        idx.insert(idx.end(), {a, b, c});
    }
    ctx.renderer.submit(f.texture, v.data(), nv, idx.data(), static_cast<int>(idx.size()),
                        additive ? BlendMode::Additive : BlendMode::Alpha);
}

}  // namespace td
