#pragma once
// The maker's bridge (store page, analytics events) and the analytics manager's
// remote rate-dialog setting, as the launch uses them. Events go to the engine log
// until the analytics service lands.
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class VelmaroBridge : public Component {
    TD_COMPONENT(VelmaroBridge, Component)
public:
    static inline VelmaroBridge* instance = nullptr;
    int rateRequests = 0;

    void awake() override { claimInstance(this, instance, true); }
    void onDestroy() override { releaseInstance(this, instance); }
    void RateGame();
    void LogEvent(const std::string& name);
};

struct AnalyticsManager {
    // The remote setting "game_rate_dialog", stored as "RateType": 0 plain dialog,
    // 1 dialog with a coin reward.
    static int32_t RateType();
};

}  // namespace td
