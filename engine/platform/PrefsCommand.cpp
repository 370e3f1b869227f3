#include "engine/platform/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "engine/platform/Prefs.h"

namespace td {
namespace {

constexpr const char* kUsage =
    "usage: tumbledoll prefs list\n"
    "       tumbledoll prefs get KEY\n"
    "       tumbledoll prefs set KEY int|float|text VALUE\n"
    "       tumbledoll prefs delete KEY\n";

int usage(const char* why) {
    std::fprintf(stderr, "prefs: %s\n%s", why, kUsage);
    return 2;
}

// Whole-text parses only: "12x", " 12" or "" are refused rather than half-read.
bool parseInt(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args) {
    if (args.empty()) return usage("missing action");
    const std::string& action = args[0];
    if (action == "list") {
        if (args.size() != 1) return usage("list takes no arguments");
        for (const auto& e : Prefs::list())
            std::printf("%s\t%s\t%s\n", e.key.c_str(), Prefs::kindName(e.kind), e.value.c_str());
        return 0;
    }
    if (action == "get") {
        if (args.size() != 2) return usage("get takes one KEY");
        Prefs::Entry e;
        if (!Prefs::get(args[1], e)) {
            std::fprintf(stderr, "prefs: no key \"%s\"\n", args[1].c_str());
            return 1;
        }
        std::printf("%s\n", e.value.c_str());
        return 0;
    }
    if (action == "set") {
        if (args.size() != 4) return usage("set takes KEY, a kind and VALUE");
        Prefs::Kind kind;
        if (!Prefs::parseKind(args[2], kind)) return usage("the kind is int, float or text");
        const std::string& key = args[1];
        const std::string& value = args[3];
        switch (kind) {
            case Prefs::Kind::Int: {
                int32_t v = 0;
                if (!parseInt(value, v)) {
                    std::fprintf(stderr, "prefs: \"%s\" is not a 32-bit integer; nothing changed\n",
                                 value.c_str());
                    return 2;
                }
                Prefs::setInt(key, v);
                break;
            }
            case Prefs::Kind::Float: {
                float v = 0;
                if (!parseFloat(value, v)) {
                    std::fprintf(stderr, "prefs: \"%s\" is not a finite number; nothing changed\n",
                                 value.c_str());
                    return 2;
                }
                Prefs::setFloat(key, v);
                break;
            }
            case Prefs::Kind::Text: Prefs::setString(key, value); break;
        }
        return 0;
    }
    if (action == "delete") {
        if (args.size() != 2) return usage("delete takes one KEY");
        Prefs::deleteKey(args[1]);
        return 0;
    }
    return usage("unknown action");
}

}  // namespace td
