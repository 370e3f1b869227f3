/*
 * Turns pointer events into a pressed look and a click. Each change of look goes through look(),
 * which writes scale and tint into the widget on the same object. A finished press and a call from
 * code both end in click(), which runs the sound hook and then onClick.
 */
#include "engine/ui/Button.h"

#include "engine/base/Log.h"

namespace td {

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("touchable", &Button::touchable)
        .field("pressedScale", &Button::pressedScale)
        .field("pressedTint", &Button::pressedTint)
        .field("playSound", &Button::playSound)
        .field("sound", &Button::sound)
        .field("action", &Button::action);
}
TD_REGISTER_COMPONENT(Button)

void Button::awake() {
    // Presses are found through the widget's rect.
    if (!getComponent<Widget>()) gameObject()->addComponent<Widget>();
}

void Button::setTouchable(bool on) {
    touchable = on;
    // A button switched off while held must not stay shown as pressed.
    if (!on) look(false);
}

void Button::click() {
    if (!touchable || !isActiveAndEnabled()) return;
    if (playSound && clickSound) clickSound(*this);
    onClick.invoke();
}

// A pressedScale that is not finite counts as 1, so it cannot spoil the widget's scale.
void Button::look(bool pressed) {
    pressed_ = pressed;
    if (Widget* w = getComponent<Widget>()) {
        w->pressScale = pressed ? finiteOr(pressedScale, 1) : 1.0f;
        w->pressTint = pressed ? pressedTint : Color::white();
    }
}

void Button::onDisable() { look(false); }
void Button::onPointerDown(const PointerEvent&) { look(touchable); }
void Button::onPointerUp(const PointerEvent&) { look(false); }
void Button::onPointerCancel() { look(false); }
void Button::onPointerHover(bool inside) { look(inside && touchable); }
void Button::onPointerClick(const PointerEvent&) { click(); }

}  // namespace td
