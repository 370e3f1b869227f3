#pragma once
// The scene loader as the launch uses it: every load sets the time scale to 0.1
// until the new scene sets its own, then loads the scene by name. The loading
// screen with its progress bar belongs to the front end.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class LoadUIAsync : public Component {
    TD_COMPONENT(LoadUIAsync, Component)
public:
    static inline LoadUIAsync* instance = nullptr;

    void awake() override { claimInstance(this, instance, true); }
    void onDestroy() override { releaseInstance(this, instance); }

    void LoadMenu();
    void LoadGameplay();
    void LoadGameEditorMode();

private:
    void load(const char* scene);
};

}  // namespace td
