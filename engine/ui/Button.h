#pragma once
// A button: raises onClick when pressed and released over it. While held it shows a
// pressed look (a little smaller and darker, over its whole subtree). Untouchable
// buttons let presses through to whatever lies beneath.
#include <functional>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/ui/UiEvents.h"

namespace td {

class Button : public Component, public UiPointerHandler {
    TD_COMPONENT(Button, Component)
public:
    bool touchable = true;
    float pressedScale = 0.94f;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    bool playSound = true;
    std::string sound;  // clip name for the sound hook; empty: the default click
    // The command this button runs, by name, in a screen prefab (see engine/ui/Screen.h).
    std::string action;

    Event<> onClick;

    // Set by the audio layer: plays a button's click. Called before onClick listeners run.
    static inline std::function<void(const Button&)> clickSound;

    static void reflect(TypeBuilder<Button>& t);

    void setTouchable(bool on);
    bool isPressed() const { return pressed_; }
    // Clicks from code (as a tap would, sound included); ignored while untouchable.
    void click();

    void awake() override;
    void onDisable() override;

    bool acceptsPress() const override { return true; }
    bool isTouchable() const override { return touchable; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    void onPointerCancel() override;
    void onPointerHover(bool inside) override;

private:
    void look(bool pressed);
    bool pressed_ = false;
};

}  // namespace td
