#include "engine/ui/Dialog.h"

#include "engine/ui/Tween.h"

namespace td {

void Dialog::reflect(TypeBuilder<Dialog>& t) {
    t.field("modal", &Dialog::modal)
        .field("dimColor", &Dialog::dimColor)
        .field("closeOnBackdrop", &Dialog::closeOnBackdrop)
        .field("playTweensOnShow", &Dialog::playTweensOnShow);
}
TD_REGISTER_COMPONENT(Dialog)

void Dialog::show() { gameObject()->setActive(true); }
void Dialog::hide() { gameObject()->setActive(false); }
bool Dialog::isShown() const { return gameObject()->activeInHierarchy(); }

void Dialog::onEnable() {
    if (playTweensOnShow)
        for (Tween* t : gameObject()->getComponents<Tween>()) {
            t->resetToBeginning();
            t->playForward();
        }
    onShown.invoke();
}

void Dialog::onDisable() { onHidden.invoke(); }

void Dialog::onPointerClick(const PointerEvent& e) {
    if (!closeOnBackdrop) return;
    Widget* w = getComponent<Widget>();
    if (w && w->containsScreenPoint(e.screen)) return;
    hide();
}

namespace ui {
void setShown(GameObject* panel, bool shown) {
    if (!panel) return;
    panel->setActive(shown);
}
}  // namespace ui

}  // namespace td
