/*
 * Builds the local advert, analytics, attribution and remote-settings services from one set of
 * settings and puts each in its shared slot, where the rest of the program looks it up.
 */
#include "engine/platform/Services.h"

#include "engine/platform/Web.h"

namespace td {

void Services::installLocal(const std::filesystem::path& dataDir) { installLocal(dataDir, ServiceSettings::load(dataDir)); }

void Services::installLocal(const std::filesystem::path& dataDir, ServiceSettings st) {
    setAds(std::make_shared<LocalAdNetwork>(st.ads));
    setAnalytics(std::make_shared<LocalAnalytics>(dataDir));
    setAttribution(std::make_shared<LocalAttribution>(dataDir));
    std::string url = st.remote.url;
    if (url.empty()) url = web::fileUrl((dataDir / LocalRemoteConfig::kFileName).string());
    setRemoteConfig(std::make_shared<LocalRemoteConfig>(url, st.remote.timeoutSeconds));
    // Moved last because the lines above still read `st`.
    setSettings(std::move(st));
}

}  // namespace td
