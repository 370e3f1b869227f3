/*
 * Passes event, remote-value and promotion calls to two components held by reference, and still
 * works when either is missing. awake() claims the instance and fills in the references, and
 * start() then sets the frame rate. Without the analytics component, events go straight to the
 * service and GetConfig() returns an empty string; without the promotion component, its calls do
 * nothing.
 */
#include "game/ads/VelmaroBridge.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/platform/Services.h"
#include "engine/platform/Web.h"
#include "game/ads/AdsPrefs.h"

namespace td {

TD_REGISTER_COMPONENT(VelmaroBridge)

void VelmaroBridge::reflect(TypeBuilder<VelmaroBridge>& t) {
    t.field("url", &VelmaroBridge::url)
        .field("analyticsManager", &VelmaroBridge::analyticsManager)
        .field("crosspromotion", &VelmaroBridge::crosspromotion)
        .field("rateRequests", &VelmaroBridge::rateRequests);
}

using namespace adsprefs;

float VelmaroBridge::SettingCheckSpam() { return read(kSettingCheckSpam, kDefaultSettingCheckSpam, -1e6f, 1e6f); }
void VelmaroBridge::setSettingCheckSpam(float v) { write(kSettingCheckSpam, v); }
float VelmaroBridge::TimeShowAOA() { return read(kTimeShowAOA, kDefaultTimeShowAOA, 0, kMaxSeconds); }
void VelmaroBridge::setTimeShowAOA(float v) { write(kTimeShowAOA, v); }

void VelmaroBridge::awake() {
    if (!claimInstance(this, instance, true)) return;
    // Values set before awake() are kept. Only the gaps are filled, from the settings or from
    // components on the same object.
    if (url.empty()) url = Services::settings().storeUrl;
    if (!analyticsManager) analyticsManager.reset(getComponent<AnalyticsManager>());
    if (!crosspromotion) crosspromotion.reset(getComponent<PromotionManager>());
}

void VelmaroBridge::start() {
    // A duplicate that did not get the instance leaves the frame rate alone.
    if (instance != this) return;
    Time::setTargetFrameRate(60);
    log::info("Setting check ads " + text(SettingCheckSpam()));
}

void VelmaroBridge::RateGame() {
    // Counted before the address is checked, so this is the number of requests and not of pages
    // opened.
    ++rateRequests;
    if (url.empty()) {
        log::info("No store page to open");
        return;
    }
    web::openLink(url);
}

void VelmaroBridge::LogEvent(const std::string& eventName) {
    if (analyticsManager)
        analyticsManager->LogGameEvent(eventName);
    else
        AnalyticsManager::logToService(eventName);
}

void VelmaroBridge::LogAdsSpam() {
    const float setting = SettingCheckSpam();
    // The comparison is exact, so a value between the two, such as 0.5, logs nothing, and neither
    // does the default of 2.
    if (setting == 0)
        LogEvent("inter_completed_no_spam_ads");
    else if (setting == 1)
        LogEvent("inter_completed_yes_spam_ads");
}

std::string VelmaroBridge::GetConfig(const std::string& cfgName) {
    return analyticsManager ? analyticsManager->GetConfigData(cfgName) : std::string();
}

void VelmaroBridge::SetCrosspromotionPosition(int32_t id) {
    // The range is checked before the cast, so only the enum's own values get through. An id of -1
    // or 4 leaves the position as it was.
    if (crosspromotion && id >= 0 && id <= 3) crosspromotion->SetPosition(static_cast<CrossPromotionPosition>(id));
}

// This only sets a flag, so it may be called before the picture has arrived; the button then
// appears once loading is done.
void VelmaroBridge::ShowPromotion() {
    if (crosspromotion) crosspromotion->ShowPromotion();
}

void VelmaroBridge::HidePromotion() {
    if (crosspromotion) crosspromotion->HidePromotion();
}

}  // namespace td
