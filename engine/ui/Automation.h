#pragma once
// The automation runner: plays a scenario (docs/automation.md) against the running game
// by injecting pointer and key input the way a player would, waiting, checking labels
// and reflected fields, taking screenshots and dumping the object tree.
//
// A failed step prints the step, its line and what was found, marks the run failed and
// asks the world to quit; the app then exits with exitStatus(). Reaching the end of the
// scenario (or a "quit" step) quits with status 0.
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/Reflect.h"

namespace td {

struct AutomationOptions {
    // Where "screenshot" and "dump" files go (relative names only); empty: the current folder.
    std::string outputDir;
    // Longest run in real seconds before the scenario fails.
    double timeLimit = 600;
};

class Automation {
public:
    using Options = AutomationOptions;

    // Reads and parses the scenario file and starts it with the next frame. On a file that
    // cannot be read or a malformed line: prints why (with the line), marks the run failed,
    // asks the world to quit and returns false.
    static bool start(const std::string& path, const Options& options = {});
    static bool start(const std::string& path, const std::string& outputDir) {
        Options o;
        o.outputDir = outputDir;
        return start(path, o);
    }
    // The same with the scenario's text; `name` names it in messages.
    static bool startText(std::string_view text, const std::string& name, const Options& options = {});

    static bool running();
    static bool failed();
    // 0 while running or after success, 1 after a failure.
    static int exitStatus() { return failed() ? 1 : 0; }
    // The failure message ("" when none).
    static const std::string& failure();
    // Stops without quitting (tests).
    static void stop();

    // The game's clock seam for the "clock" steps (set by the app; the engine has no wall
    // clock of its own). onClockSet gets "YYYY-MM-DD HH:MM" and returns false for a date
    // that does not exist; onClockAdvance gets seconds (>= 0).
    static inline std::function<bool(const std::string&)> onClockSet;
    static inline std::function<void(double)> onClockAdvance;

    // The object tree of every loaded scene with reflected fields (what "dump" writes).
    static OrderedJson dumpWorld();
};

}  // namespace td
