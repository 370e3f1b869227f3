#pragma once
// A launch as a replay: what the game was made of when it began (the level or the saved map,
// the doll, vehicle, kit, the props in the slots, the pose, the slow-motion switch and the
// random seed), every action the player took with the physics step it took effect at, and
// how the launch ended (the step, the reason, the score, a fingerprint of every body's place)
// with a one-byte check of the simulation every half second. A few hundred bytes of JSON
// (docs/replays.md); a saved map travels inside it.
//
// A replay file is something a stranger sends: reading one checks and bounds every field
// and refuses the whole file with one line naming what is wrong.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "game/editor/EditorRecords.h"
#include "game/shared/ReplayFiles.h"

namespace td {

// One action of the player's on a running game.
struct ReplayInput {
    enum class Kind : uint8_t {
        Launch,      // the launch button let go: `power` 0..1
        UseKit,
        Eject,
        Slow,        // the slow-motion switch set to `on`
        Pause,
        Resume,
        Doll,        // the doll `id` chosen from the list
        Vehicle,     // the vehicle `id` (-1: none)
        Kit,         // the kit `id` (-1: none)
        Prop,        // prop `id` (-1: empty) put into slot `slot`
        ClearProps,
        NextPose,
        PrevPose,
        PropsMode,   // the prop slots shown for placing
        Ready,       // back from placing props
    };
    int64_t step = 0;  // steps since the game began
    Kind kind = Kind::Launch;
    int32_t id = 0;
    int32_t slot = 0;
    float power = 0;
    bool on = false;

    bool operator==(const ReplayInput&) const = default;
};

const char* inputName(ReplayInput::Kind k);

struct ReplayRecord {
    static constexpr int kFormat = 1;
    // A check byte every this many steps.
    static constexpr int64_t kCheckEvery = 30;
    // A game may wait this long before its launch (30 minutes of steps) and a launch run
    // this long (100 s at the slow-motion step): more is refused as absurd.
    static constexpr int64_t kMaxSteps = 30 * 60 * 60 + 100 * 120;
    static constexpr size_t kMaxInputs = 4096;
    static constexpr size_t kMaxProps = 32;
    static constexpr size_t kMaxMapObjects = 2000;
    static constexpr size_t kMaxFileBytes = 1u << 20;

    int format = kFormat;
    std::string content;  // contentHash() of the content the game used
    std::string build;    // the game's version, for people reading the file

    // A prepared level (its id), or a saved map carried whole.
    int32_t level = -1;
    struct Map {
        LevelEditor record;                 // id, name, doll, doll position
        std::vector<ObjectMapInfo> objects;  // the standing objects, in file order
        bool operator==(const Map&) const = default;
    };
    std::optional<Map> map;

    // The game as it began.
    int32_t doll = 0;
    int32_t vehicle = -1;
    int32_t kit = -1;
    std::vector<int32_t> props;  // a prop id per slot, -1 for an empty one
    int32_t pose = 0;
    bool slowMotion = true;
    uint64_t seed = 0;

    std::vector<ReplayInput> inputs;

    // How it ended.
    int64_t endStep = 0;
    std::string endReason;  // "countdown", "time limit", "out of the level"
    int64_t score = 0;
    std::array<int64_t, 6> parts{};  // damage, air, flip, bone, vehicle, dismember
    Vec2 hip{0, 0};                  // the doll's hip at the end
    uint64_t bodies = 0;             // every moving body's place and motion at the end
    std::vector<uint8_t> checks;     // after steps kCheckEvery, 2 kCheckEvery, ...

    bool operator==(const ReplayRecord&) const = default;

    // The launch's input (the step the doll left at), or nullptr.
    const ReplayInput* launch() const;
    // The same game: everything but how it ended.
    bool sameStart(const ReplayRecord& o) const;
};

namespace replay_json {

// The record as compact JSON, keys in a fixed order.
std::string write(const ReplayRecord& r);
// Reads a replay: "" and `out` filled, or the one reason it is refused ("line 1: ...",
// "\"inputs\" 3: step 900 comes after the end (step 812)", ...). Checks the shape and the
// bounds of every field and their agreement with each other; not the content hash nor
// whether the ids exist in this game's catalogue (checkAgainstGame does).
std::string read(const std::string& text, ReplayRecord& out);

}  // namespace replay_json

// What this game cannot play of a well-formed record: "" or the reason (other content, a
// level, doll, vehicle, kit or prop this catalogue has not, a map object of an unknown
// item). Needs the catalogue loaded.
std::string checkAgainstGame(const ReplayRecord& r);

// One check byte: the state fingerprint and the score of the moment.
uint8_t replayCheck(uint64_t stateHash, int64_t score);

}  // namespace td
