/*
 * Passes small widget requests on to an object's label, tweens or active flag. A null object makes
 * each call do nothing, and text() gives an empty string when no label is found.
 */
#include "game/core/UiLink.h"

#include "engine/ui/Label.h"
#include "engine/ui/Tween.h"

namespace td::ui_link {

void setText(GameObject* label, const std::string& t) {
    if (Label* l = label ? findLabel(label) : nullptr) l->setText(t);
}

std::string text(GameObject* label) {
    Label* l = label ? findLabel(label) : nullptr;
    return l ? l->getText() : std::string();
}

void replayTween(GameObject* obj) {
    if (!obj) return;
    for (Tween* tw : obj->getComponents<Tween>()) {
        tw->resetToBeginning();
        tw->playForward();
    }
}

void show(GameObject* obj, bool on) {
    if (obj) obj->setActive(on);
}

}  // namespace td::ui_link
