#include "game/core/PowerBar.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/ui/UiSprite.h"
#include "game/ads/AdsController.h"
#include "game/core/GameController.h"

namespace td {

TD_REGISTER_COMPONENT(PowerBar)
TD_REGISTER_COMPONENT(SkeddleButton)

void PowerBar::reflect(TypeBuilder<PowerBar>& t) {
    t.field("imageSprite", &PowerBar::imageSprite)
        .field("skeddle", &PowerBar::skeddle)
        .field("reset", &PowerBar::reset)
        .field("ready", &PowerBar::ready);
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
    if (!down) return;
    setValue(Value() + Time::deltaTime() * static_cast<float>(side) * 1.8f);
    if (Value() >= 1) side = -1;
    else if (Value() <= 0) side = 1;
}

void PowerBar::prepare() {
    setValue(0);
    if (pendingReset_) stopRoutine(pendingReset_);
    pendingReset_ = 0;
    if (skeddle) skeddle->setActive(true);
    if (reset) reset->setActive(false);
    if (ready) ready->setActive(false);
}

void PowerBar::propsplacing() {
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
    if (pendingReset_) stopRoutine(pendingReset_);
    pendingReset_ = startRoutine(showResetLater());
    log::info("Start Simulate");
}

void PowerBar::ShowReset() {
    if (reset) reset->setActive(true);
}

void PowerBar::skeddleDown() { down = true; }

void PowerBar::skeddleUp() {
    down = false;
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
