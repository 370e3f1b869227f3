#include "game/ads/AdsController.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"

namespace td {

TD_REGISTER_COMPONENT(AdsController)
TD_REGISTER_COMPONENT(ApplovinBridge)

void AdsController::update() {
    if (countTime) countedTime += Time::unscaledDeltaTime();
}

void AdsController::ResetCountTime() {
    countTime = false;
    countedTime = 0;
}

void ApplovinBridge::ShowInterAdsApplovin(std::function<void()> onClose) {
    ++requests;
    log::info("Ad not ready");
    if (onClose) onClose();
}

}  // namespace td

namespace td {
void AdsController::ShowRewarAdsApplovin(std::function<void()>, std::function<void()> onFailed) {
    log::info("Ad not ready");
    if (onFailed) onFailed();
}
}  // namespace td
