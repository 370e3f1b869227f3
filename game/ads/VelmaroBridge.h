#pragma once
// The maker's bridge: the game-wide entry point for the store page, analytics events,
// remote values and the cross-promotion, and two settings the remote values write
// (`SettingCheckSpam`, `TimeShowAOA`). One instance for the whole run.
#include <cstdint>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/PromotionManager.h"

namespace td {

class VelmaroBridge : public Component {
    TD_COMPONENT(VelmaroBridge, Component)
public:
    static inline VelmaroBridge* instance = nullptr;
    // The store page (a setting); opened by RateGame when it is a web link.
    std::string url;
    Ref<AnalyticsManager> analyticsManager;
    Ref<PromotionManager> crosspromotion;
    int32_t rateRequests = 0;

    static void reflect(TypeBuilder<VelmaroBridge>& t);

    // Selects the event logged after an interstitial ("SettingCheckSpam", 2).
    static float SettingCheckSpam();
    static void setSettingCheckSpam(float v);
    // Seconds in the background after which returning shows an app-open advert ("TimeShowAOA", 10).
    static float TimeShowAOA();
    static void setTimeShowAOA(float v);
    PromotionManager* Crosspromotion() const { return crosspromotion.get(); }

    void RateGame();
    void ShareGame() {}
    void LogEvent(const std::string& eventName);
    // "inter_completed_no_spam_ads" for 0, "inter_completed_yes_spam_ads" for 1, nothing otherwise.
    void LogAdsSpam();
    std::string GetConfig(const std::string& cfgName);
    void SetCrosspromotionPosition(int32_t id);
    void ShowPromotion();
    void HidePromotion();

    void awake() override;
    void start() override;
    void onDestroy() override { releaseInstance(this, instance); }
};

}  // namespace td
