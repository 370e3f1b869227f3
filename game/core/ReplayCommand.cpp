/*
 * Runs the replay command from its arguments to its exit status. parse fills the options, the file
 * is read and decoded into a ReplayRecord, runReplay plays it, and the outcome is printed. Failure
 * messages go to stderr, the description and the verdict to stdout. Bad arguments, an unreadable
 * file or a refused record return 2 at once; after the run a failed clip gives 3 and a divergence
 * 1, and 3 wins when both happen.
 */
#include "game/core/ReplayCommand.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "engine/audio/AudioDevice.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/AnimatedWebp.h"
#include "game/core/ReplayRecord.h"
#include "game/core/ReplayRun.h"

namespace td {

namespace {

// The two given flags remember that an option was typed, which a value equal to its default could
// not show. parse needs them to refuse --size or --fps without --clip.
struct ReplayOptions {
    std::string file;
    bool verify = false;
    std::string clip;
    int width = 640, height = 360, fps = 30;
    bool sizeGiven = false, fpsGiven = false;
    bool help = false;
};

// Accepts plain digits only, so signs, spaces and decimals fail. The limit of six characters keeps
// stoi from overflowing, as 999999 is the largest number it can meet. out is written even when the
// range test fails, so a caller must drop it on false.
bool parseCount(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out >= lo && out <= hi;
}

// Returns an empty string on success, otherwise the message to print. Checks that involve several
// options wait until the loop is over, so the order of the arguments does not matter to them.
std::string parse(const std::vector<std::string>& args, ReplayOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it; otherwise the loop
        // would read the value again as a file name.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--verify") {
            o.verify = true;
        } else if (a == "--clip") {
            if (!value(o.clip)) return "--clip needs the file to write (OUT.webp)";
        } else if (a == "--size") {
            if (!value(v)) return "--size needs WxH (640x360)";
            // 640x360 splits at index 3 into 640 and 360. A second x ends up in the height and
            // fails the digit test there.
            const size_t x = v.find('x');
            const int most = AnimatedWebpWriter::kMaxSide;
            if (x == std::string::npos || !parseCount(v.substr(0, x), 16, most, o.width) ||
                !parseCount(v.substr(x + 1), 16, most, o.height))
                return "--size expects WxH with sides from 16 to " + std::to_string(most) + ", not \"" + v + "\"";
            o.sizeGiven = true;
        } else if (a == "--fps") {
            if (!value(v) || !parseCount(v, 1, 60, o.fps)) return "--fps expects frames a second from 1 to 60";
            o.fpsGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return "--data-dir needs a folder";
            Paths::setDataDirOverride(v);
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + a + " (see tumbledoll replay --help)";
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return "one replay file at a time (\"" + o.file + "\" and \"" + a + "\")";
        }
    }
    // Help wins over a missing file and over the clip checks, but not over a bad option, which has
    // already returned.
    if (o.help) return {};
    if (o.file.empty()) return "which replay? tumbledoll replay FILE (see --help)";
    if ((o.sizeGiven || o.fpsGiven) && o.clip.empty()) return "--size and --fps go with --clip";
    if (!o.clip.empty()) {
        namespace fs = std::filesystem;
        // With an error_code, a failed lookup counts as false instead of throwing. Checking the
        // path here reports a mistyped folder before the launch is played.
        std::error_code ec;
        const fs::path out(o.clip);
        if (fs::is_directory(out, ec)) return "--clip: \"" + o.clip + "\" is a folder";
        // A bare name such as out.webp has no parent path, so the current folder is checked
        // instead.
        const fs::path dir = out.has_parent_path() ? out.parent_path() : fs::path(".");
        if (!fs::is_directory(dir, ec)) return "--clip: no folder \"" + dir.string() + "\" to write into";
    }
    return {};
}

std::string idText(int32_t id) { return id < 0 ? std::string("none") : std::to_string(id); }

std::string describe(const ReplayRecord& r) {
    std::ostringstream s;
    if (r.map) s << "map " << r.map->record.id << " \"" << r.map->record.name << "\" (" << r.map->objects.size() << " objects)";
    else s << "level " << r.level;
    s << ", doll " << r.doll << ", vehicle " << idText(r.vehicle) << ", kit " << idText(r.kit) << ", props [";
    // Slots are joined by commas, with a dash for an empty one: 3, -1 and 7 print as 3,-,7.
    for (size_t i = 0; i < r.props.size(); ++i) s << (i ? "," : "") << (r.props[i] < 0 ? "-" : std::to_string(r.props[i]));
    s << "], pose " << r.pose << ", slow motion " << (r.slowMotion ? "on" : "off") << ", seed " << r.seed << "\n";
    // A record accepted by replay_json::read has exactly one launch, so this part is printed for
    // it.
    if (const ReplayInput* l = r.launch()) s << "launched at step " << l->step << " with power " << l->power;
    s << "; ended at step " << r.endStep << " (" << r.endReason << "), score " << r.score << "\n";
    return s.str();
}

// A bar on a terminal, redrawn in place; nothing when the output goes elsewhere.
class ProgressBar {
public:
    ProgressBar() : tty_(isatty(fileno(stderr)) != 0) {}
    void show(double share) {
        if (!tty_) return;
        const int percent = static_cast<int>(share * 100);
        // Redraws only when the whole percentage changes, however often the run reports its
        // progress.
        if (percent == last_) return;
        last_ = percent;
        constexpr int kWidth = 30;
        // share has to stay within 0 to 1, or one of the two lengths below would be negative
        // before its cast. A share of 0.5 gives 15 hashes, 15 dots and 50%.
        const int filled = static_cast<int>(share * kWidth);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\rclip [%s] %3d%%", bar.c_str(), percent);
        std::fflush(stderr);
    }
    void done() {
        // last_ is still -1 when no bar was drawn, and then there is no line to end.
        if (tty_ && last_ >= 0) std::fprintf(stderr, "\n");
    }

private:
    bool tty_;
    int last_ = -1;
};

}  // namespace

std::string replayUsage() {
    return "usage: tumbledoll replay FILE [--verify] [--clip OUT.webp] [--size WxH] [--fps N] [--data-dir DIR]\n"
           "Plays a launch's replay headless and prints what it holds and how it ends.\n"
           "  --verify        re-runs the launch and compares it with the record: exit 0 when the\n"
           "                  score, the end and the final body positions match, 1 naming the first\n"
           "                  step where the run left the record\n"
           "  --clip OUT      films the launch off-screen into an animated WebP (a progress bar on a\n"
           "                  terminal)\n"
           "  --size WxH      the clip's size (default 640x360, sides 16 to 4096)\n"
           "  --fps N         the clip's frames a second (default 30, 1 to 60)\n"
           "  --data-dir DIR  the data folder (a replay reads and writes none of it)\n"
           "Exit status: 0 played (and matched), 1 the re-run left the record, 2 not a replay this\n"
           "game can play (the reason is printed), 3 the clip could not be made.\n";
}

int runReplayCommand(const std::vector<std::string>& args) {
    ReplayOptions o;
    if (std::string e = parse(args, o); !e.empty()) {
        std::cerr << "replay: " << e << "\n";
        return 2;
    }
    if (o.help) {
        std::cout << replayUsage();
        return 0;
    }
    std::string text, why;
    if (!json_read::readText(o.file, text, why, ReplayRecord::kMaxFileBytes)) {
        std::cerr << "replay: " << o.file << " " << why << "\n";
        return 2;
    }
    ReplayRecord record;
    if (std::string e = replay_json::read(text, record); !e.empty()) {
        std::cerr << "replay: " << o.file << ": " << e << "\n";
        return 2;
    }

    log::setConsoleEcho(false);
    // Has to exist before the run: its lines are what the clip failure report prints further down.
    LogCapture capture;
    AudioDevice::disable("a replay runs silent");
    ReplayRunOptions run;
    // A plain verify may stop at the first mismatch. With a clip the run is not asked to stop, so
    // the film can go on past it.
    run.stopAtDivergence = o.verify && o.clip.empty();
    run.clipPath = o.clip;
    run.clipWidth = o.width;
    run.clipHeight = o.height;
    run.clipFps = o.fps;
    ProgressBar bar;
    // The callback holds a reference to bar, which must outlive the run. Without a clip it stays
    // unset and bar.done prints nothing.
    if (!o.clip.empty()) run.progress = [&bar](double share) { bar.show(share); };
    const auto t0 = std::chrono::steady_clock::now();
    ReplayRunResult res = runReplay(record, run);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Ends the bar's line before any other text, which would otherwise land behind the bar.
    bar.done();
    log::setConsoleEcho(true);
    if (!res.refused.empty()) {
        std::cerr << "replay: " << o.file << ": " << res.refused << "\n";
        return 2;
    }
    std::cout << describe(record);
    int status = 0;
    if (!o.clip.empty()) {
        if (!res.clipError.empty()) {
            for (const auto& l : capture.lines())
                if (l.level == LogLevel::Error) std::cerr << l.text << "\n";
            std::cerr << "replay: the clip could not be made: " << res.clipError << "\n";
            status = 3;
        } else {
            char line[160];
            // The first time is the clip's length, the second how long the run took: 90 frames at
            // 30 fps print as 3.0 s.
            std::snprintf(line, sizeof line, "clip: %s, %dx%d, %d frames at %d fps (%.1f s), made in %.1f s\n",
                          o.clip.c_str(), o.width, o.height, res.clipFrames, o.fps,
                          res.clipFrames / static_cast<double>(o.fps), seconds);
            std::cout << line;
        }
    }
    if (o.verify) {
        if (res.divergence) {
            const auto& d = *res.divergence;
            std::cout << "diverged at step " << d.step << ": " << d.what;
            // A lastMatch of 0 means that no step is known to have matched, so the note is left
            // out.
            if (d.lastMatch > 0) std::cout << " (it matched the record at step " << d.lastMatch << ")";
            std::cout << "\n";
            return status ? status : 1;
        }
        std::cout << "verified: the score, the end and the final body positions match the record\n";
    }
    return status;
}

}  // namespace td
