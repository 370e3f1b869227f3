#pragma once
// A flat grid mesh of mapSizeX x mapSizeY unit cells in the x-y plane, built when its object
// starts into the object's MeshRenderer: every cell shows the lower-left of the texture's
// 4 x 4 tiles (the editor's blueprint grid).
#include <cstdint>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class MeshRenderer;

class BuildMap : public Component {
    TD_COMPONENT(BuildMap, Component)
public:
    int32_t mapSizeX = 0;
    int32_t mapSizeY = 0;

    static void reflect(TypeBuilder<BuildMap>& t);
    void start() override;
    // Fills `mesh` with the grid (cells column by column: x outer, y inner).
    static void build(MeshRenderer& mesh, int32_t sizeX, int32_t sizeY);

    // Beyond this many cells the grid is refused (a scene setting gone wrong).
    static constexpr int64_t kMaxCells = 1 << 20;
};

}  // namespace td
