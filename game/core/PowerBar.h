#pragma once
// The launch power: while the launch button is held the bar fills and empties back
// and forth; its value on release is the power handed to the launch.
//
// The bar reads as a meter: a scale along its track, a mark at full power that flashes
// while the fill touches it, and it fades away once the doll is launched (and back for
// the next one). A tap too short to build any power launches nothing: the "Hold to
// launch" hint pulses by the button instead, as it does before the player's first real
// launch (remembered under kHintSeenKey).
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
    Ref<GameObject> fullMark;  // the full-power mark at the top of the track
    Ref<GameObject> hint;      // the "Hold to launch" caption

    // A release below this power on the first rise of a hold is a tap, not a launch.
    static constexpr float kMinLaunch = 0.25f;  // about 0.14 s of holding
    // Real seconds the hint stays after a tap once the player knows the launch.
    static constexpr float kTapHintSeconds = 2.5f;
    static constexpr float kFadeSeconds = 0.35f;
    static constexpr const char* kHintSeenKey = "LaunchHintSeen";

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

    // The player has made a real launch (the hint no longer shows by itself).
    static bool hintSeen();
    bool hintShown() const;
    // The bar's opacity (1 before a launch, fading to 0 after it).
    float alpha() const;
    // The full-power mark is lit (the fill is at the top).
    bool fullLit() const { return fullLit_; }

private:
    Routine showResetLater();
    void showHint(bool on);
    void animate(float dt);
    float targetAlpha_ = 1;
    float tapHintLeft_ = 0;
    float clock_ = 0;
    bool reachedTop_ = false;
    bool ready_ = false;  // waiting for a launch (between prepare and the launch)
    bool fullLit_ = false;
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
