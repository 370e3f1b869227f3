#pragma once
// A mesh built by code or a template: positions in object space, texture coordinates
// (0..1 over the sprite's picture), colours and triangles, drawn with a sprite as texture.
#include <string>
#include <vector>

#include "engine/render/Drawable.h"

namespace td {

class MeshRenderer : public Drawable {
    TD_COMPONENT(MeshRenderer, Drawable)
public:
    std::string sprite;  // the texture; plain colour when empty
    Color color = Color::white();
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;          // one per vertex (0, 0 where missing)
    std::vector<Color> colors;     // one per vertex (white where missing)
    std::vector<int> triangles;    // three indices per triangle
    bool additive = false;

    static void reflect(TypeBuilder<MeshRenderer>& t) {
        t.field("sprite", &MeshRenderer::sprite)
            .field("color", &MeshRenderer::color)
            .field("vertices", &MeshRenderer::vertices)
            .field("uv", &MeshRenderer::uv)
            .field("colors", &MeshRenderer::colors)
            .field("triangles", &MeshRenderer::triangles)
            .field("additive", &MeshRenderer::additive);
    }

    // A cols x rows grid of square cells of `cell` units, centred on the object, each cell
    // covering the whole texture (so a one-cell picture tiles).
    void buildGrid(int cols, int rows, float cell);
    void clearMesh();

    void draw(RenderContext& ctx) override;
    bool worldBounds(Vec2& lo, Vec2& hi) const override;
};

// Fills the MeshRenderer of its object with a grid (MeshRenderer::buildGrid) when it wakes,
// so a scene file names a grid by its size instead of listing its vertices.
class MeshGrid : public Component {
    TD_COMPONENT(MeshGrid, Component)
public:
    int32_t cols = 1, rows = 1;
    float cell = 1;
    static void reflect(TypeBuilder<MeshGrid>& t) {
        t.field("cols", &MeshGrid::cols).field("rows", &MeshGrid::rows).field("cell", &MeshGrid::cell);
    }
    void awake() override;
};

}  // namespace td
