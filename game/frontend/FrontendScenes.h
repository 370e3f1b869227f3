#pragma once
// The front end's scenes: "Startup" (content/scenes/Startup.json: the splash, then the menu)
// and "Menu" (content/scenes/Menu.json: the hub with its level list, achievements, shop,
// wheel, daily reward and online bonus, over the decorative launch), and the set-up steps
// the front end's scene files name.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class MenuUIController;

// The decorative launch behind the menu: when it wakes it copies the first level, a doll and
// the vehicles it may ride, and frames them with `camera`. The doll starts where a launch on
// foot (or on a vehicle, when there are any) starts.
class MenuLaunch : public Component {
    TD_COMPONENT(MenuLaunch, Component)
public:
    Ref<class Camera> camera;
    static void reflect(TypeBuilder<MenuLaunch>& t);
    void awake() override;
};

// "PlayerData", "Catalogue", "Adverts", "Loader", "OnlineBonus", "UiSounds", "CoinDisplay",
// "CoinDisplayShown".
void defineFrontendSteps();
void registerFrontendScenes();
bool buildStartup(Scene& scene);
// With `launch` false the decorative launch is left out (layout tests).
MenuUIController* buildMenu(Scene& scene, bool launch = true);

}  // namespace td
