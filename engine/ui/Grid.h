#pragma once
// Lays its children out in cells, in child order, row by row: `columns` per row
// (1: a vertical list, 0 or less: one row). The block of cells is placed so that its
// `pivot` point (0,1 top-left .. 1,0 bottom-right) sits at the grid's own pivot.
// Layout happens at start and whenever relayout() is asked for.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Grid : public Component {
    TD_COMPONENT(Grid, Component)
public:
    Vec2 cellSize{200, 200};
    int columns = 1;
    Vec2 pivot{0, 1};
    // Inactive children take no cell.
    bool hideInactive = true;
    // The grid's widget takes the block's size (a scroll view's content then scrolls exactly over it).
    bool fitContent = true;

    static void reflect(TypeBuilder<Grid>& t);

    void relayout();
    // The children that take cells, in order.
    std::vector<GameObject*> items() const;
    // The block's size for `count` items.
    Vec2 blockSize(int count) const;
    // Centre of cell `index` of `count`, relative to the grid's pivot.
    static Vec2 cellPosition(int index, int count, int columns, Vec2 cellSize, Vec2 pivot);

    void start() override;
};

}  // namespace td
