#include "game/core/PowerBar.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/Widget.h"
#include "game/ads/AdsController.h"
#include "game/core/GameController.h"

namespace td {

TD_REGISTER_COMPONENT(PowerBar)
TD_REGISTER_COMPONENT(SkeddleButton)

void PowerBar::reflect(TypeBuilder<PowerBar>& t) {
    t.field("imageSprite", &PowerBar::imageSprite)
        .field("skeddle", &PowerBar::skeddle)
        .field("reset", &PowerBar::reset)
        .field("ready", &PowerBar::ready)
        .field("fullMark", &PowerBar::fullMark)
        .field("hint", &PowerBar::hint);
}

bool PowerBar::hintSeen() { return Prefs::getInt(kHintSeenKey, 0) == 1; }

bool PowerBar::hintShown() const { return hint && hint->activeSelf(); }

float PowerBar::alpha() const {
    auto* w = getComponent<Widget>();
    return w ? w->alpha : 1.0f;
}

void PowerBar::showHint(bool on) {
    if (hint && hint->activeSelf() != on) hint->setActive(on);
}

void PowerBar::animate(float dt) {
    // The pulses advance at most a 60th of a second a frame: a stalled frame does not make
    // them jump, and a given frame looks the same in a window and headless.
    clock_ += std::min(dt, 1.0f / 60.0f);
    if (auto* w = getComponent<Widget>()) {
        const float step = dt / kFadeSeconds;
        w->alpha = w->alpha < targetAlpha_ ? std::min(targetAlpha_, w->alpha + step) : std::max(targetAlpha_, w->alpha - step);
    }
    // The hint: before the first real launch while a launch is awaited, and for a moment
    // after every tap too short to launch.
    if (tapHintLeft_ > 0) tapHintLeft_ = std::max(0.0f, tapHintLeft_ - dt);
    showHint(ready_ && !down && (tapHintLeft_ > 0 || !hintSeen()));
    if (hintShown()) {
        const float pulse = 1 + 0.08f * std::sin(clock_ * 6.0f);
        hint->transform()->setLocalScale({pulse, pulse, 1});
    }
    // The full mark flashes while the fill touches the top.
    fullLit_ = down && Value() >= 0.97f;
    if (fullMark) {
        const float flash = fullLit_ ? 0.5f + 0.5f * std::fabs(std::sin(clock_ * 18.0f)) : 0.0f;
        const float sc = 1 + 0.35f * flash;
        fullMark->transform()->setLocalScale({sc, sc, 1});
        if (auto* sprite = fullMark->getComponent<UiSprite>()) sprite->color = Color(1, 0.92f + 0.08f * flash, 0.35f + 0.65f * flash, 0.75f + 0.25f * flash);
    }
}

float PowerBar::Value() const { return imageSprite ? imageSprite->fillAmount : value_; }

void PowerBar::setValue(float v) {
    v = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    value_ = v;
    if (imageSprite) imageSprite->fillAmount = v;
}

void PowerBar::start() {
    gc.reset(GameController::instance);
    setValue(0);
    down = false;
    prepare();
}

void PowerBar::update() {
    if (down) {
        setValue(Value() + Time::deltaTime() * static_cast<float>(side) * 1.8f);
        if (Value() >= 1) {
            side = -1;
            reachedTop_ = true;
        } else if (Value() <= 0) {
            side = 1;
        }
    }
    // The look runs in real time: a paused or slowed game still shows the hint moving.
    animate(Time::unscaledDeltaTime());
}

void PowerBar::prepare() {
    setValue(0);
    targetAlpha_ = 1;
    ready_ = true;
    if (pendingReset_) stopRoutine(pendingReset_);
    pendingReset_ = 0;
    if (skeddle) skeddle->setActive(true);
    if (reset) reset->setActive(false);
    if (ready) ready->setActive(false);
}

void PowerBar::propsplacing() {
    ready_ = false;
    targetAlpha_ = 0;  // no launch from here: the bar steps aside for the slots
    showHint(false);
    if (skeddle) skeddle->setActive(false);
    if (reset) reset->setActive(false);
    if (ready) ready->setActive(true);
}

Routine PowerBar::showResetLater() {
    co_await seconds(10);
    pendingReset_ = 0;
    ShowReset();
}

void PowerBar::simulating() {
    if (AdsController::instance) AdsController::instance->countTime = true;
    if (skeddle) skeddle->setActive(false);
    if (ready) ready->setActive(false);
    ready_ = false;
    targetAlpha_ = 0;  // the power is spent: the bar fades away during the flight
    showHint(false);
    if (pendingReset_) stopRoutine(pendingReset_);
    pendingReset_ = startRoutine(showResetLater());
    log::info("Start Simulate");
}

void PowerBar::ShowReset() {
    if (reset) reset->setActive(true);
}

void PowerBar::skeddleDown() {
    down = true;
    reachedTop_ = false;
    tapHintLeft_ = 0;
    showHint(false);
}

void PowerBar::skeddleUp() {
    down = false;
    if (!reachedTop_ && Value() < kMinLaunch) {
        // A tap: no 0-point flop, but the hint that the button must be held.
        setValue(0);
        side = 0;
        tapHintLeft_ = kTapHintSeconds;
        showHint(ready_);
        return;
    }
    if (!hintSeen()) Prefs::setInt(kHintSeenKey, 1);
    if (gc) gc->startSimulate(Value());
}

void PowerBar::resetSkeddle() {
    if (gc) gc->resetSimulate();
    log::info("Reset Simulate");
}

void PowerBar::readySkeddle() {
    if (gc) gc->readySimulate();
}

void SkeddleButton::onPointerDown(const PointerEvent&) {
    held_ = true;
    if (bar) bar->skeddleDown();
}

void SkeddleButton::onPointerUp(const PointerEvent&) {
    if (!held_) return;
    held_ = false;
    if (bar) bar->skeddleUp();
}

// A press taken over by a drag still lets go of the launch.
void SkeddleButton::onPointerCancel() { onPointerUp({}); }

}  // namespace td
