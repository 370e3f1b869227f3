/*
 * Fetches a JSON object from a URL and serves its members as text or integers. The answer to a
 * request passes through parseDocument into fetched_, and activateAsync copies that map to
 * active_, the only one the getters read, so a fetch stays invisible until it is activated. One
 * request runs at a time, guarded by fetching_, and alive_ lets late callbacks notice that the
 * object is gone.
 */
#include "engine/platform/RemoteSettings.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Web.h"
#include "engine/platform/Worker.h"

namespace td {

LocalRemoteConfig::LocalRemoteConfig(std::string url, double timeoutSeconds)
    : url_(std::move(url)), timeout_(timeoutSeconds) {
    if (url_.empty()) url_ = web::fileUrl((Paths::dataDir() / kFileName).string());
}

bool LocalRemoteConfig::parseDocument(const std::string& body, std::map<std::string, std::string>& out,
                                      std::string& error) {
    out.clear();
    json_read::Limits limits;
    limits.maxBytes = kMaxBytes;
    std::string why;
    const std::optional<nlohmann::json> parsed = json_read::parse(body, why, limits);
    if (!parsed) {
        error = "the answer " + why;
        return false;
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        if (v.is_string())
            out[it.key()] = v.get<std::string>();
        else if (v.is_null())
            out[it.key()] = "";
        else
            out[it.key()] = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return true;
}

void LocalRemoteConfig::fetchAsync(double cacheSeconds, std::function<void(FetchTaskState)> done) {
    if (Worker::onWorker()) {
        // Asked for on a worker (the analytics service's readiness answer): the request starts
        // from the main thread next frame, so this object's state is only touched there and
        // no worker ever starts another while the game shuts down.
        std::weak_ptr<bool> alive = alive_;
        Worker::post(Worker::currentToken(), [this, alive, cacheSeconds, done = std::move(done)]() mutable {
            if (!alive.expired()) fetchAsync(cacheSeconds, std::move(done));
        });
        return;
    }
    // A call during a running request starts nothing and is answered Canceled; the first caller
    // still gets the real outcome.
    if (fetching_) {
        info_.status = LastFetchStatus::Pending;
        // Answered like every fetch: later, on the main thread.
        Worker::post(Worker::currentToken(), [done = std::move(done)] {
            if (done) done(FetchTaskState::Canceled);
        });
        return;
    }
    fetching_ = true;
    info_.status = LastFetchStatus::Pending;
    web::Request rq;
    rq.url = url_;
    rq.maxBytes = kMaxBytes;
    rq.timeoutSeconds = timeout_;
    rq.allowFile = true;  // the URL is the player's own setting
    std::weak_ptr<bool> alive = alive_;
    web::fetchAsync(rq, [this, alive, done = std::move(done)](web::Response r) {
        // Has to come before any member is touched, since `this` dangles once alive_ has expired.
        if (alive.expired()) return;
        // Cleared before done runs, so that callback can start the next fetch itself.
        fetching_ = false;
        std::map<std::string, std::string> values;
        std::string error = r.error;
        // A failed response skips the parsing and keeps its own error text. On either failure
        // fetched_ and active_ stay as they were, so earlier values remain readable.
        if (r.ok && parseDocument(r.body, values, error)) {
            fetched_ = std::move(values);
            hasFetched_ = true;
            info_ = {LastFetchStatus::Success, FetchFailureReason::None, {}};
            if (done) done(FetchTaskState::Completed);
            return;
        }
        log::info("Remote settings from " + log::quoted(url_, 300) + ": " + error);
        info_ = {LastFetchStatus::Failure, FetchFailureReason::Error, {}};
        if (done) done(FetchTaskState::Faulted);
    });
}

void LocalRemoteConfig::activateAsync(std::function<void(bool)> done) {
    bool changed = false;
    if (hasFetched_) {
        // The whole map is replaced, so keys absent from the new document disappear. Activating
        // again without a new fetch reports false.
        changed = fetched_ != active_;
        active_ = fetched_;
        hasFetched_ = false;
    }
    if (done) done(changed);
}

std::string LocalRemoteConfig::getString(const std::string& key) const {
    auto it = active_.find(key);
    return it == active_.end() ? std::string() : it->second;
}

std::optional<int64_t> LocalRemoteConfig::getInt(const std::string& key) const {
    auto it = active_.find(key);
    if (it == active_.end()) return std::nullopt;
    const std::string& s = it->second;
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The parse must use up the whole text: "42" gives 42, but "42px" stops at the p and "3.0" at
    // the point, so both give nothing, as does a number outside int64_t.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

}  // namespace td
