/*
 * Turns the command line into an Options value or a single error message. The arguments are read
 * from left to right over the defaults, and reading stops at the first error, so callers must
 * check the error before using the options. run() also uses optionTakesValue to step over leading
 * options in search of a command name, and runCommand parses just those leading options here. A
 * new option that takes a value therefore has to be added to the parser, the set of valued options
 * and the usage text.
 */
#include "app/Options.h"

#include <charconv>
#include <set>

namespace td::app {

namespace {
template <class T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole string must be the number: "12x" stops at the x and is refused, and so is a value
    // too large for T. For an unsigned T a minus sign is refused as well.
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool optionTakesValue(const std::string& option) {
    // Must name the same options that parseOptions reads with need(). For "--lang de prefs list"
    // the search moves two places past --lang and finds prefs; without the entry it would stop at
    // "de".
    static const std::set<std::string> valued = {"--frames", "--seed",   "--window",     "--data-dir",      "--lang",
                                                 "--scene",  "--script", "--screenshot", "--screenshot-dir", "--replay-dir"};
    return valued.count(option) != 0;
}

std::string usage() {
    // The default window size is written out here and again in the Options fields, so the two have
    // to change together.
    return "Usage: tumbledoll [options]\n"
           "       tumbledoll [--data-dir DIR] [--lang CODE] COMMAND ...\n"
           "\n"
           "Commands (each takes --help and --data-dir DIR):\n"
           "  prefs list [--json] | get KEY | set KEY int|float|text VALUE | delete KEY\n"
           "  catalogue [--json]\n"
           "  simulate --level ID --doll ID [--vehicle ID] [--kit ID] [--power P] [--pose K]\n"
           "           [--seed N] [--prop SLOT=ID ...] [--json] [--events] [--use-kit T] [--eject T]\n"
           "  simulate --level ID --sweep [--seeds N] [--seed N] [--vehicles A,B,..]   (one level's spread)\n"
           "  simulate --balance [--seeds N] [--level ID] [--reach-map]   (the balance report, its targets)\n"
           "  replay FILE [--verify] [--clip OUT.webp] [--size WxH] [--fps N]   (a launch's replay)\n"
           "\n"
           "Options:\n"
           "  --help               show this text\n"
           "  --headless           run without a window or sound, at a fixed 60 frames per second\n"
           "  --frames N           stop after N frames\n"
           "  --seed N             seed the random source (same seed, same game)\n"
           "  --window WxH         window size in pixels (default 1280x720)\n"
           "  --fullscreen         start fullscreen (F11 or Alt+Enter toggles)\n"
           "  --data-dir DIR       keep saves and settings in DIR\n"
           "  --fresh-data         start from empty saves (only together with --data-dir)\n"
           "  --lang CODE          language: en, ru, de, es or it (default: the system's)\n"
           "  --scene NAME         start in this scene instead of the start-up screen\n"
           "  --script FILE        run an automation scenario (see docs/automation.md)\n"
           "  --screenshot FILE    write the last frame as PNG when the game stops\n"
           "  --screenshot-dir DIR where scenario screenshots go (default: the working folder)\n"
           "  --mute               no sound\n"
           "  --replay-dir DIR     write every finished launch's replay into DIR (launch-1.json, ...)\n"
           "  --stats              show the frame-time overlay (frame and physics time, draw calls,\n"
           "                       bodies); F3 shows and hides it\n"
           "\n"
           "SIGTERM or SIGINT ends a run cleanly (progress written) with status 128 + the signal.\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Takes the next argument as it stands, even one that starts with a dash, and moves i onto it
    // so that the loop does not read it as an option. At the end of the list it sets the error and
    // leaves out alone.
    auto need = [&](size_t& i, const std::string& name, std::string& out) {
        if (i + 1 >= args.size()) {
            r.error = name + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    static const std::set<std::string> langs = {"en", "ru", "de", "es", "it"};
    // A repeated option overwrites the earlier value: "--lang de --lang en" gives en.
    for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--fresh-data") o.freshData = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--frames") {
            // When the value is missing, the && skips the number check, so the message from need()
            // stays. Zero is accepted and runs no frames; the default of -1, no limit, cannot be
            // typed.
            if (need(i, a, v) && (!parseNumber(v, o.frames) || o.frames < 0)) r.error = "--frames expects a count, not \"" + v + "\"";
        } else if (a == "--seed") {
            // Parsed into a local first, so the optional stays unset unless the number is valid. A
            // seed of 0 is thus different from no seed.
            uint64_t s = 0;
            if (need(i, a, v)) {
                if (parseNumber(v, s)) o.seed = s;
                else r.error = "--seed expects a whole number, not \"" + v + "\"";
            }
        } else if (a == "--window") {
            if (need(i, a, v)) {
                auto x = v.find('x');
                int w = 0, h = 0;
                // "1920x1080" splits at index 4 into "1920" and "1080", while "800x600x2" fails
                // because "600x2" is not a number. The missing x is tested first, before its
                // position is used to cut the string. Both limits are inclusive.
                if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) ||
                    w < 320 || h < 240 || w > 16384 || h > 16384)
                    r.error = "--window expects WxH (at least 320x240), not \"" + v + "\"";
                else {
                    o.windowWidth = w;
                    o.windowHeight = h;
                }
            }
        } else if (a == "--data-dir") {
            // The result can be ignored here and for the other plain text options: a missing value
            // has set the error, which ends the loop.
            need(i, a, o.dataDir);
        } else if (a == "--lang") {
            if (need(i, a, v)) {
                if (!langs.count(v)) r.error = "--lang expects en, ru, de, es or it, not \"" + v + "\"";
                else o.lang = v;
            }
        } else if (a == "--scene") {
            need(i, a, o.scene);
        } else if (a == "--script") {
            need(i, a, o.script);
        } else if (a == "--screenshot") {
            need(i, a, o.screenshot);
        } else if (a == "--screenshot-dir") {
            need(i, a, o.screenshotDir);
        } else if (a == "--replay-dir") {
            need(i, a, o.replayDir);
        } else {
            // A mistyped command name ends up here too, since run() passes on all the arguments
            // when no command matches.
            r.error = "Unknown option \"" + a + "\" (see --help)";
        }
    }
    // Checked after the loop because the two options may come in either order. An empty --data-dir
    // value counts as none given.
    if (r.error.empty() && o.freshData && o.dataDir.empty())
        r.error = "--fresh-data only works together with --data-dir (it empties that folder's saves)";
    return r;
}

}  // namespace td::app
