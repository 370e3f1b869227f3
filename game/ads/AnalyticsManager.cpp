/*
 * Brings the analytics service up and turns one remote fetch into stored settings. start() asks
 * whether the service is ready, a good answer logs the app-open event and begins the fetch, and
 * the fetch ends in FetchComplete, which runs ApplyValues when the last fetch succeeded. Integers
 * are range-checked before they are written, so a refused one leaves its stored setting alone.
 * Event logging goes straight to the service and depends on none of these steps.
 */
#include "game/ads/AnalyticsManager.h"

#include <charconv>

#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/Web.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsPrefs.h"
#include "game/ads/ApplovinBridge.h"
#include "game/ads/VelmaroBridge.h"

namespace td {

TD_REGISTER_COMPONENT(AnalyticsManager)

void AnalyticsManager::reflect(TypeBuilder<AnalyticsManager>& t) {
    t.field("dependencyStatus", &AnalyticsManager::dependencyStatus).field("fetchDone", &AnalyticsManager::fetchDone);
}

int32_t AnalyticsManager::RateType() {
    // A store edited by hand (or written before values were checked) reads as the plain form.
    const int32_t v = Prefs::getInt(adsprefs::kRateType, 0);
    return v >= kRateTypeMin && v <= kRateTypeMax ? v : 0;
}
// Stores the number unchecked: ApplyValues tests the range before it calls this, and RateType()
// tests it again on reading.
void AnalyticsManager::setRateType(int32_t v) { Prefs::setInt(adsprefs::kRateType, v); }

void AnalyticsManager::logToService(const std::string& eventName) {
    // With no analytics service the event is dropped silently.
    if (AnalyticsService* a = Services::analytics()) a->logEvent(eventName);
}

void AnalyticsManager::LogGameEvent(const std::string& eventName) { logToService(eventName); }

std::string AnalyticsManager::GetConfigData(const std::string& cfgName) const {
    RemoteConfig* rc = Services::remoteConfig();
    return rc ? rc->getString(cfgName) : std::string();
}

// The parse must end exactly at the end of the text: "12.5" stops at the point and is refused. A
// number too big for 32 bits, such as "3000000000", gives a range error and is refused as well,
// and so is a leading plus sign.
std::optional<int32_t> AnalyticsManager::parseInt32(const std::string& text) {
    int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

void AnalyticsManager::start() {
    if (started_) return;
    // Set before the service is looked up, so a start that finds no service is not tried again by
    // this component.
    started_ = true;
    std::shared_ptr<AnalyticsService> service = Services::analyticsShared();
    std::shared_ptr<RemoteConfig> remote = Services::remoteConfigShared();
    if (!service) return;
    Ref<AnalyticsManager> self(this);
    // The lambda holds shared pointers, which keep the service and the remote settings alive until
    // the answer has been handled, even if Services lets go of them meanwhile. The manager is held
    // only as a Ref, since it may be destroyed before the fetch completes; that Ref is tested in
    // the inner callback, on the main thread.
    service->checkAndFixDependencies([service, remote, self](DependencyStatus status) {
        // On a worker: only the service is touched here.
        if (status != DependencyStatus::Available) {
            log::error(std::string("Could not resolve all analytics dependencies: ") + dependencyStatusName(status));
            return;
        }
        service->logEvent(AnalyticsService::kAppOpenEvent);
        if (!remote) return;
        log::info("Fetching data...");
        remote->fetchAsync(0, [self, status](FetchTaskState state) {
            // Back on the main thread.
            if (!self) return;
            self->dependencyStatus = status;
            self->FetchComplete(state);
        });
    });
}

void AnalyticsManager::FetchComplete(FetchTaskState state) {
    // Set before any outcome is examined, so a cancelled or failed fetch counts as done too.
    fetchDone = true;
    // The task's state is only logged. Whether values are applied depends on the status in info()
    // below.
    switch (state) {
        case FetchTaskState::Canceled: log::info("Fetch canceled."); break;
        case FetchTaskState::Faulted: log::info("Fetch encountered an error."); break;
        case FetchTaskState::Completed: log::info("Fetch completed successfully!"); break;
    }
    RemoteConfig* rc = Services::remoteConfig();
    if (!rc) return;
    const FetchInfo info = rc->info();
    switch (info.status) {
        case LastFetchStatus::Success:
            // The values are read back on the next line with no callback to wait for, so
            // activation must have taken effect by the time this call returns.
            rc->activateAsync(nullptr);
            ApplyValues();
            break;
        case LastFetchStatus::Failure:
            if (info.reason == FetchFailureReason::Throttled)
                log::info("Fetch throttled until " + info.throttledEndTime);
            else
                log::info("Fetch failed for unknown reason");
            break;
        case LastFetchStatus::Pending: log::info("Latest Fetch call still pending."); break;
    }
}

std::optional<int64_t> AnalyticsManager::remoteInt(const char* key, int64_t lo, int64_t hi) const {
    RemoteConfig* rc = Services::remoteConfig();
    std::optional<int64_t> v = rc ? rc->getInt(key) : std::nullopt;
    // A run without remote settings also ends here, and the log line then quotes an empty text.
    if (!v) {
        log::info(std::string("Remote setting \"") + key + "\" is not an integer: " + log::quoted(GetConfigData(key)) +
                  "; the stored value is kept");
        return std::nullopt;
    }
    // Both bounds are allowed. With 0 .. 86400, a value of 86400 is accepted, while 90000 is
    // logged and dropped rather than clamped.
    if (*v < lo || *v > hi) {
        log::info(std::string("Remote setting \"") + key + "\" = " + std::to_string(*v) + " is outside " +
                  std::to_string(lo) + " .. " + std::to_string(hi) + "; the stored value is kept");
        return std::nullopt;
    }
    return v;
}

void AnalyticsManager::ApplyValues() {
    // 1. The rate dialog's form: a value that is not an integer stops the whole update.
    const std::string rate = GetConfigData("game_rate_dialog");
    // Tested before the transaction opens, so "abc" leaves the store untouched. A whole number out
    // of range, such as 7, is skipped on its own and the remaining settings are still applied.
    const std::optional<int32_t> rateType = parseInt32(rate);
    if (!rateType) {
        log::info("Remote setting \"game_rate_dialog\" is not an integer: " + log::quoted(rate) +
                  "; no remote value applied");
        return;
    }
    // One update, one commit: a kill never leaves the stored values half from this fetch.
    Prefs::Transaction tx;
    // Only the dialog's two forms: any other number would promise a reward nobody pays.
    if (*rateType < kRateTypeMin || *rateType > kRateTypeMax)
        log::info("Remote setting \"game_rate_dialog\" = " + std::to_string(*rateType) + " is outside " +
                  std::to_string(kRateTypeMin) + " .. " + std::to_string(kRateTypeMax) + "; the stored value is kept");
    else
        setRateType(*rateType);

    // 2. The four integers and the two links.
    const int64_t maxSeconds = static_cast<int64_t>(adsprefs::kMaxSeconds);
    const std::optional<int64_t> timeShowAd = remoteInt("game_time_show_ad", 0, maxSeconds);
    // The two countdown intervals start at 1, the lowest value their getters in ApplovinBridge
    // accept; a stored 0 would read back as the default. The gap between adverts may be 0.
    const std::optional<int64_t> spamTime = remoteInt("spam_ads_time_check", 1, maxSeconds);
    const std::optional<int64_t> settingSpam = remoteInt("to_setting_spam_ads", -1000000, 1000000);
    const std::optional<int64_t> spamEditor = remoteInt("spam_ads_editor_time_check", 1, maxSeconds);
    auto link = [this](const char* key, const std::string& current) {
        const std::string v = GetConfigData(key);
        // An empty text is passed on as it is, so a key with no value replaces the current link
        // with an empty one. Only a non-empty text that is not a web link keeps the current link.
        if (v.empty() || web::isWebLink(v)) return v;
        log::info(std::string("Remote setting \"") + key + "\" is not a web link: " + log::quoted(v) + "; it is not used");
        return current;
    };

    // 3. The cross-promotion: a square of 0.15 screen widths in the bottom-left corner.
    if (VelmaroBridge* bridge = VelmaroBridge::instance; bridge && bridge->Crosspromotion()) {
        PromotionManager* promo = bridge->Crosspromotion();
        const std::string click = link("crosspromotion_url_game", promo->CrossPromotionUrl);
        const std::string image = link("image_url_game", promo->ImageUrl);
        // Worked out once from the width at this moment: a screen 1920 wide gives a square of 288
        // by 288.
        const float side = 0.15f * Canvas::screenSize().x;
        promo->SetData(click, image, {side, side});
        promo->SetPosition(CrossPromotionPosition::BottomLeft);
    }

    // 4. The pacing.
    if (timeShowAd) ApplovinBridge::setTimeShowAds(static_cast<float>(*timeShowAd));
    if (spamTime) ApplovinBridge::setTimeShowAdsSpam(static_cast<float>(*spamTime));
    if (spamEditor) ApplovinBridge::setTimeShowAdsSpamEditor(static_cast<float>(*spamEditor));
    if (settingSpam) VelmaroBridge::setSettingCheckSpam(static_cast<float>(*settingSpam));
    // No return lies between the opening of the transaction and this line; one added there would
    // leave without committing.
    tx.commit();
}

}  // namespace td
