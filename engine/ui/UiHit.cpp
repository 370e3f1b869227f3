/*
 * Joins the UI hit list with a physics point query, widgets first, as objects or as their names.
 */
#include "engine/ui/UiHit.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Dialog.h"

namespace td {

std::vector<GameObject*> UiHit::objectsUnder(Vec2 screenPoint, Vec2 worldPoint, uint32_t layerMask) {
    // The widget list ends at a modal dialog's backdrop, so checking the last entry is enough.
    std::vector<GameObject*> out = widgetsUnder(screenPoint);
    // A modal dialog swallows the press: nothing of the world beneath answers.
    if (!out.empty())
        if (const Dialog* d = out.back()->getComponent<Dialog>(); d && d->enabled() && d->modal) return out;
    // A world point that is not finite skips the physics query; the widgets found are still
    // returned.
    if (!isFinite(worldPoint)) return out;
    for (Collider* c : Physics::pointQuery(worldPoint, layerMask))
        if (c && c->gameObject()) out.push_back(c->gameObject());
    return out;
}

std::vector<std::string> UiHit::namesUnder(Vec2 screenPoint, Vec2 worldPoint, uint32_t layerMask) {
    std::vector<std::string> names;
    for (GameObject* g : objectsUnder(screenPoint, worldPoint, layerMask)) names.push_back(g->name);
    return names;
}

}  // namespace td
