/*
 * Parses the whole argument list, counts the events of the log in the data folder, then prints the
 * counts as one JSON object or as name, tab, count lines. A bad command line ends with status 2
 * before the log is looked at, an unreadable log gives 1, and a log that does not exist yet gives
 * 0.
 */
#include "game/ads/AnalyticsCommand.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/platform/Analytics.h"
#include "engine/platform/Paths.h"

namespace td {

namespace {
constexpr const char* kUsage =
    "usage: tumbledoll analytics [--json] [--data-dir DIR]\n"
    "  Prints how often each analytics event was logged (from analytics.jsonl in the data folder,\n"
    "  and analytics.jsonl.1, where the log goes when it reaches its size cap).\n"
    "  --json   one JSON object: {\"file\", \"events\": {name: count}, \"unreadableLines\"}, with\n"
    "           \"error\" when a file is there but cannot be read (the exit status is then 1)\n";
}

int runAnalyticsCommand(const std::vector<std::string>& args) {
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data-dir") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "analytics: --data-dir needs a folder\n%s", kUsage);
                return 2;
            }
            // The next argument is consumed as the folder whatever it looks like, so "--data-dir
            // --json" names a folder called "--json" and leaves JSON output off.
            Paths::setDataDirOverride(args[++i]);
        } else if (a == "--json") {
            json = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "analytics: unknown argument \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Formed after the loop so that the folder override counts wherever it stood among the
    // arguments.
    const auto file = Paths::dataDir() / LocalAnalytics::kFileName;
    const EventCounts counts = countEvents(file);
    if (json) {
        nlohmann::ordered_json out;
        out["file"] = file.string();
        out["events"] = nlohmann::ordered_json::object();
        for (const auto& [name, n] : counts.byName) out["events"][name] = n;
        out["unreadableLines"] = counts.unreadableLines;
        if (!counts.error.empty()) out["error"] = counts.error;
        // With the replace handler, bytes that are not valid UTF-8 in a path or event name become
        // a replacement character; the default handler would throw.
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
        // fileFound is not consulted in this form: with no error, a missing log gives status 0
        // too.
        return counts.error.empty() ? 0 : 1;
    }
    if (!counts.error.empty()) {
        // Never "no events yet" for a log that is there but cannot be read.
        for (const auto& [name, n] : counts.byName) std::printf("%s\t%lld\n", name.c_str(), static_cast<long long>(n));
        std::fprintf(stderr, "analytics: %s\n", counts.error.c_str());
        return 1;
    }
    if (!counts.fileFound) {
        std::printf("No analytics events yet (%s)\n", file.c_str());
        return 0;
    }
    for (const auto& [name, n] : counts.byName) std::printf("%s\t%lld\n", name.c_str(), static_cast<long long>(n));
    if (counts.unreadableLines > 0)
        std::printf("(%lld unreadable lines)\n", static_cast<long long>(counts.unreadableLines));
    return 0;
}

}  // namespace td
