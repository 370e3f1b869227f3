/*
 * Records analytics events and advert revenue as JSON lines in local files, and counts events back
 * from such a file. Both recorders build an ordered object, so keys keep the order they are set
 * in, then dump it to one line and pass it to JsonLinesFile::append, whose lock keeps threads from
 * mixing lines. A failed write is logged but not reported to the recorders' callers.
 */
#include "engine/platform/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/platform/Worker.h"

namespace td {

using Json = nlohmann::ordered_json;

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

std::string utcTimestamp() {
    using namespace std::chrono;
    // One clock reading supplies both the seconds and the milliseconds, so the two parts cannot
    // come from different moments.
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// The file is opened and closed for each line, so nothing waits in a buffer between events.
bool JsonLinesFile::append(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    bool ok = f != nullptr;
    if (f) {
        const std::string whole = line + "\n";
        ok = std::fwrite(whole.data(), 1, whole.size(), f) == whole.size();
        // fclose is called even after a short write, to release the handle; its result counts
        // because buffered data may fail to reach the disk only then.
        ok = std::fclose(f) == 0 && ok;
    }
    // Logged once per object, so a full disk does not flood the log; later calls still return
    // false.
    if (!ok && !reported_) {
        reported_ = true;
        log::error("Cannot write to " + path_.string());
    }
    return ok;
}

LocalAnalytics::LocalAnalytics(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // The local service is always there; the answer still comes from a worker, as the
    // phone's does, so the caller cannot lean on it arriving on the main thread.
    Worker::run([done = std::move(done)](const Worker::TokenPtr& token) {
        if (!token->cancel && done) done(DependencyStatus::Available);
    });
}

void LocalAnalytics::logEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    Json line;
    line["time"] = utcTimestamp();
    line["name"] = name;
    // Starts as an object so that an event without parameters writes {} and not null. A repeated
    // parameter name keeps its last value.
    Json params = Json::object();
    for (const auto& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    line["parameters"] = params;
    // The replace handler substitutes invalid UTF-8 where dump would otherwise throw. Line breaks
    // inside strings are escaped, so an event stays on one line.
    file_.append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

LocalAttribution::LocalAttribution(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {}

void LocalAttribution::trackAdRevenue(const AdRevenueRecord& r) {
    Json line;
    line["time"] = utcTimestamp();
    line["source"] = r.source;
    line["revenue"] = r.revenue;
    line["currency"] = r.currency;
    line["network"] = r.network;
    line["unit"] = r.unit;
    line["placement"] = r.placement;
    file_.append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

EventCounts countEvents(const std::filesystem::path& file) {
    EventCounts out;
    std::ifstream in(file, std::ios::binary);
    if (!in) return out;
    // Separates a file that opened but holds no events from one that could not be opened.
    out.fileFound = true;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // With exceptions off, a broken line, such as one cut short, gives a discarded value and
        // is counted, and reading goes on.
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string()) {
            ++out.unreadableLines;
            continue;
        }
        ++out.byName[j["name"].get<std::string>()];
    }
    return out;
}

}  // namespace td
