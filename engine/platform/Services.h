#pragma once
// The phone services of the run: advert network, analytics, attribution, remote
// settings. The app installs the local ones; tests install doubles. Components read
// them here when they start, and do without (nothing shown, nothing logged) when a
// service is absent.
#include <filesystem>
#include <memory>

#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/platform/ServiceSettings.h"

namespace td {

class Services {
public:
    static AdNetwork* ads() { return s().ads.get(); }
    static AnalyticsService* analytics() { return s().analytics.get(); }
    static AttributionTracker* attribution() { return s().attribution.get(); }
    static RemoteConfig* remoteConfig() { return s().remote.get(); }
    static const ServiceSettings& settings() { return s().settings; }
    // Shared handles, for work that outlives the caller's frame (a worker's continuation).
    static std::shared_ptr<AnalyticsService> analyticsShared() { return s().analytics; }
    static std::shared_ptr<RemoteConfig> remoteConfigShared() { return s().remote; }
    // The local network, when that is the one installed (for its presenter).
    static LocalAdNetwork* localAds() { return s().localAds; }

    static void setAds(std::shared_ptr<AdNetwork> a) {
        s().ads = std::move(a);
        s().localAds = dynamic_cast<LocalAdNetwork*>(s().ads.get());
    }
    static void setAnalytics(std::shared_ptr<AnalyticsService> a) { s().analytics = std::move(a); }
    static void setAttribution(std::shared_ptr<AttributionTracker> a) { s().attribution = std::move(a); }
    static void setRemoteConfig(std::shared_ptr<RemoteConfig> r) { s().remote = std::move(r); }
    static void setSettings(ServiceSettings st) { s().settings = std::move(st); }

    // Reads services.json in `dataDir` and installs the local services built from it.
    static void installLocal(const std::filesystem::path& dataDir);
    // The same with settings the caller chose.
    static void installLocal(const std::filesystem::path& dataDir, ServiceSettings settings);
    static void clear() { s() = State{}; }

private:
    struct State {
        std::shared_ptr<AdNetwork> ads;
        LocalAdNetwork* localAds = nullptr;
        std::shared_ptr<AnalyticsService> analytics;
        std::shared_ptr<AttributionTracker> attribution;
        std::shared_ptr<RemoteConfig> remote;
        ServiceSettings settings;
    };
    static State& s() {
        static State st;
        return st;
    }
};

}  // namespace td
