/*
 * Writes analytics events and ad revenue as JSON lines to local files, and counts the events by
 * name when read back. Callers build a line and append it to a queue; one worker thread per file
 * takes the queue in batches and writes it, rotating the file at a size cap. The mutex guards the
 * queue and its flags, while the open file and its size belong to the worker until it is joined.
 * Counting reads from disk, so lines still queued are not in the totals until they have been
 * flushed.
 */
#include "engine/platform/Analytics.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/JsonRead.h"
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
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Only the part below a second is kept: 5 ms past the second prints as ".005".
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // gmtime_r fills the caller's own struct, so threads stamping lines together do not share a
    // buffer.
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// The cap is never below 1024 bytes, whatever is asked for.
JsonLinesFile::JsonLinesFile(std::filesystem::path path, uint64_t maxBytes)
    : path_(std::move(path)), maxBytes_(std::max<uint64_t>(maxBytes, 1024)) {}

JsonLinesFile::~JsonLinesFile() {
    {
        // Set under the mutex so the worker cannot test its wait condition, miss this change and
        // then sleep through the notify.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The worker writes out what is still queued before it ends, so this can block. The file is
    // closed after the join because the worker uses it without the lock.
    if (thread_.joinable()) thread_.join();
    if (file_) std::fclose(file_);
}

void JsonLinesFile::append(std::string line) {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    if (queue_.size() >= kMaxQueued) {
        // Only the first drop is logged; later ones are just counted.
        if (dropped_++ == 0) log::error("Cannot keep up writing " + path_.string() + "; events are dropped");
        return;
    }
    queue_.push_back(std::move(line));
    // The first accepted line starts the worker, so an object that never gets a line has no thread
    // and opens no file.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void JsonLinesFile::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since a batch already taken may still be on its way to disk;
    // busy_ covers that gap. With no worker started there is nothing to wait for.
    drained_.wait(lock, [this] { return (queue_.empty() && !busy_) || !thread_.joinable(); });
}

void JsonLinesFile::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Stopping alone does not end the loop: lines queued before the stop are written first.
        if (queue_.empty() && stop_) break;
        std::deque<std::string> batch;
        // Taking the whole queue lets the disk work run unlocked, so append() does not wait for
        // it, and keeps the lines in order.
        batch.swap(queue_);
        busy_ = true;
        lock.unlock();
        for (const std::string& line : batch) writeLine(line);
        if (file_) std::fflush(file_);
        lock.lock();
        busy_ = false;
        drained_.notify_all();
    }
}

void JsonLinesFile::writeLine(const std::string& line) {
    const uint64_t bytes = line.size() + 1;
    // The extra byte is the newline. With a cap of 1024 and 1000 bytes written, a 23-character
    // line still fits (1024), and one of 24 rotates the file (1025). An empty file is not rotated,
    // so a line longer than the cap is written whole.
    if (file_ && size_ > 0 && size_ + bytes > maxBytes_) {
        // Full: this file becomes the one kept before it, and a new one begins.
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::rename(path_, rotatedPath(), ec);
        if (ec && !reported_) {
            reported_ = true;
            log::error("Cannot rotate " + path_.string() + ": " + ec.message());
        }
    }
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "ab");
        if (!file_) {
            if (!reported_) {
                reported_ = true;
                log::error("Cannot write to " + path_.string());
            }
            return;
        }
        std::error_code ec;
        // Appending continues a file left by an earlier run, so its bytes count towards the cap.
        const auto existing = std::filesystem::file_size(path_, ec);
        size_ = ec ? 0 : existing;
        // A file already over the cap (written before there was one) is rotated now.
        if (size_ + bytes > maxBytes_ && size_ > 0) return writeLine(line);
    }
    const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fputc('\n', file_) != EOF;
    size_ += bytes;
    // Rotation, opening and writing share this flag, so only the first failure among them is
    // logged.
    if (!ok && !reported_) {
        reported_ = true;
        log::error("Cannot write to " + path_.string());
    }
}

LocalAnalytics::LocalAnalytics(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // The local service is always there; the answer still comes from a worker, as the
    // phone's does, so the caller cannot lean on it arriving on the main thread.
    Worker::run([done = std::move(done)](const Worker::TokenPtr& token) {
        // `done` runs on the worker thread, and not at all once the token is cancelled.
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
    // Indent -1 keeps the event on one line, as the format needs; invalid UTF-8 is replaced, where
    // the default handler would throw.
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

namespace {

// Adds one file's events; false (with `error`) when it is there but cannot be read.
bool countFile(const std::filesystem::path& file, EventCounts& out) {
    std::error_code ec;
    const auto st = std::filesystem::status(file, ec);
    // A missing file is no error: it adds nothing, and fileFound stays as it was.
    if (!std::filesystem::exists(st)) return true;
    out.fileFound = true;
    if (!std::filesystem::is_regular_file(st)) {
        out.error = file.string() + " is not a regular file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = file.string() + " cannot be read";
        return false;
    }
    // An event line is a few hundred bytes, one level of parameters deep.
    const json_read::Limits limits{64 * 1024, 8};
    std::string line, why;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::optional<Json> j = json_read::parseOrdered(line, why, limits);
        // A damaged line, such as one cut short, is counted and skipped, so the rest of the file
        // still counts.
        if (!j || !j->is_object() || !j->contains("name") || !(*j)["name"].is_string()) {
            ++out.unreadableLines;
            continue;
        }
        ++out.byName[(*j)["name"].get<std::string>()];
    }
    // Reaching the end sets eof and fail but not bad, so this catches only real read errors.
    // Events counted before the error stay in `out`.
    if (in.bad()) {
        out.error = file.string() + " could not be read to its end";
        return false;
    }
    return true;
}

}  // namespace

// Both files add into the same totals. An error in the rotated file ends the count before the
// current one is read.
EventCounts countEvents(const std::filesystem::path& file) {
    EventCounts out;
    // The rotated file holds the older events.
    if (countFile(file.string() + ".1", out)) countFile(file, out);
    return out;
}

}  // namespace td
