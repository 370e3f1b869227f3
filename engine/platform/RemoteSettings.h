#pragma once
// The remote configuration service: a flat JSON object of keys to values fetched from a
// URL (file:// or http(s)://) on a worker, answered on the main thread. Fetched values
// become readable once activated; the local service activates at once (the phone's
// activation is quick but asynchronous; here it completes inside the call).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace td {

enum class FetchTaskState { Completed, Faulted, Canceled };
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct FetchInfo {
    LastFetchStatus status = LastFetchStatus::Pending;
    FetchFailureReason reason = FetchFailureReason::None;
    std::string throttledEndTime;  // set when throttled
};

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;
    // Fetches with the given cache lifetime (0: always fetch); `done` runs on the main thread.
    virtual void fetchAsync(double cacheSeconds, std::function<void(FetchTaskState)> done) = 0;
    virtual FetchInfo info() const = 0;
    // Makes the fetched values the active ones; `done` (may be absent) gets whether any changed.
    virtual void activateAsync(std::function<void(bool)> done) = 0;
    // Active values: text for any key ("" for a missing one, as the phone service answers);
    // an integer only for a value that is one (or a text that reads whole as one).
    virtual std::string getString(const std::string& key) const = 0;
    virtual std::optional<int64_t> getInt(const std::string& key) const = 0;
};

class LocalRemoteConfig : public RemoteConfig {
public:
    // `url` empty: file://<data folder>/remote_config.json.
    LocalRemoteConfig(std::string url, double timeoutSeconds);
    void fetchAsync(double cacheSeconds, std::function<void(FetchTaskState)> done) override;
    FetchInfo info() const override { return info_; }
    void activateAsync(std::function<void(bool)> done) override;
    std::string getString(const std::string& key) const override;
    std::optional<int64_t> getInt(const std::string& key) const override;

    static constexpr const char* kFileName = "remote_config.json";
    static constexpr size_t kMaxBytes = 256 * 1024;
    const std::string& url() const { return url_; }

    // Parses a document into key -> value text; false (with `error`) when it is not a
    // JSON object. Nested objects and arrays keep their JSON text; null reads as "".
    static bool parseDocument(const std::string& body, std::map<std::string, std::string>& out, std::string& error);

private:
    std::string url_;
    double timeout_;
    FetchInfo info_;
    bool fetching_ = false;
    std::map<std::string, std::string> fetched_, active_;
    bool hasFetched_ = false;
    // Answers that arrive after this object is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace td
