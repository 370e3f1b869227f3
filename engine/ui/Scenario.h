#pragma once
// The scenario language of the automation runner (docs/automation.md): one step per
// line, parsed up front so that a malformed line fails before anything runs.
#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Reflect.h"

namespace td {

// What a step acts on: an object by name or path, or a point on the screen.
struct ScenarioTarget {
    enum class Kind { None, Object, Point } kind = Kind::None;
    std::string name;     // Object: a name, or a path "Root/Child/Leaf"
    Vec2 point{0, 0};     // Point: pixels, or fractions of the screen where `percent` says
    bool percentX = false, percentY = false;
    std::string describe() const;
};

struct ScenarioCondition {
    enum class Kind { Text, Field, Exists, Missing, Shown, Hidden, Scene } kind = Kind::Exists;
    bool negate = false;
    ScenarioTarget target;
    std::string component, field;  // Field: "Type.field"
    std::string op;                // ==, !=, <, <=, >, >=, contains, matches
    Json value;                    // what it is compared with
    std::string describe() const;
};

struct ScenarioStep {
    enum class Verb {
        Tap, Press, Release, Move, Drag, Hold, Scroll, Key, Type,
        FingerDown, FingerMove, FingerUp, FingerTap, FingerDrag, Pinch,
        Wait, WaitUntil, Assert, Screenshot, Dump, Load, Log, TimeScale, SetTimeout, SetLimit, Quit,
        ClockSet, ClockAdvance
    } verb = Verb::Quit;
    enum class Clock { Game, Real, Frames } clock = Clock::Real;
    int line = 0;
    std::string text;  // the line as written (trimmed)
    ScenarioTarget a, b;
    std::optional<Vec2> by;  // Drag by dx dy (pixels); Pinch: the centre's movement
    double seconds = 0;      // Wait, Hold, Drag duration; Scroll notches; TimeScale value
    int finger = 0;          // FingerDown, FingerMove, FingerUp: the finger's id
    double fromDistance = 0, toDistance = 0;  // Pinch: the fingers' distance at the start and the end (pixels)
    std::optional<double> timeout;
    ScenarioCondition cond;
    SDL_Keycode key = 0;
    std::string str;  // Type text, Screenshot/Dump file, Load scene, Log text, ClockSet "YYYY-MM-DD HH:MM"
};

struct ScenarioParse {
    std::vector<ScenarioStep> steps;
    int errorLine = 0;  // 0: no error
    std::string error;
    bool ok() const { return errorLine == 0; }
};

ScenarioParse parseScenario(std::string_view text);

// Compares a found value with the condition's value; `found` is a JSON value (a text for labels).
bool scenarioCompare(const Json& found, const std::string& op, const Json& expected);

}  // namespace td
