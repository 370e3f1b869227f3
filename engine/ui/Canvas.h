#pragma once
// A screen-space canvas: everything below it is laid out in reference units and
// scaled to the output (by default to match the output's height, so 1080 reference
// units always span the screen's height and the width follows the aspect).
#include <optional>
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class Canvas : public Component {
    TD_COMPONENT(Canvas, Component)
public:
    Vec2 referenceResolution{1920, 1080};
    // 0 matches the width, 1 the height, between blends the two (logarithmically).
    float match = 1;
    // Canvases draw lowest first; the higher one takes touches first.
    int sortingOrder = 0;

    static void reflect(TypeBuilder<Canvas>& t);

    // Reference units to pixels.
    float scale() const;
    // The canvas in reference units (its width follows the screen's aspect).
    Vec2 size() const;
    // Canvas space has its origin at the screen's centre and y up.
    Vec2 canvasToScreen(Vec2 p) const;
    Vec2 screenToCanvas(Vec2 screen) const;

    // The output size in pixels: the renderer's, or the override (tests), or 1920 x 1080.
    static Vec2 screenSize();
    static void setScreenSizeOverride(std::optional<Vec2> size);

    // Enabled canvases, lowest sorting order first (creation order among equals).
    static std::vector<Canvas*> all();
    static void all(std::vector<Canvas*>& out);  // the same into `out` (kept storage)

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    uint64_t serial_ = 0;
};

}  // namespace td
