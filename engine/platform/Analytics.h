#pragma once
// The analytics service and the attribution tracker, as the game calls them. The local
// implementations append one JSON line per event to files in the data folder:
//   analytics.jsonl    {"time": "2026-12-24T06:00:00.123Z", "name": "...", "parameters": {...}}
//   attribution.jsonl  {"time": ..., "source": ..., "revenue": ..., "currency": ..., ...}
// A call only queues its line: a writer thread of the file's own appends it, so no event
// costs the frame a file open or a write. A file that reaches its size cap (4 MB) is moved to
// "<name>.1" (replacing the one before) and a new one begun, so the logs never grow without
// bound. Lines are written whole, so events from a worker (the app-open event) and from the
// main thread never interleave.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// Appends whole lines to one file from a thread of its own, rotating it at a size cap.
class JsonLinesFile {
public:
    static constexpr uint64_t kDefaultMaxBytes = 4u << 20;
    // Lines waiting beyond this many are dropped (counted in one error line): a writer that
    // cannot keep up never costs unbounded memory.
    static constexpr size_t kMaxQueued = 10000;

    explicit JsonLinesFile(std::filesystem::path path, uint64_t maxBytes = kDefaultMaxBytes);
    // Writes what is still queued, then stops the writer.
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Queues one line (without its newline) and returns at once.
    void append(std::string line);
    // Waits until every line queued so far is in the file (or was refused by it).
    void flush();
    const std::filesystem::path& path() const { return path_; }
    // Where the full file goes when the cap is reached.
    std::filesystem::path rotatedPath() const { return path_.string() + ".1"; }

private:
    void run();
    void writeLine(const std::string& line);

    std::filesystem::path path_;
    uint64_t maxBytes_;
    std::mutex mutex_;
    std::condition_variable wake_, drained_;
    std::deque<std::string> queue_;
    bool stop_ = false, busy_ = false;
    size_t dropped_ = 0;
    std::thread thread_;  // started with the first line
    // Writer thread only:
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    bool reported_ = false;
};

class LocalAnalytics : public AnalyticsService {
public:
    explicit LocalAnalytics(const std::filesystem::path& dataDir);
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;
    // Waits until the events logged so far are in the file.
    void flush() { file_.flush(); }
    static constexpr const char* kFileName = "analytics.jsonl";

private:
    JsonLinesFile file_;
};

class LocalAttribution : public AttributionTracker {
public:
    explicit LocalAttribution(const std::filesystem::path& dataDir);
    void trackAdRevenue(const AdRevenueRecord& record) override;
    void flush() { file_.flush(); }
    static constexpr const char* kFileName = "attribution.jsonl";

private:
    JsonLinesFile file_;
};

// Event counts of an analytics file and the one it was rotated into (lines that are not
// events are counted apart).
struct EventCounts {
    std::map<std::string, int64_t> byName;
    int64_t unreadableLines = 0;
    bool fileFound = false;
    // Set when a file is there but cannot be read (a folder, a FIFO, no permission): the
    // counts are then not the whole story.
    std::string error;
};
EventCounts countEvents(const std::filesystem::path& file);

// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string utcTimestamp();

}  // namespace td
