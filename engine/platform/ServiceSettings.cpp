/*
 * Turns the settings file into a ServiceSettings value and back. load finds or creates the file,
 * readFile fetches its text within the size limit, and parse starts from the defaults and
 * overwrites a field only once its value has passed the checks. A Reader does those checks for
 * each nested object and for the top level. applyEnvironment runs last, so the environment's key
 * wins. Faults in the file end as log lines, and the caller still gets usable settings.
 */
#include "engine/platform/ServiceSettings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

namespace td {

namespace {

using Json = nlohmann::ordered_json;

// A settings file is a few hundred bytes two levels deep.
const json_read::Limits kLimits{1u << 20, 16};

// Reads typed fields out of one JSON object, held by reference, so the parsed document must
// outlive it. The prefix only serves the log, where a bad fillRate appears as "ads.fillRate".
struct Reader {
    const Json& obj;
    std::string source;
    std::string prefix;

    void fault(const std::string& key, const std::string& what) const {
        log::error("Service settings " + source + ": \"" + prefix + key + "\" " + what + "; the default is kept");
    }
    // A missing key is no fault and leaves `out` alone. A JSON null is present but no string, so
    // it is logged and the default stays, while an empty string is accepted and replaces the
    // default.
    void text(const char* key, std::string& out) const {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_string()) return fault(key, "is not a text");
        out = it->get<std::string>();
    }
    // Takes whole numbers as well as fractions, and both bounds count as inside. Nothing is
    // clamped: with 0 .. 1 a fillRate of 1 is stored, while 1.5 is logged and the earlier value
    // stays.
    void number(const char* key, double& out, double lo, double hi) const {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_number()) return fault(key, "is not a number");
        const double v = it->get<double>();
        // NaN compares false with both bounds, so the range test alone would let it through.
        if (!std::isfinite(v) || v < lo || v > hi)
            return fault(key, "is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
        out = v;
    }
};

}  // namespace

// Faults reach only as far as their level: unreadable text or a root that is no object gives all
// defaults, a section of the wrong kind loses that section, a bad field loses itself. Unknown keys
// are passed over without a log line.
ServiceSettings ServiceSettings::parse(const std::string& text, const std::string& source) {
    ServiceSettings s;
    std::string why;
    const std::optional<Json> parsed = json_read::parseOrdered(text, why, kLimits);
    if (!parsed) {
        // The parser quotes the token it stopped in, which may be the SDK key: only where.
        if (const size_t token = why.find("; last read:"); token != std::string::npos) why = why.substr(0, token) + ")";
        log::error("Service settings " + source + " " + why + "; the defaults are used");
        return s;
    }
    const Json& doc = *parsed;
    if (!doc.is_object()) {
        log::error("Service settings " + source + " are not a JSON object; the defaults are used");
        return s;
    }
    if (auto it = doc.find("ads"); it != doc.end()) {
        if (!it->is_object()) {
            log::error("Service settings " + source + ": \"ads\" is not an object; the defaults are kept");
        } else {
            Reader r{*it, source, "ads."};
            r.text("sdkKey", s.ads.sdkKey);
            r.text("interstitialUnit", s.ads.interstitialUnit);
            r.text("rewardedUnit", s.ads.rewardedUnit);
            r.text("bannerUnit", s.ads.bannerUnit);
            r.text("appOpenUnit", s.ads.appOpenUnit);
            r.number("fillRate", s.ads.fillRate, 0, 1);
            r.number("latencySeconds", s.ads.latencySeconds, 0, 120);
            r.text("failureText", s.ads.failureText);
            r.number("revenuePerImpression", s.ads.revenuePerImpression, 0, 1000);
            r.text("networkName", s.ads.networkName);
            r.number("interstitialCloseAfterSeconds", s.ads.interstitialCloseAfterSeconds, 0, 60);
            r.number("rewardedSeconds", s.ads.rewardedSeconds, 0.1, 120);
        }
    }
    if (auto it = doc.find("remoteSettings"); it != doc.end()) {
        if (!it->is_object()) {
            log::error("Service settings " + source + ": \"remoteSettings\" is not an object; the defaults are kept");
        } else {
            Reader r{*it, source, "remoteSettings."};
            r.text("url", s.remote.url);
            r.number("timeoutSeconds", s.remote.timeoutSeconds, 0.1, 120);
        }
    }
    Reader top{doc, source, ""};
    top.text("connectivityProbeUrl", s.connectivityProbeUrl);
    top.text("storeUrl", s.storeUrl);
    return s;
}

// The names must match those parse looks up, or a written setting would be ignored when read back.
// The ordered JSON type keeps the fields in the order given here.
std::string ServiceSettings::toJson() const {
    Json j;
    // The secret never reaches a file the game writes.
    j["ads"] = {{"sdkKey", ""},
                {"interstitialUnit", ads.interstitialUnit},
                {"rewardedUnit", ads.rewardedUnit},
                {"bannerUnit", ads.bannerUnit},
                {"appOpenUnit", ads.appOpenUnit},
                {"fillRate", ads.fillRate},
                {"latencySeconds", ads.latencySeconds},
                {"failureText", ads.failureText},
                {"revenuePerImpression", ads.revenuePerImpression},
                {"networkName", ads.networkName},
                {"interstitialCloseAfterSeconds", ads.interstitialCloseAfterSeconds},
                {"rewardedSeconds", ads.rewardedSeconds}};
    j["remoteSettings"] = {{"url", remote.url}, {"timeoutSeconds", remote.timeoutSeconds}};
    j["connectivityProbeUrl"] = connectivityProbeUrl;
    j["storeUrl"] = storeUrl;
    return j.dump(2) + "\n";
}

// A variable that is set but empty counts as unset, so it cannot blank a key from the file.
void ServiceSettings::applyEnvironment() {
    if (const char* key = std::getenv(kSdkKeyVariable); key && *key) ads.sdkKey = key;
}

ServiceSettings ServiceSettings::readFile(const std::filesystem::path& file) {
    std::string text, why;
    if (!json_read::readText(file, text, why, kLimits.maxBytes)) {
        log::error("Service settings " + file.string() + " " + why + "; the defaults are used");
        return ServiceSettings{};
    }
    ServiceSettings s = parse(text, file.string());
    // load applies the environment later, so a key found here came from the file itself. If the
    // status query fails, the mode is unknown and no warning is given.
    if (!s.ads.sdkKey.empty()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::perms p = fs::status(file, ec).permissions();
        if (!ec && (p & (fs::perms::group_read | fs::perms::others_read)) != fs::perms::none)
            log::error("Service settings " + file.string() +
                           " hold the advert SDK key and other users can read the file; let only its owner read it"
                           " (chmod 600) or give the key in " + kSdkKeyVariable + " instead");
    }
    return s;
}

// An existing file is not rewritten even when parse rejects it, so a player's edits survive a
// typing mistake. When it is missing, the defaults already in `s` are used without reading the new
// file back.
ServiceSettings ServiceSettings::load(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / kFileName;
    std::error_code exists;
    ServiceSettings s;
    if (!std::filesystem::exists(file, exists)) {
        // Written whole under a temporary name, so a half-written file is never left; only
        // its owner may read it, since a player may put the SDK key into it.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::filesystem::path tmp = file.string() + ".tmp";
        {
            // The inner scope closes the stream, and so flushes it, before the rename.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << s.toJson();
        }
        std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, ec);
        std::filesystem::rename(tmp, file, ec);
        if (ec) std::filesystem::remove(tmp, ec);
    } else {
        s = readFile(file);
    }
    s.applyEnvironment();
    return s;
}

}  // namespace td
