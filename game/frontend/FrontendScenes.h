#pragma once
// The front end's scenes: "Startup" (the splash, then the menu) and "Menu" (the hub with
// its level list, achievements, shop, wheel, daily reward and online bonus, over the
// decorative launch).
#include "engine/base/World.h"

namespace td {

class MenuUIController;

void registerFrontendScenes();
void buildStartup(Scene& scene);
// With `launch` false the decorative launch is left out (layout tests).
MenuUIController* buildMenu(Scene& scene, bool launch = true);

}  // namespace td
