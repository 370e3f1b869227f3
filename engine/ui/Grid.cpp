/*
 * Collects the children that take cells and writes a position into each. Their count sets the
 * rows, the block's size and with it the offset of the cells, so a change of children or settings
 * shows only after another relayout().
 */
#include "engine/ui/Grid.h"

#include <algorithm>

#include "engine/base/Transform.h"
#include "engine/ui/Widget.h"

namespace td {

void Grid::reflect(TypeBuilder<Grid>& t) {
    t.field("cellSize", &Grid::cellSize)
        .field("columns", &Grid::columns)
        .field("pivot", &Grid::pivot)
        .field("hideInactive", &Grid::hideInactive)
        .field("fitContent", &Grid::fitContent);
}
TD_REGISTER_COMPONENT(Grid)

namespace {
// At least 1, since callers divide by it. 4 columns with 2 items give 2, so the block is no wider
// than its filled cells.
int usedColumns(int count, int columns) { return columns > 0 ? std::min(columns, std::max(count, 1)) : std::max(count, 1); }
}  // namespace

Vec2 Grid::cellPosition(int index, int count, int columns, Vec2 cell, Vec2 pivot) {
    if (count <= 0 || index < 0) return {0, 0};
    int cols = usedColumns(count, columns);
    int rows = (count + cols - 1) / cols;
    Vec2 block{cols * cell.x, rows * cell.y};
    int c = index % cols, r = index / cols;
    // With 5 items, 2 columns, 100 x 50 cells and pivot (0.5, 0.5) the block is 200 x 150; index 3
    // has c 1 and r 1, giving x 150 - 100 = 50 and y -75 + 75 = 0.
    return {(c + 0.5f) * cell.x - pivot.x * block.x, -(r + 0.5f) * cell.y + (1 - pivot.y) * block.y};
}

Vec2 Grid::blockSize(int count) const {
    if (count <= 0) return {0, 0};
    int cols = usedColumns(count, columns);
    int rows = (count + cols - 1) / cols;
    Vec2 cell = isFinite(cellSize) ? cellSize : Vec2(0, 0);
    return {cols * cell.x, rows * cell.y};
}

std::vector<GameObject*> Grid::items() const {
    std::vector<GameObject*> out;
    for (Transform* t : transform()->children()) {
        GameObject* g = t->gameObject();
        // A child waiting to be destroyed would otherwise hold a cell that soon stands empty.
        if (g->destroyPending() || (hideInactive && !g->activeSelf())) continue;
        out.push_back(g);
    }
    return out;
}

void Grid::relayout() {
    Vec2 cell = isFinite(cellSize) ? cellSize : Vec2(0, 0);
    Vec2 pv = isFinite(pivot) ? glm::clamp(pivot, Vec2(0, 0), Vec2(1, 1)) : Vec2(0, 1);
    std::vector<GameObject*> list = items();
    const int n = static_cast<int>(list.size());
    if (fitContent)
        if (Widget* w = getComponent<Widget>()) {
            // The block's pivot sits where the grid is placed, so the grid's rect covers the block.
            w->pivot = pv;
            // Whatever rectSize() adds to size is taken off, so that the rect as a whole comes to
            // the block's size.
            w->size = blockSize(n) - (w->rectSize() - w->size);
        }
    for (int i = 0; i < n; ++i) {
        Vec2 p = cellPosition(i, n, columns, cell, pv);
        if (Widget* cw = list[static_cast<size_t>(i)]->getComponent<Widget>()) {
            cw->setPositionInParent(p);
        } else {
            Transform* t = list[static_cast<size_t>(i)]->transform();
            t->setLocalPosition({p.x, p.y, t->localPosition().z});
        }
    }
}

void Grid::start() { relayout(); }

}  // namespace td
