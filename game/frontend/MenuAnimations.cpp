/*
 * Replays entrance tweens each time their object is enabled: a component sets the timing, puts the
 * tween back to its beginning and plays it. The two button groups do this in a routine that first
 * prepares every tween and then starts them one by one, while the dialog and the scale animation
 * start at once. The position ends are worked out here for the menu buttons and the dialog, from
 * where they rest.
 */
#include "game/frontend/MenuAnimations.h"

#include "engine/ui/Grid.h"
#include "engine/ui/Tween.h"

namespace td {

TD_REGISTER_COMPONENT(MenuButtonAnimation)
TD_REGISTER_COMPONENT(PanelButtonAnimation)
TD_REGISTER_COMPONENT(DialogAnimation)
TD_REGISTER_COMPONENT(ScaleAnimation)

void MenuButtonAnimation::reflect(TypeBuilder<MenuButtonAnimation>& t) {
    t.field("OutMenuButtons", &MenuButtonAnimation::OutMenuButtons).field("gridButton", &MenuButtonAnimation::gridButton);
}

std::vector<TweenPosition*> MenuButtonAnimation::tweens() const {
    std::vector<TweenPosition*> out;
    for (const auto& r : OutMenuButtons)
        if (r) out.push_back(r.get());
    // The grid is searched only when the list yields nothing, and inactive children are passed
    // over so they take no slot in the sequence.
    if (out.empty())
        if (GameObject* g = gridButton.get())
            for (Transform* c : g->transform()->children())
                if (auto* tw = c->gameObject()->getComponent<TweenPosition>(); tw && c->gameObject()->activeSelf()) out.push_back(tw);
    return out;
}

void MenuButtonAnimation::onEnable() {
    // The grid must be laid out first, because entrance takes the buttons' current positions as
    // their resting places.
    if (GameObject* g = gridButton.get())
        if (auto* grid = g->getComponent<Grid>()) grid->relayout();
    startRoutine(entrance());
}

Routine MenuButtonAnimation::entrance() {
    // Held as Refs because the routine waits between starts, and a button may be destroyed
    // meanwhile.
    std::vector<Ref<TweenPosition>> list;
    for (TweenPosition* tw : tweens()) {
        const Vec3 rest = tw->transform()->localPosition();
        tw->from = rest - Vec3(0, kRise, 0);
        tw->to = rest;
        tw->duration = kDuration;
        tw->realTime = true;
        // All buttons are put at their start before the first one moves; otherwise the later ones
        // would stand in place and then jump down.
        tw->resetToBeginning();
        tw->stop();
        list.emplace_back(tw);
    }
    for (auto& tw : list) {
        if (tw) tw->playForward();
        co_await realSeconds(kStagger);
    }
}

void PanelButtonAnimation::reflect(TypeBuilder<PanelButtonAnimation>& t) { t.field("Buttons", &PanelButtonAnimation::Buttons); }

void PanelButtonAnimation::onEnable() { startRoutine(entrance()); }

Routine PanelButtonAnimation::entrance() {
    co_await realSeconds(0.02);
    for (auto& tw : Buttons)
        if (tw) {
            tw->duration = 0.5f;
            tw->realTime = true;
            tw->resetToBeginning();
            tw->stop();
        }
    for (auto& tw : Buttons) {
        // An empty entry is skipped without its wait, so it leaves no gap in the rhythm.
        if (!tw) continue;
        tw->playForward();
        co_await realSeconds(0.12);
    }
}

void DialogAnimation::reflect(TypeBuilder<DialogAnimation>& t) { t.field("Dialog", &DialogAnimation::Dialog); }

void DialogAnimation::onEnable() {
    TweenPosition* tw = Dialog.get();
    if (!tw) tw = gameObject()->getComponentInChildren<TweenPosition>();
    if (!tw) return;  // nothing to animate: the dialog simply shows
    // Remembers the tween that was found, so the next opening does not search again.
    Dialog.reset(tw);
    // Its resting place, taken once: a reopening mid-drop must not drop from the wrong place.
    if (!hasRest_) {
        rest_ = tw->transform()->localPosition();
        hasRest_ = true;
    }
    const Vec3 rest = rest_;
    tw->from = rest + Vec3(0, 800, 0);
    tw->to = rest;
    tw->duration = 0.3f;
    tw->realTime = true;
    tw->resetToBeginning();
    tw->playForward();
}

void ScaleAnimation::reflect(TypeBuilder<ScaleAnimation>& t) { t.field("Button", &ScaleAnimation::Button); }

void ScaleAnimation::onEnable() {
    TweenScale* tw = Button.get();
    if (!tw) tw = getComponent<TweenScale>();
    if (!tw) return;
    tw->duration = 0.4f;
    tw->realTime = true;
    tw->resetToBeginning();
    tw->playForward();
}

}  // namespace td
