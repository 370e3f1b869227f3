#pragma once
// Settings of the local services that stand in for the phone SDKs, read from
// "services.json" in the data folder (written with its defaults when missing, so a
// player or a test can edit it). A file that is not JSON is left as it is and the
// defaults are used; a field of the wrong kind or out of range keeps its default. Each
// fault is one log line.
#include <filesystem>
#include <string>

namespace td {

struct AdNetworkSettings {
    // The SDK key and the four unit identifiers: no built-in values; the local network
    // needs none and reports whatever is set in the impressions.
    std::string sdkKey;
    std::string interstitialUnit, rewardedUnit, bannerUnit, appOpenUnit;
    double fillRate = 1;            // share of loads that succeed, 0..1
    double latencySeconds = 1.5;    // real seconds from a load request to its answer
    std::string failureText = "No fill";
    double revenuePerImpression = 0.002;  // USD
    std::string networkName = "Tumbledoll House Ads";
    double interstitialCloseAfterSeconds = 3;  // the close button appears after this long
    double rewardedSeconds = 10;               // watch this long to earn the reward
};

struct RemoteSettingsConfig {
    std::string url;  // empty: file://<data folder>/remote_config.json
    double timeoutSeconds = 10;
};

struct ServiceSettings {
    AdNetworkSettings ads;
    RemoteSettingsConfig remote;
    // The page the banner fetches to tell whether the device is online; empty skips the
    // check (the house network needs no connection).
    std::string connectivityProbeUrl = "https://www.example.com/";
    // The game's store page, opened by "rate the game".
    std::string storeUrl;

    static constexpr const char* kFileName = "services.json";
    // Reads the file in `dir` (creating it with the defaults when missing).
    static ServiceSettings load(const std::filesystem::path& dir);
    // Parses a document's text; faults are logged with `source`.
    static ServiceSettings parse(const std::string& text, const std::string& source);
    std::string toJson() const;
};

}  // namespace td
