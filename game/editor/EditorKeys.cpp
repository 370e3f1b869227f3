/*
 * Turns key presses into editor operations. Escape is handled first and ends the pass, closing at
 * most one thing per press: the topmost dialog, or else the first of two panels found open. The
 * other shortcuts go through EditorHistory rather than straight to the controller, so that the
 * edits they make can be undone.
 */
#include "game/editor/EditorKeys.h"

#include "engine/platform/Input.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/TextField.h"
#include "game/editor/EditorHistory.h"
#include "game/editor/EditorHost.h"
#include "game/editor/UIPanelCreatMap.h"

namespace td {

TD_REGISTER_COMPONENT(EditorKeys)

namespace {
bool typing() {
    for (TextField* f : findObjectsOfType<TextField>())
        if (f->isFocused()) return true;
    return false;
}
bool ctrl() { return Input::getKey(SDLK_LCTRL) || Input::getKey(SDLK_RCTRL); }
bool shift() { return Input::getKey(SDLK_LSHIFT) || Input::getKey(SDLK_RSHIFT); }
// The palette is the screen being edited on (not the gallery).
bool editing() {
    UIPanelCreatMap* p = UIPanelCreatMap::instance;
    return p && p->gameObject()->activeInHierarchy() && !Dialog::topmost();
}
}  // namespace

void EditorKeys::update() {
    if (!Input::anyKeyDown()) return;
    // Escape is the phone's back button: it closes the topmost dialog even while its text
    // field is being typed in.
    if (Input::getKeyDown(SDLK_ESCAPE)) {
        if (Dialog::closeTopmost()) return;
        if (UIMainGame* m = UIMainGame::instance)
            for (const Ref<GameObject>& p : {m->panelBonusItem, m->panelRealize})
                if (p && p->activeSelf()) {
                    p->setActive(false);
                    return;
                }
        return;
    }
    // Without the typing check, Backspace in a focused text field would also delete the selected
    // item.
    if (typing() || !editing()) return;
    EditorHistory* h = EditorHistory::instance;
    if (!h) return;
    if (Input::getKeyDown(SDLK_DELETE) || Input::getKeyDown(SDLK_BACKSPACE)) h->DeleteItem();
    if (ctrl() && Input::getKeyDown(SDLK_d)) h->DuplicateItem();
    // R counts only without Ctrl, so Ctrl+R rotates nothing.
    if (!ctrl() && Input::getKeyDown(SDLK_r)) h->RotateItem();
    if (ctrl() && Input::getKeyDown(SDLK_z)) {
        // Ctrl+Shift+Z redoes, as Ctrl+Y does below; Ctrl+Z alone undoes.
        if (shift())
            h->Redo();
        else
            h->Undo();
    }
    if (ctrl() && Input::getKeyDown(SDLK_y)) h->Redo();
}

}  // namespace td
