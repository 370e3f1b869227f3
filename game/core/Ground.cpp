/*
 * Tests whether a hit is strong enough to raise dust.
 */
#include "game/core/Ground.h"

#include <cmath>

namespace td {

TD_REGISTER_COMPONENT(Ground)

bool Ground::dustOnEnter(float s) const {
    return std::isfinite(s) && static_cast<double>(truncateTowardZero(s)) >= minForceToParticle;
}

bool Ground::dustOnStay(float s) const {
    // With a threshold of 4, a force of 4.9 truncates to 4 and misses the 5 needed.
    return std::isfinite(s) && static_cast<double>(truncateTowardZero(s)) >= minForceToParticle * 1.25;
}

}  // namespace td
