#pragma once
// The launch power: while the launch button is held the bar fills and empties back
// and forth; its value on release is the power handed to the launch.
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/UiEvents.h"

namespace td {

class GameController;
class UiSprite;

class PowerBar : public Component {
    TD_COMPONENT(PowerBar, Component)
public:
    Ref<UiSprite> imageSprite;
    bool down = false;
    int32_t side = 0;
    Ref<GameObject> skeddle;
    Ref<GameObject> reset;
    Ref<GameObject> ready;
    Ref<GameController> gc;

    float Value() const;
    void setValue(float v);

    void start() override;
    void update() override;

    void prepare();
    void propsplacing();
    void simulating();
    void ShowReset();
    void skeddleDown();
    void skeddleUp();
    void resetSkeddle();
    void readySkeddle();

    static void reflect(TypeBuilder<PowerBar>& t);

private:
    Routine showResetLater();
    RoutineId pendingReset_ = 0;
    float value_ = 0;  // used when the bar has no sprite
};

// The launch button: pressing it starts the sweep, letting go launches.
class SkeddleButton : public Component, public UiPointerHandler {
    TD_COMPONENT(SkeddleButton, Component)
public:
    Ref<PowerBar> bar;

    bool acceptsPress() const override { return true; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerCancel() override;

    static void reflect(TypeBuilder<SkeddleButton>& t) { t.field("bar", &SkeddleButton::bar); }

private:
    bool held_ = false;
};

}  // namespace td
