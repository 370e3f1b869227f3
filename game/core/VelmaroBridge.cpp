/*
 * Answers rating and event calls with log lines; the rating call also keeps a count.
 */
#include "game/core/VelmaroBridge.h"

#include "engine/base/Log.h"

namespace td {

TD_REGISTER_COMPONENT(VelmaroBridge)

void VelmaroBridge::RateGame() {
    ++rateRequests;
    log::info("Rate game");
}

void VelmaroBridge::LogEvent(const std::string& name) { log::info("Event " + name); }

}  // namespace td
