#pragma once
// Pointer queries against the UI: which widgets lie under a screen point. Together with
// the physics layer's point query this tells a press on a button from one on the map.
#include <string>
#include <vector>

#include "engine/base/World.h"

namespace td {

class UiHit {
public:
    // Touchable, shown widgets whose rect contains the point (inside every clip above them),
    // topmost first. A modal dialog that is shown swallows everything beneath it.
    static std::vector<GameObject*> widgetsUnder(Vec2 screenPoint);
    // The widget a press at that point goes to, or null.
    static GameObject* topmost(Vec2 screenPoint);
    // Whether any touchable widget lies under the point.
    static bool overUi(Vec2 screenPoint) { return topmost(screenPoint) != nullptr; }

    // Names of the widgets under the point, topmost first, then the names of the scene
    // objects a physics point query at `worldPoint` reports (in its order). The editor tests
    // these names against its word lists.
    static std::vector<std::string> namesUnder(Vec2 screenPoint, Vec2 worldPoint, uint32_t layerMask = 0xffffffffu);
    // The same with the objects themselves.
    static std::vector<GameObject*> objectsUnder(Vec2 screenPoint, Vec2 worldPoint, uint32_t layerMask = 0xffffffffu);
};

}  // namespace td
