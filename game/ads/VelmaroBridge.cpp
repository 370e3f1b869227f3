#include "game/ads/VelmaroBridge.h"

#include "engine/base/Log.h"
#include "game/shared/ProgressLink.h"

namespace td {

TD_REGISTER_COMPONENT(VelmaroBridge)

void VelmaroBridge::RateGame() {
    ++rateRequests;
    log::info("Rate game");
}

int32_t AnalyticsManager::RateType() { return progress_link::rateType(); }

void VelmaroBridge::LogEvent(const std::string& name) { log::info("Event " + name); }

}  // namespace td
