/*
 * Limits what the engine clock accepts: a non-finite or out-of-range setting is refused or
 * clamped, and a refused one leaves the old value standing.
 */
#include "engine/base/Time.h"

#include <cmath>

namespace td {

void Time::setTimeScale(float s) {
    if (!std::isfinite(s) || s < 0) return;
    timeScale_ = s > 100.0f ? 100.0f : s;
}

void Time::setFixedDeltaTime(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    fixedDeltaTime_ = dt < 0.0001f ? 0.0001f : (dt > 1.0f ? 1.0f : dt);
}

void Time::setMaximumDeltaTime(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    maximumDeltaTime_ = dt;
}

void Time::reset() {
    timeScale_ = 1.0f;
    // Holds go too, so a release() still owed from before finds zero and does nothing.
    holds_ = 0;
    fixedDeltaTime_ = 1.0f / 60.0f;
    maximumDeltaTime_ = 1.0f / 3.0f;
    time_ = fixedTime_ = unscaledTime_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
    targetFrameRate_ = 60;
}

}  // namespace td
