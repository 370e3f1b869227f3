#pragma once
// Starts the analytics service, fetches the remote settings once per run and copies the
// values it knows into the advert pacing, the rate dialog and the cross-promotion, and
// forwards the game's analytics events.
//
// Threads: the service's readiness answer arrives on a worker, which only logs the
// app-open event and starts the fetch; the fetch's completion, which writes the
// preference store and the cross-promotion, runs on the main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/Reflect.h"
#include "engine/base/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/RemoteSettings.h"

namespace td {

class AnalyticsManager : public Component {
    TD_COMPONENT(AnalyticsManager, Component)
public:
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool fetchDone = false;  // the fetch of this run has completed (either way)

    static void reflect(TypeBuilder<AnalyticsManager>& t);

    // The rate dialog's form ("RateType", 0): 0 plain, 1 with a coin reward; a stored value
    // outside these reads as 0.
    static constexpr int32_t kRateTypeMin = 0, kRateTypeMax = 1;
    static int32_t RateType();
    static void setRateType(int32_t v);

    void LogGameEvent(const std::string& eventName);
    // Logs to the service of the run, with no manager needed.
    static void logToService(const std::string& eventName);
    // The active remote value of any key, as text ("" when unknown).
    std::string GetConfigData(const std::string& cfgName) const;

    void start() override;
    // The fetch's completion, on the main thread.
    void FetchComplete(FetchTaskState state);
    // Copies the known remote values into the local settings, refusing values that are
    // out of range one by one; a "game_rate_dialog" that is not an integer stops it all.
    void ApplyValues();

    // Whole-text integer parse ("12" yes; "12.5", " 12", "1e3", "NaN" no).
    static std::optional<int32_t> parseInt32(const std::string& text);

private:
    std::optional<int64_t> remoteInt(const char* key, int64_t lo, int64_t hi) const;
    bool started_ = false;
};

}  // namespace td
