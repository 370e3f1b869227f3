/*
 * Tracks the enabled drawables and picks out, in drawing order, those a camera should draw.
 * Components join and leave the list through onEnable, onDisable and the destructor;
 * collectDrawables then filters it by state, layer and bounds before sorting.
 */
#include "engine/render/Drawable.h"

#include <algorithm>

#include "engine/render/Camera.h"

namespace td {

TD_REGISTER_COMPONENT(Drawable)

namespace {
std::vector<Drawable*>& registry() {
    static std::vector<Drawable*> v;
    return v;
}
uint64_t nextSeq = 1;
}  // namespace

const std::vector<Drawable*>& Drawable::all() { return registry(); }

void Drawable::onEnable() {
    if (!seq_) seq_ = nextSeq++;
    auto& v = registry();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Drawable::onDisable() { std::erase(registry(), this); }

Drawable::~Drawable() { std::erase(registry(), this); }

// A NaN depth would break the ordering std::sort relies on, so it is replaced here.
float Drawable::sortDepth() const { return finiteOr(transform()->position().z, 0); }

void collectDrawables(const Camera& cam, std::vector<Drawable*>& out) {
    out.clear();
    Vec2 vlo, vhi;
    cam.visibleBounds(vlo, vhi);
    struct Keyed {
        Drawable* d;
        int order;
        float depth;
        uint64_t seq;
    };
    static std::vector<Keyed> keyed;  // kept between frames: no allocation once grown
    keyed.clear();
    for (Drawable* d : registry()) {
        GameObject* g = d->gameObject();
        if (!d->isActiveAndEnabled() || d->destroyPending() || g->destroyPending()) continue;
        // Clamping keeps the shift below within the mask's 32 bits; layer 40 is treated as 31.
        const int layer = std::clamp(g->layer, 0, 31);
        if (((static_cast<uint32_t>(cam.cullingMask) >> layer) & 1u) == 0) continue;
        Vec2 lo, hi;
        // Boxes that merely touch the view's edge are kept, and a drawable without bounds is not
        // culled.
        if (d->worldBounds(lo, hi) && (hi.x < vlo.x || lo.x > vhi.x || hi.y < vlo.y || lo.y > vhi.y)) continue;
        // The keys are copied once so that the sort doesn't compute a depth for each comparison.
        keyed.push_back({d, d->sortingOrder, d->sortDepth(), d->sequence()});
    }
    // Lower order first; at equal order the farther (larger z) first; then creation order.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });
    for (const Keyed& k : keyed) out.push_back(k.d);
}

}  // namespace td
