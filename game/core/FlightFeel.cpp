/*
 * Turns the blows reported by the followed doll into camera kicks and short freezes. update()
 * notices a change of doll and watch() subscribes to its events; the handlers choose a strength
 * and go through kick() and freeze(), which do nothing unless the camera's flightView is set.
 */
#include "game/core/FlightFeel.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "game/core/IngameCamera.h"
#include "game/shared/Doll.h"
#include "game/shared/GameTimeManager.h"

namespace td {

TD_REGISTER_COMPONENT(FlightFeel)

void FlightFeel::reflect(TypeBuilder<FlightFeel>& t) {
    t.field("camera", &FlightFeel::camera)
        .field("landingShare", &FlightFeel::landingShare)
        .field("landingKick", &FlightFeel::landingKick)
        .field("maxKick", &FlightFeel::maxKick)
        .field("breakKick", &FlightFeel::breakKick)
        .field("tearKick", &FlightFeel::tearKick)
        .field("kickSeconds", &FlightFeel::kickSeconds)
        .field("hitPauseSeconds", &FlightFeel::hitPauseSeconds)
        .field("hitPauseGap", &FlightFeel::hitPauseGap)
        .field("hardShare", &FlightFeel::hardShare);
}

void FlightFeel::update() {
    IngameCamera* cam = camera.get();
    Doll* d = cam ? cam->doll.get() : nullptr;
    // Subscribes only on a change: a second subscription to the same doll would double each kick.
    if (d != watched_.get()) watch(d);
}

bool FlightFeel::flying() const {
    const IngameCamera* cam = camera.get();
    return cam && cam->flightView;
}

void FlightFeel::watch(Doll* doll) {
    watched_.reset(doll);
    if (!doll) return;
    // Tied to this component: the listeners go with it, and the doll's events go with the doll.
    doll->OnPartHitEvent.subscribe(this, [this](const std::string& p, int32_t dmg) { onHit(p, dmg); });
    doll->OnBoneBreakEvent.subscribe(this, [this](const std::string& p, int32_t dmg) { onBreak(p, dmg); });
    doll->OnTearEvent.subscribe(this, [this](const std::string& p) { onTear(p); });
}

int32_t FlightFeel::breakDamage() const {
    const Doll* d = watched_.get();
    // Never below 1, because onHit() divides by it.
    return d ? std::max(d->partBreakForce, 1) : 40;
}

void FlightFeel::kick(float strength) {
    if (!flying()) return;
    if (IngameCamera* cam = camera.get()) cam->Kick(std::min(strength, maxKick), kickSeconds);
}

void FlightFeel::freeze() {
    if (!flying()) return;
    const double now = Time::unscaledTime();
    // Measured in unscaled time, so slowed or stopped game time does not stretch the gap.
    if (now - lastFreeze_ < hitPauseGap) return;
    if (GameTimeManager* tm = GameTimeManager::instance) {
        lastFreeze_ = now;
        tm->hitPause(hitPauseSeconds);
    }
}

void FlightFeel::onHit(const std::string&, int32_t damage) {
    const float share = static_cast<float>(damage) / static_cast<float>(breakDamage());
    // With a break damage of 40, a hit of 30 has share 0.75 and kicks by 0.135; 80 has share 2,
    // kicks by 0.36 and also freezes. From 134 on, maxKick holds the kick at 0.6.
    if (!(share >= landingShare)) return;
    kick(landingKick * share);
    if (share >= hardShare) freeze();
}

void FlightFeel::onBreak(const std::string&, int32_t) { kick(breakKick); }

void FlightFeel::onTear(const std::string&) {
    kick(tearKick);
    freeze();
}

}  // namespace td
