#pragma once
// The analytics service and the attribution tracker, as the game calls them. The local
// implementations append one JSON line per event to files in the data folder:
//   analytics.jsonl    {"time": "2026-12-24T06:00:00.123Z", "name": "...", "parameters": {...}}
//   attribution.jsonl  {"time": ..., "source": ..., "revenue": ..., "currency": ..., ...}
// Lines are written whole under a lock, so events logged from a worker (the app-open event)
// and from the main thread never interleave.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace td {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double, int64_t> value;
};

// The service's readiness answer.
enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* dependencyStatusName(DependencyStatus s);

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Answers on a worker thread, never on the caller's.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
    // The service's standard name of the app-open event.
    static constexpr const char* kAppOpenEvent = "app_open";
};

struct AdRevenueRecord {
    std::string source;  // "applovin_max_sdk"
    double revenue = 0;
    std::string currency;
    std::string network, unit, placement;
};

class AttributionTracker {
public:
    virtual ~AttributionTracker() = default;
    virtual void trackAdRevenue(const AdRevenueRecord& record) = 0;
};

// Appends whole lines to one file.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}
    bool append(const std::string& line);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::mutex mutex_;
    bool reported_ = false;
};

class LocalAnalytics : public AnalyticsService {
public:
    explicit LocalAnalytics(const std::filesystem::path& dataDir);
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;
    static constexpr const char* kFileName = "analytics.jsonl";

private:
    JsonLinesFile file_;
};

class LocalAttribution : public AttributionTracker {
public:
    explicit LocalAttribution(const std::filesystem::path& dataDir);
    void trackAdRevenue(const AdRevenueRecord& record) override;
    static constexpr const char* kFileName = "attribution.jsonl";

private:
    JsonLinesFile file_;
};

// Event counts of an analytics file (lines that are not events are counted apart).
struct EventCounts {
    std::map<std::string, int64_t> byName;
    int64_t unreadableLines = 0;
    bool fileFound = false;
};
EventCounts countEvents(const std::filesystem::path& file);

// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string utcTimestamp();

}  // namespace td
