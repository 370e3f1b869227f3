/*
 * Runs one command-line request against the preference store and turns its outcome into an exit
 * status. Leading options are consumed first, then the action word is checked, then the store is
 * opened unless one already open can serve, and only then are the action's own arguments counted
 * and acted on. Two scope guards in runPrefsCommand put back the data folder override, close a
 * store the command opened and turn console echo on again, whichever return is taken. Results go
 * to stdout and refusals to stderr, so a listing can be piped.
 */
#include "engine/platform/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"

namespace td {
namespace {

constexpr const char* kUsage =
    "usage: tumbledoll prefs [--data-dir DIR] list [--json]\n"
    "       tumbledoll prefs [--data-dir DIR] get KEY\n"
    "       tumbledoll prefs [--data-dir DIR] set KEY int|float|text VALUE\n"
    "       tumbledoll prefs [--data-dir DIR] delete KEY\n"
    "exit status: 0 done, 1 no such key (get), 2 usage error or a value that does not\n"
    "parse as its kind (nothing changed), 3 the store could not be read or written\n";

// Returns the status itself so a caller can report and leave in one statement.
int usage(const char* why) {
    std::fprintf(stderr, "prefs: %s\n%s", why, kUsage);
    return 2;
}

// An empty key drops the space and the quotes as well: "read the store" with no key prints "could
// not read the store: ...", while "read" with volume prints could not read "volume": and the
// reason. Call it straight after the failed store call, because lastError() speaks only of the
// latest one.
int storeFailed(const char* doing, const std::string& key) {
    std::fprintf(stderr, "prefs: could not %s%s%s%s: %s\n", doing, key.empty() ? "" : " \"", key.c_str(),
                 key.empty() ? "" : "\"", Prefs::lastError().c_str());
    return 3;
}

// Whole-text parses only: "12x", " 12" or "" are refused rather than half-read.
bool parseInt(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    // from_chars skips no leading space, takes no plus sign and stops at the first character that
    // does not fit, so the end pointer has to be checked too: "12x" stops at the x. "2147483648"
    // is one past the largest int32_t and fails through ec.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan" as floats, so finiteness needs its own test; "1e39"
    // already fails as out of range.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::string escapeListField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Unsigned matters here: where char is signed, the bytes of a UTF-8 letter would be negative,
    // pass the c < 0x20 test and be escaped. As it is, bytes from 0x80 up go through unchanged.
    for (unsigned char c : s) {
        switch (c) {
            // Doubling the backslash keeps the escapes unambiguous: a real tab is written \t,
            // while a backslash followed by the letter t is written \\t.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

const char* prefsUsage() { return kUsage; }

int runPrefsCommand(const std::vector<std::string>& argsIn) {
    // Options come before the action, so a text VALUE may be anything. A --data-dir
    // holds for this command only (it may run inside a longer-lived process).
    struct KeepOverride {
        // Read on construction, before the option loop can change the override. This guard is
        // declared before quiet and so is destroyed after it: the store is closed first, then the
        // old folder comes back.
        std::filesystem::path before = Paths::dataDirOverride();
        ~KeepOverride() { Paths::setDataDirOverride(before); }
    } keepOverride;
    std::vector<std::string> args = argsIn;
    size_t first = 0;
    bool dataDirGiven = false;
    // rfind with position 0 is a starts-with test. The loop ends at the first word without the
    // dashes, so in "set title text --json" the last word is stored as the value.
    while (first < args.size() && args[first].rfind("--", 0) == 0) {
        if (args[first] == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args[first] == "--data-dir") {
            if (first + 1 >= args.size() || args[first + 1].empty()) return usage("--data-dir needs a folder");
            Paths::setDataDirOverride(args[first + 1]);
            dataDirGiven = true;
            first += 2;
            continue;
        }
        // The joined string is a temporary, but it lives until the full expression ends, which
        // covers the call to usage().
        return usage(("unknown option " + args[first]).c_str());
    }
    // From here args[0] is the action, and the size checks below count it: get KEY is 2 words, set
    // KEY kind VALUE is 4.
    args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(first));
    if (args.empty()) return usage("missing action");
    const std::string& action = args[0];
    const bool known = action == "list" || action == "get" || action == "set" || action == "delete";
    if (!known) return usage("unknown action");

    // The store's own error lines would repeat what the exit status and message say.
    // A store already open (a test, a tool) is used as it is; otherwise the data
    // folder's is opened and closed again, which checkpoints its journal.
    const bool own = dataDirGiven || Prefs::folder().empty();
    // Works through its destructor so that the early returns below are covered too. It closes the
    // store before echo is turned on again, which keeps any error line logged by the close off the
    // console.
    struct Quiet {
        bool own;
        explicit Quiet(bool o) : own(o) { log::setConsoleEcho(false); }
        ~Quiet() {
            if (own) Prefs::close();
            log::setConsoleEcho(true);
        }
    } quiet(own);
    if (own && !Prefs::open(Paths::dataDir())) {
        std::fprintf(stderr, "prefs: cannot use the store in %s: %s\n", Paths::dataDir().c_str(),
                     Prefs::lastError().c_str());
        return 3;
    }

    if (action == "list") {
        bool json = false;
        if (args.size() == 2 && args[1] == "--json") json = true;
        else if (args.size() != 1) return usage("list takes only --json");
        const auto entries = Prefs::list();
        // An empty list can mean an empty store or a failed read; only lastError() tells them
        // apart.
        if (!Prefs::lastError().empty()) return storeFailed("read the store", "");
        if (json) {
            // The ordered variant keeps insertion order, so each row prints as key, kind, value.
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const auto& e : entries) {
                nlohmann::ordered_json row;
                row["key"] = e.key;
                row["kind"] = Prefs::kindName(e.kind);
                switch (e.kind) {
                    case Prefs::Kind::Int: row["value"] = std::stoll(e.value); break;
                    case Prefs::Kind::Float: row["value"] = std::stod(e.value); break;
                    case Prefs::Kind::Text: row["value"] = e.value; break;
                }
                out.push_back(std::move(row));
            }
            // Texts that are not valid UTF-8 are shown with replacement characters.
            std::printf("%s\n", out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
        } else {
            for (const auto& e : entries)
                std::printf("%s\t%s\t%s\n", escapeListField(e.key).c_str(), Prefs::kindName(e.kind),
                            escapeListField(e.value).c_str());
        }
        return 0;
    }
    if (action == "get") {
        if (args.size() != 2) return usage("get takes one KEY");
        Prefs::Entry e;
        const bool found = Prefs::get(args[1], e);
        // Tested before found, so that a store that cannot be read gives status 3 and is not
        // reported as a missing key.
        if (!Prefs::lastError().empty()) return storeFailed("read", args[1]);
        if (!found) {
            std::fprintf(stderr, "prefs: no key \"%s\"\n", escapeListField(args[1]).c_str());
            return 1;
        }
        // Printed raw, unlike in the listing: a text holding a newline spans several lines here.
        std::printf("%s\n", e.value.c_str());
        return 0;
    }
    if (action == "set") {
        if (args.size() != 4) return usage("set takes KEY, a kind and VALUE");
        Prefs::Kind kind;
        if (!Prefs::parseKind(args[2], kind)) return usage("the kind is int, float or text");
        const std::string& key = args[1];
        const std::string& value = args[3];
        bool stored = false;
        // Numbers are parsed in full before the store is called, so a refused value leaves the old
        // entry as it was.
        switch (kind) {
            case Prefs::Kind::Int: {
                int32_t v = 0;
                if (!parseInt(value, v)) {
                    std::fprintf(stderr, "prefs: \"%s\" is not a 32-bit integer; nothing changed\n",
                                 value.c_str());
                    return 2;
                }
                stored = Prefs::setInt(key, v);
                break;
            }
            case Prefs::Kind::Float: {
                float v = 0;
                if (!parseFloat(value, v)) {
                    std::fprintf(stderr, "prefs: \"%s\" is not a finite number; nothing changed\n",
                                 value.c_str());
                    return 2;
                }
                stored = Prefs::setFloat(key, v);
                break;
            }
            case Prefs::Kind::Text: stored = Prefs::setString(key, value); break;
        }
        // Nothing is retried after a failure: closing drops what is held.
        if (!stored) return storeFailed("store", key);
        return 0;
    }
    // delete
    if (args.size() != 2) return usage("delete takes one KEY");
    if (!Prefs::deleteKey(args[1])) return storeFailed("delete", args[1]);
    return 0;
}

}  // namespace td
