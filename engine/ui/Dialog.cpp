/*
 * Showing and hiding only switch the object's active flag; the rest happens in onEnable and
 * onDisable, which keep a shared list of enabled dialogs, restart tweens and raise the events. The
 * search for the back key's target reads that list and ranks by canvas order, then by a serial
 * renewed on each enable.
 */
#include "engine/ui/Dialog.h"

#include <algorithm>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widget.h"

namespace td {

void Dialog::reflect(TypeBuilder<Dialog>& t) {
    t.field("modal", &Dialog::modal)
        .field("dimColor", &Dialog::dimColor)
        .field("closeOnBackdrop", &Dialog::closeOnBackdrop)
        .field("playTweensOnShow", &Dialog::playTweensOnShow)
        .field("closeOnBack", &Dialog::closeOnBack);
}
TD_REGISTER_COMPONENT(Dialog)

namespace {
// Enabled dialogs, for the back key. Few exist at once, so a plain list will do.
std::vector<Dialog*>& shownDialogs() {
    static std::vector<Dialog*> list;
    return list;
}
uint64_t nextSerial = 0;

int canvasOrder(const Dialog* d) {
    const Widget* w = d->getComponent<Widget>();
    const Canvas* c = w ? w->canvas() : nullptr;
    return c ? c->sortingOrder : 0;
}
}  // namespace

Dialog* Dialog::topmost() {
    Dialog* best = nullptr;
    for (Dialog* d : shownDialogs()) {
        // Dialogs that do not close on back are passed over rather than ending the search, so one
        // beneath them can still be chosen.
        if (!d->closeOnBack || !d->isShown()) continue;
        // Order 10 with serial 2 beats order 0 with serial 5; serials decide only between equal
        // orders.
        if (!best || canvasOrder(d) > canvasOrder(best) ||
            (canvasOrder(d) == canvasOrder(best) && d->shownSerial_ > best->shownSerial_))
            best = d;
    }
    return best;
}

bool Dialog::closeTopmost() {
    Dialog* d = topmost();
    if (!d) return false;
    d->hide();
    return true;
}

void Dialog::show() { gameObject()->setActive(true); }
void Dialog::hide() { gameObject()->setActive(false); }
bool Dialog::isShown() const { return gameObject()->activeInHierarchy(); }

void Dialog::onEnable() {
    shownSerial_ = ++nextSerial;
    auto& list = shownDialogs();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    if (playTweensOnShow)
        for (Tween* t : gameObject()->getComponents<Tween>()) {
            t->resetToBeginning();
            t->playForward();
        }
    onShown.invoke();
}

void Dialog::onDisable() {
    // Taken off the list before onHidden runs, so a listener asking for topmost() no longer gets
    // this dialog.
    auto& list = shownDialogs();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    onHidden.invoke();
}

void Dialog::onPointerClick(const PointerEvent& e) {
    if (!closeOnBackdrop) return;
    Widget* w = getComponent<Widget>();
    // Without a widget there is no rect to hit, so any click that arrives counts as the backdrop.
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
