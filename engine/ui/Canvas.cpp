/*
 * Maps between reference units and output pixels and keeps the list of enabled canvases. The
 * screen size is read afresh on each call and fed through scale(), on which size() and both
 * conversions rest, so a resized output needs no notification. Enabling and disabling edit a
 * shared list, which all() copies and sorts.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace td {

namespace {
std::vector<Canvas*>& enabledCanvases() {
    static std::vector<Canvas*> list;
    return list;
}
std::optional<Vec2>& screenOverride() {
    static std::optional<Vec2> v;
    return v;
}
uint64_t gNextSerial = 1;
}  // namespace

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("match", &Canvas::match)
        .field("sortingOrder", &Canvas::sortingOrder);
}
TD_REGISTER_COMPONENT(Canvas)

Vec2 Canvas::screenSize() {
    if (screenOverride()) return *screenOverride();
    if (Renderer* r = Renderer::current(); r && r->width() > 0 && r->height() > 0)
        return {static_cast<float>(r->width()), static_cast<float>(r->height())};
    return {1920, 1080};
}

void Canvas::setScreenSizeOverride(std::optional<Vec2> size) {
    // Written as !(x > 0) so that NaN fails too. A rejected size clears the override instead of
    // leaving the earlier one in force.
    if (size && (!(size->x > 0) || !(size->y > 0) || !isFinite(*size))) size.reset();
    screenOverride() = size;
}

float Canvas::scale() const {
    Vec2 screen = screenSize();
    Vec2 ref = referenceResolution;
    if (!(ref.x > 0) || !(ref.y > 0) || !isFinite(ref)) ref = {1920, 1080};
    float m = std::clamp(finiteOr(match, 1), 0.0f, 1.0f);
    // For a 3840 x 1080 screen and a 1920 x 1080 reference, lw is 1 and lh is 0: match 0 gives
    // scale 2, match 1 gives 1 and match 0.5 gives 2^0.5, about 1.41.
    float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
    float s = std::exp2(lw + (lh - lw) * m);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

Vec2 Canvas::size() const { return screenSize() / scale(); }

Vec2 Canvas::canvasToScreen(Vec2 p) const {
    float s = scale();
    Vec2 half = size() * 0.5f;
    // y flips because pixels count downwards: at 1920 x 1080 and scale 1, (100, 200) lands on
    // (1060, 340).
    return {(p.x + half.x) * s, (half.y - p.y) * s};
}

Vec2 Canvas::screenToCanvas(Vec2 q) const {
    float s = scale();
    Vec2 half = size() * 0.5f;
    return {q.x / s - half.x, half.y - q.y / s};
}

std::vector<Canvas*> Canvas::all() {
    std::vector<Canvas*> out;
    all(out);
    return out;
}

void Canvas::all(std::vector<Canvas*>& out) {
    out = enabledCanvases();
    // Serials are unique, so the order is total and a plain sort (no scratch buffer) does.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->serial_ < b->serial_;
    });
}

void Canvas::onEnable() {
    // Given once and then kept, so a canvas switched off and on again holds its place among
    // equals.
    if (!serial_) serial_ = gNextSerial++;
    auto& l = enabledCanvases();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void Canvas::onDisable() { std::erase(enabledCanvases(), this); }

void Canvas::update() { UiSystem::tick(); }

namespace {
[[maybe_unused]] const bool gResetHook = [] {
    World::resetHooks().push_back([] {
        enabledCanvases().clear();
        screenOverride().reset();
    });
    return true;
}();
}  // namespace

}  // namespace td
