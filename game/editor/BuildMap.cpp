/*
 * Turns two serialized sizes into a mesh of separate quads; neighbouring cells share no vertices,
 * so each can carry its own texture corners. On start the component looks up the renderer beside
 * it and passes it to the static builder, which replaces whatever mesh was there.
 */
#include "game/editor/BuildMap.h"

#include "engine/base/Log.h"
#include "engine/render/MeshRenderer.h"

namespace td {

TD_REGISTER_COMPONENT(BuildMap)

void BuildMap::reflect(TypeBuilder<BuildMap>& t) {
    t.field("mapSizeX", &BuildMap::mapSizeX).field("mapSizeY", &BuildMap::mapSizeY);
}

void BuildMap::build(MeshRenderer& mesh, int32_t sizeX, int32_t sizeY) {
    mesh.vertices.clear();
    mesh.uv.clear();
    mesh.triangles.clear();
    // The lists are already cleared, so a refused size leaves an empty mesh and not the old one.
    if (sizeX <= 0 || sizeY <= 0) return;
    // Multiplied in 64 bits, since 70000 x 70000 would overflow int32_t.
    if (static_cast<int64_t>(sizeX) * sizeY > kMaxCells) {
        log::error("BuildMap: " + std::to_string(sizeX) + " x " + std::to_string(sizeY) + " cells are too many");
        return;
    }
    const size_t cells = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY);
    mesh.vertices.reserve(cells * 4);
    mesh.uv.reserve(cells * 4);
    mesh.triangles.reserve(cells * 6);
    int c = 0;
    for (int32_t x = 0; x < sizeX; ++x) {
        for (int32_t y = 0; y < sizeY; ++y, ++c) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            mesh.vertices.insert(mesh.vertices.end(), {{fx, fy, 0}, {fx + 1, fy, 0}, {fx + 1, fy + 1, 0}, {fx, fy + 1, 0}});
            mesh.uv.insert(mesh.uv.end(), {{0, 0}, {0.25f, 0}, {0.25f, 0.25f}, {0, 0.25f}});
            // The second cell, c = 1, owns vertices 4 to 7, and its two triangles share the
            // diagonal from 4 to 6.
            const int v = 4 * c;
            mesh.triangles.insert(mesh.triangles.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
        }
    }
}

void BuildMap::start() {
    auto* mesh = getComponent<MeshRenderer>();
    if (!mesh) {
        log::error("BuildMap on " + gameObject()->name + ": no MeshRenderer to build into");
        return;
    }
    build(*mesh, mapSizeX, mapSizeY);
}

}  // namespace td
