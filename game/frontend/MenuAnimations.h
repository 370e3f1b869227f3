#pragma once
// Entrance animations of the front end's menus and dialogs, started whenever their object
// becomes active. Every wait counts real time, so neither the 0.1 time scale after a load
// nor the menu launch's fast motion stretches them.
#include <vector>

#include "engine/base/Reflect.h"
#include "engine/base/Routine.h"
#include "engine/base/World.h"

namespace td {

class TweenPosition;
class TweenScale;

// The main menu's buttons rise 200 units into place, one after another 0.12 s apart.
class MenuButtonAnimation : public Component {
    TD_COMPONENT(MenuButtonAnimation, Component)
public:
    // The buttons' position tweens in order; empty: the tweens of gridButton's children.
    std::vector<Ref<TweenPosition>> OutMenuButtons;
    Ref<GameObject> gridButton;
    static constexpr float kRise = 200, kDuration = 0.5f, kStagger = 0.12f;

    static void reflect(TypeBuilder<MenuButtonAnimation>& t);
    void onEnable() override;
    // The tweens it plays, in order.
    std::vector<TweenPosition*> tweens() const;

private:
    Routine entrance();
};

// A panel's buttons play their own tweens (ends set in the scene) 0.12 s apart.
class PanelButtonAnimation : public Component {
    TD_COMPONENT(PanelButtonAnimation, Component)
public:
    std::vector<Ref<TweenPosition>> Buttons;
    static void reflect(TypeBuilder<PanelButtonAnimation>& t);
    void onEnable() override;

private:
    Routine entrance();
};

// A dialog drops in from 800 units above its place in 0.3 s.
class DialogAnimation : public Component {
    TD_COMPONENT(DialogAnimation, Component)
public:
    Ref<TweenPosition> Dialog;
    static void reflect(TypeBuilder<DialogAnimation>& t);
    void onEnable() override;

private:
    Vec3 rest_{0, 0, 0};
    bool hasRest_ = false;
};

// A scale tween (its ends set in the scene) played over 0.4 s.
class ScaleAnimation : public Component {
    TD_COMPONENT(ScaleAnimation, Component)
public:
    Ref<TweenScale> Button;
    static void reflect(TypeBuilder<ScaleAnimation>& t);
    void onEnable() override;
};

}  // namespace td
