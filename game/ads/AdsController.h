#pragma once
// The advert facade and the advert network bridge as the launch sees them. Pacing,
// the house advert and the network wiring belong to the advertising subsystem; these
// keep the launch's side of the contract: the interstitial count-down flag, and an
// interstitial request that, with no network yet, shows nothing and closes at once.
#include <functional>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"

namespace td {

class AdsController : public Component {
    TD_COMPONENT(AdsController, Component)
public:
    static inline AdsController* instance = nullptr;
    // The interstitial count-down runs while a launch is in play.
    bool countTime = false;
    float countedTime = 0;

    void awake() override { claimInstance(this, instance, true); }
    void onDestroy() override { releaseInstance(this, instance); }
    void update() override;
    void ResetCountTime();
    // A rewarded advert: `onCompleted` runs only when it is watched to its end, `onFailed`
    // when none can be shown. No advert network is wired yet, so every request fails.
    void ShowRewarAdsApplovin(std::function<void()> onCompleted, std::function<void()> onFailed);
};

class ApplovinBridge : public Component {
    TD_COMPONENT(ApplovinBridge, Component)
public:
    static inline ApplovinBridge* instance = nullptr;
    int requests = 0;

    void awake() override { claimInstance(this, instance, true); }
    void onDestroy() override { releaseInstance(this, instance); }
    void ShowInterAdsApplovin(std::function<void()> onClose);
};

}  // namespace td
