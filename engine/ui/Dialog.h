#pragma once
// A dialog or panel: a subtree shown and hidden as one (by activating its object).
// A modal dialog dims the screen behind it and swallows every touch that misses it.
// On showing, the tweens on its own object restart forward (a drop-in, a fade-in).
#include "engine/base/Event.h"
#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/ui/UiEvents.h"

namespace td {

class Dialog : public Component, public UiPointerHandler {
    TD_COMPONENT(Dialog, Component)
public:
    bool modal = true;
    Color dimColor{0, 0, 0, 0.5f};
    // A tap on the dim backdrop (outside the dialog's rect) hides it.
    bool closeOnBackdrop = false;
    bool playTweensOnShow = true;
    // Escape (the phone's back button) hides the topmost dialog that allows it.
    bool closeOnBack = true;

    Event<> onShown;
    Event<> onHidden;

    static void reflect(TypeBuilder<Dialog>& t);

    void show();
    void hide();
    void toggle() { isShown() ? hide() : show(); }
    bool isShown() const;

    // Hides the topmost shown dialog that closes on back (highest canvas, then the one
    // shown last); false when there is none, so the key can go on to its next use.
    static bool closeTopmost();
    // The dialog closeTopmost() would hide, or null.
    static Dialog* topmost();

    void onEnable() override;
    void onDisable() override;

    bool acceptsPress() const override { return closeOnBackdrop; }
    bool isTouchable() const override { return closeOnBackdrop; }
    void onPointerClick(const PointerEvent& e) override;

private:
    uint64_t shownSerial_ = 0;
};

namespace ui {
// Shows or hides a panel (any object); a Dialog on it gets its show/hide.
void setShown(GameObject* panel, bool shown);
}  // namespace ui

}  // namespace td
