#pragma once
// Settings of the local services that stand in for the phone SDKs, read from
// "services.json" in the data folder (written with its defaults when missing, so a
// player or a test can edit it). A file that is not JSON is left as it is and the
// defaults are used; a field of the wrong kind or out of range keeps its default. Each
// fault is one log line.
//
// The advert SDK key is a secret. The game never writes it (the defaults it writes have
// it empty) and never logs it; it may come from the environment instead of the file
// (TUMBLEDOLL_ADS_SDK_KEY, which wins over the file), and a settings file that holds a
// key while other users may read it gets one warning line (without the key).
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
    static constexpr const char* kSdkKeyVariable = "TUMBLEDOLL_ADS_SDK_KEY";
    // Reads the file in `dir` (creating it with the defaults, readable by its owner only,
    // when missing), then takes the SDK key from the environment when it is set there.
    static ServiceSettings load(const std::filesystem::path& dir);
    // Reads one settings file as it is (faults logged, nothing written; a file holding an
    // SDK key that other users may read is warned about).
    static ServiceSettings readFile(const std::filesystem::path& file);
    // Parses a document's text; faults are logged with `source`.
    static ServiceSettings parse(const std::string& text, const std::string& source);
    // A non-empty TUMBLEDOLL_ADS_SDK_KEY replaces the SDK key.
    void applyEnvironment();
    // Every setting as the file holds it, except the SDK key, which is always written empty.
    std::string toJson() const;
};

}  // namespace td
