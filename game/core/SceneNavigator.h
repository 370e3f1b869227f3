#pragma once
// Leaving the gameplay scene: for the level list, the map editor or the menu. Each
// stops the advert count or puts time back to normal first, as the way out needs.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class SceneNavigator : public Component {
    TD_COMPONENT(SceneNavigator, Component)
public:
    // To the menu's level list; from a played editor map, back to that map in the editor.
    void toLevels();
    void toEditor();
    void toMenu();
};

}  // namespace td
