/*
 * Turns a recorded launch into JSON text and back, and decides whether such a text is acceptable.
 * read works from the whole to the parts: limits, repeated, unknown and missing keys, then each
 * value with its range, and finally the order of the inputs against the end. The reading helpers
 * return an empty string or a message naming the place, and the first message ends the reading.
 * checkAgainstGame is a later step that asks whether this game holds the content and items a
 * well-formed record names.
 */
#include "game/core/ReplayRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "engine/assets/Prefab.h"
#include "engine/base/JsonRead.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SafeFile.h"
#include "game/editor/PrefabMap.h"
#include "game/progress/ShopType.h"
#include "game/shared/ProgressLink.h"

namespace td {

namespace {

using RJson = nlohmann::ordered_json;

// One table serves both directions: kindNamed searches it by name when reading, inputName by kind
// when writing. A new kind needs a row here, cases in readInput and write if it carries values,
// and a decision in isChoice.
struct KindName {
    ReplayInput::Kind kind;
    const char* name;
};
// The names are stored in replay files, so renaming one makes existing files fail as an unknown
// action.
constexpr KindName kKinds[] = {
    {ReplayInput::Kind::Launch, "launch"},       {ReplayInput::Kind::UseKit, "usekit"},
    {ReplayInput::Kind::Eject, "eject"},         {ReplayInput::Kind::Slow, "slow"},
    {ReplayInput::Kind::Pause, "pause"},         {ReplayInput::Kind::Resume, "resume"},
    {ReplayInput::Kind::Doll, "doll"},           {ReplayInput::Kind::Vehicle, "vehicle"},
    {ReplayInput::Kind::Kit, "kit"},       {ReplayInput::Kind::Prop, "prop"},
    {ReplayInput::Kind::ClearProps, "clearprops"}, {ReplayInput::Kind::NextPose, "nextpose"},
    {ReplayInput::Kind::PrevPose, "prevpose"},   {ReplayInput::Kind::PropsMode, "props"},
    {ReplayInput::Kind::Ready, "ready"},
};

constexpr const char* kReasons[] = {"countdown", "time limit", "out of the level"};
// Six parts at this limit add up to 6e15, far inside int64_t, so the sum in readEnd cannot
// overflow.
constexpr int64_t kMaxScore = 1'000'000'000'000'000;  // far above any launch
constexpr int32_t kMaxId = 1'000'000;
constexpr int32_t kMaxPose = 63;
constexpr float kMaxHip = 1e6f;

// A float as the shortest decimal that reads back as the same float.
double shortest(float v) {
    // Casting 0.1f straight to double would be written as 0.10000000149011612; going through the
    // float's own shortest text gives 0.1. That text is well under 32 characters, which leaves
    // room for the terminating zero that strtod needs.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return static_cast<double>(v);
    *end = 0;
    return std::strtod(buf, nullptr);
}

// Fills the text from the right, four bits to a digit, and pads with zeros: hex(10, 2) gives 0a.
// Bits that do not fit into the given digits are dropped.
std::string hex(uint64_t v, int digits) {
    static const char* d = "0123456789abcdef";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = d[v & 15];
    return s;
}

// Takes lower case only, which is what hex writes. An upper-case digit gives -1 and makes the
// reading fail.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The first key an object of `text` holds twice ("" when none): a hand-edited file with a
// key given twice would read as one of them, silently. `text` has parsed already.
std::string duplicateKey(const std::string& text) {
    // A parsed object no longer shows that a key was repeated, so the text is walked again as a
    // stream of events. open holds one set of keys for each object not yet closed, which lets two
    // different objects use the same key.
    struct Keys : nlohmann::json_sax<RJson> {
        std::vector<std::set<std::string>> open;
        std::string twice;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override {
            open.emplace_back();
            return true;
        }
        bool key(string_t& k) override {
            if (!open.empty() && !open.back().insert(k).second) {
                twice = k;
                // Returning false stops the walk, so twice keeps the first repeat.
                return false;
            }
            return true;
        }
        bool end_object() override {
            if (!open.empty()) open.pop_back();
            return true;
        }
        // Arrays get no set: a key belongs to the innermost open object, however many arrays lie
        // between.
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
    } keys;
    RJson::sax_parse(text, &keys);
    return keys.twice;
}

// ---- reading, one field at a time; each returns "" or what is wrong ----

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// Goes by the stored type, not the value: 5 passes, while 5.0 is parsed as a floating-point number
// and refused.
bool isInteger(const RJson& v) { return v.is_number_integer() || v.is_number_unsigned(); }

std::string readInt(const RJson& v, const std::string& what, int64_t lo, int64_t hi, int64_t& out) {
    if (!isInteger(v)) return what + " is not a whole number";
    // An unsigned value is compared before its cast, because one above the int64_t maximum would
    // turn negative. This needs hi to be 0 or more, since hi is cast to unsigned as well.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return what + " " + std::to_string(u) + " is out of range (" +
                                                      std::to_string(lo) + " to " + std::to_string(hi) + ")";
        out = static_cast<int64_t>(u);
    } else {
        out = v.get<int64_t>();
    }
    if (out < lo || out > hi)
        return what + " " + std::to_string(out) + " is out of range (" + std::to_string(lo) + " to " +
               std::to_string(hi) + ")";
    return {};
}

std::string readInt32(const RJson& v, const std::string& what, int64_t lo, int64_t hi, int32_t& out) {
    int64_t x = 0;
    std::string e = readInt(v, what, lo, hi, x);
    // Exact only when e is empty, and only if lo and hi fit into int32_t. After a range error the
    // value may be cut, so callers must not use it.
    out = static_cast<int32_t>(x);
    return e;
}

std::string readFloat(const RJson& v, const std::string& what, float lo, float hi, float& out) {
    if (!v.is_number()) return what + " is not a number";
    const double d = v.get<double>();
    // Tested as a double, before narrowing: 1e300 is refused here and does not reach the cast to
    // float.
    if (!std::isfinite(d) || d < lo || d > hi) return what + " is out of range";
    out = static_cast<float>(d);
    return {};
}

std::string readBool(const RJson& v, const std::string& what, bool& out) {
    if (!v.is_boolean()) return what + " is not true or false";
    out = v.get<bool>();
    return {};
}

// The pointer refers into obj, so it is good only while obj lives and is not changed.
const RJson* member(const RJson& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Unknown keys are errors, not extras to skip. A misspelt optional key, such as one meant to be
// sawRotate, would otherwise leave its default in place without a word. where is put straight
// before the message, so it must bring its own separator.
std::string onlyKeys(const RJson& obj, std::initializer_list<const char*> keys, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) return where + "unknown key " + quoted(it.key());
    }
    return {};
}

bool kindNamed(const std::string& name, ReplayInput::Kind& out) {
    for (const KindName& k : kKinds)
        if (name == k.name) {
            out = k.kind;
            return true;
        }
    return false;
}

// The choices made before a launch, which checkInputs refuses after it. Launch, UseKit and Eject
// have their own rules there, while Slow, Pause and Resume may come on either side of the launch.
bool isChoice(ReplayInput::Kind k) {
    using K = ReplayInput::Kind;
    return k == K::Doll || k == K::Vehicle || k == K::Kit || k == K::Prop || k == K::ClearProps || k == K::NextPose ||
           k == K::PrevPose || k == K::PropsMode || k == K::Ready;
}

// Reads one action from a flat list: [120, "launch", 0.8] gives step 120, the kind Launch and the
// power 0.8. Messages count the actions from 1.
std::string readInput(const RJson& v, size_t index, ReplayInput& in) {
    using K = ReplayInput::Kind;
    const std::string at = quoted("inputs") + " " + std::to_string(index + 1) + ": ";
    if (!v.is_array() || v.size() < 2) return at + "not [step, action, ...]";
    if (std::string e = readInt(v[0], at + "step", 0, ReplayRecord::kMaxSteps, in.step); !e.empty()) return e;
    if (!v[1].is_string() || !kindNamed(v[1].get<std::string>(), in.kind))
        return at + "unknown action " + (v[1].is_string() ? quoted(v[1].get<std::string>()) : v[1].dump());
    // args is how many values the kind takes. A case reads its values only when the length is
    // right, so no index runs past the list. A wrong length leaves e empty and is reported after
    // the switch: a launch without its power has size 2, not 2 + 1.
    size_t args = 0;
    std::string e;
    switch (in.kind) {
        case K::Launch:
            args = 1;
            if (v.size() == 3) e = readFloat(v[2], at + "the launch power", 0, 1, in.power);
            break;
        case K::Slow:
            args = 1;
            if (v.size() == 3) e = readBool(v[2], at + "the switch", in.on);
            break;
        case K::Doll:
            args = 1;
            if (v.size() == 3) e = readInt32(v[2], at + "the doll", 0, kMaxId, in.id);
            break;
        case K::Vehicle:
        case K::Kit:
            args = 1;
            if (v.size() == 3) e = readInt32(v[2], at + "the id", -1, kMaxId, in.id);
            break;
        case K::Prop:
            args = 2;
            if (v.size() == 4) {
                e = readInt32(v[2], at + "the slot", 0, static_cast<int64_t>(ReplayRecord::kMaxProps) - 1, in.slot);
                if (e.empty()) e = readInt32(v[3], at + "the prop", -1, kMaxId, in.id);
            }
            break;
        // The other kinds take no values, so args stays 0 and the list must hold exactly the step
        // and the name.
        default: break;
    }
    if (v.size() != 2 + args)
        return at + quoted(v[1].get<std::string>()) + " takes " + std::to_string(args) +
               (args == 1 ? " value" : " values");
    return e;
}

std::string readMap(const RJson& v, ReplayRecord::Map& map) {
    const std::string at = quoted("map") + ": ";
    if (!v.is_object()) return at + "not an object";
    if (std::string e = onlyKeys(v, {"id", "name", "doll", "posDoll", "objects"}, at); !e.empty()) return e;
    for (const char* k : {"id", "name", "doll", "posDoll", "objects"})
        if (!member(v, k)) return at + "no " + quoted(k);
    // The editor's reader is handed only these four fields. The objects list stays out of it and
    // is read entry by entry below.
    RJson record = RJson::object();
    record["id"] = v["id"];
    record["name"] = v["name"];
    record["doll"] = v["doll"];
    record["posDoll"] = v["posDoll"];
    if (std::string e = editor_json::fromJson(record, map.record); !e.empty()) return at + e;
    if (map.record.id < 1) return at + "the map id " + std::to_string(map.record.id) + " is not 1 or more";
    if (map.record.name.size() > 200) return at + "the name is longer than 200 bytes";
    // Mending is done on a copy and only its complaint is used. Whatever it changes is dropped, so
    // the record keeps the values as the file gives them.
    LevelEditor mended = map.record;
    if (std::string e = editor_json::mendValues(mended); !e.empty()) return at + e;
    const RJson& objects = v["objects"];
    if (!objects.is_array()) return at + quoted("objects") + " is not a list";
    // Checked before the loop, so a list that is too long is refused before an entry is read.
    if (objects.size() > ReplayRecord::kMaxMapObjects)
        return at + std::to_string(objects.size()) + " objects (at most " +
               std::to_string(ReplayRecord::kMaxMapObjects) + ")";
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string where = at + "object " + std::to_string(i + 1) + ": ";
        const RJson& o = objects[i];
        if (!o.is_object()) return where + "not an object";
        if (std::string e = onlyKeys(o, {"idObject", "idClassified", "posObject", "rotObject", "scaleObject", "sawRotate",
                                         "quatRotate"},
                                     where);
            !e.empty())
            return e;
        // Two keys fewer than the list above: sawRotate and quatRotate are allowed but may be left
        // out.
        for (const char* k : {"idObject", "idClassified", "posObject", "rotObject", "scaleObject"})
            if (!member(o, k)) return where + "no " + quoted(k);
        ObjectMapInfo r;
        if (std::string e = editor_json::fromJson(o, r); !e.empty()) return where + e;
        // isExist is not among the keys a file may hold, so it has to be set here, before
        // checkValues sees the object.
        r.isExist = true;
        if (std::string e = editor_json::checkValues(r); !e.empty()) return where + e;
        if (r.idClassified < 0 || r.idClassified > kMaxId) return where + "item id " + std::to_string(r.idClassified) + " is out of range";
        // Widened to 64 bits first, because the absolute value of the smallest int32_t does not
        // fit into an int32_t.
        if (std::abs(static_cast<int64_t>(r.sawRotate)) > 1 || std::abs(static_cast<int64_t>(r.quatRotate)) > 1)
            return where + "a turning direction other than -1, 0 or 1";
        map.objects.push_back(r);
    }
    return {};
}

std::string readEnd(const RJson& v, ReplayRecord& r) {
    const std::string at = quoted("end") + ": ";
    if (!v.is_object()) return at + "not an object";
    if (std::string e = onlyKeys(v, {"step", "reason", "score", "parts", "hip", "bodies"}, at); !e.empty()) return e;
    for (const char* k : {"step", "reason", "score", "parts", "hip", "bodies"})
        if (!member(v, k)) return at + "no " + quoted(k);
    if (std::string e = readInt(v["step"], at + "the step", 1, ReplayRecord::kMaxSteps, r.endStep); !e.empty()) return e;
    if (!v["reason"].is_string()) return at + "the reason is not a text";
    r.endReason = v["reason"].get<std::string>();
    // An unknown reason is repeated in the message, cut to 40 bytes so that a long text does not
    // flood it.
    if (std::none_of(std::begin(kReasons), std::end(kReasons), [&](const char* k) { return r.endReason == k; }))
        return at + "unknown reason " + quoted(r.endReason.substr(0, 40));
    if (std::string e = readInt(v["score"], at + "the score", 0, kMaxScore, r.score); !e.empty()) return e;
    const RJson& parts = v["parts"];
    if (!parts.is_array() || parts.size() != 6) return at + "the parts are not a list of six scores";
    int64_t sum = 0;
    for (size_t i = 0; i < 6; ++i) {
        if (std::string e = readInt(parts[i], at + "part " + std::to_string(i + 1), 0, kMaxScore, r.parts[i]); !e.empty())
            return e;
        sum += r.parts[i];
    }
    // The parts have to account for the whole score: 100, 50, 0, 0, 0 and 25 are accepted only
    // with a score of 175.
    if (sum != r.score) return at + "the parts add up to " + std::to_string(sum) + ", not the score " + std::to_string(r.score);
    const RJson& hip = v["hip"];
    if (!hip.is_array() || hip.size() != 2) return at + "the hip is not [x, y]";
    if (std::string e = readFloat(hip[0], at + "the hip's x", -kMaxHip, kMaxHip, r.hip.x); !e.empty()) return e;
    if (std::string e = readFloat(hip[1], at + "the hip's y", -kMaxHip, kMaxHip, r.hip.y); !e.empty()) return e;
    const RJson& bodies = v["bodies"];
    if (!bodies.is_string() || bodies.get<std::string>().size() != 16) return at + "the bodies are not 16 hex digits";
    uint64_t b = 0;
    for (char c : bodies.get<std::string>()) {
        const int d = hexDigit(c);
        if (d < 0) return at + "the bodies are not 16 hex digits";
        // Each digit pushes the earlier ones up by four bits, so the first ends up highest, as hex
        // writes it. Sixteen digits fill the 64 bits exactly.
        b = (b << 4) | static_cast<uint64_t>(d);
    }
    r.bodies = b;
    return {};
}

// How the inputs follow each other: in step order, one launch, the player's choices before
// it and the launch's actions after it, pauses and resumes in turn, all before the end.
std::string checkInputs(const ReplayRecord& r) {
    using K = ReplayInput::Kind;
    // These two flags and the last step are all the state the rules need. Pause, slow and resume
    // at step 10 and a launch at step 40 pass if the end comes later; the same launch placed
    // before the resume is refused.
    bool launched = false, paused = false;
    int64_t last = 0;
    for (size_t i = 0; i < r.inputs.size(); ++i) {
        const ReplayInput& in = r.inputs[i];
        const std::string at = quoted("inputs") + " " + std::to_string(i + 1) + ": ";
        // Equal steps pass, so several actions can share a step, and their order in the list still
        // counts for the rules below.
        if (in.step < last) return at + "step " + std::to_string(in.step) + " comes before the step before it (" + std::to_string(last) + ")";
        if (in.step >= r.endStep)
            return at + "step " + std::to_string(in.step) + " is not before the end (step " + std::to_string(r.endStep) + ")";
        last = in.step;
        if (in.kind == K::Pause) {
            if (paused) return at + "a pause while paused";
            paused = true;
        } else if (in.kind == K::Resume) {
            if (!paused) return at + "a resume without a pause";
            paused = false;
        } else if (paused && in.kind != K::Slow) {
            // Slow is exempt because the pause panel itself can flip that switch.
            return at + quoted(inputName(in.kind)) + " while paused";
        }
        if (in.kind == K::Launch) {
            if (launched) return at + "a second launch";
            launched = true;
        } else if ((in.kind == K::UseKit || in.kind == K::Eject) && !launched) {
            return at + quoted(inputName(in.kind)) + " before the launch";
        } else if (isChoice(in.kind) && launched) {
            return at + quoted(inputName(in.kind)) + " after the launch";
        }
    }
    if (!launched) return quoted("inputs") + ": no launch";
    if (paused) return quoted("inputs") + ": the launch ends paused";
    return {};
}

}  // namespace

// A kind without a row in the table gives a question mark, a name that reading refuses.
const char* inputName(ReplayInput::Kind k) {
    for (const KindName& n : kKinds)
        if (n.kind == k) return n.name;
    return "?";
}

// The result points into inputs, so changing that list can leave it dangling. It is null when
// there is no launch, which cannot be the case for a record that read has accepted.
const ReplayInput* ReplayRecord::launch() const {
    for (const ReplayInput& in : inputs)
        if (in.kind == ReplayInput::Kind::Launch) return &in;
    return nullptr;
}

// Compares what goes into a launch and leaves out what came of it: the end step and reason, the
// score and its parts, the hip, the bodies and the checks. build is not compared either, so
// records from two builds can still count as the same start. A new field that influences the run
// has to be added here.
bool ReplayRecord::sameStart(const ReplayRecord& o) const {
    return format == o.format && content == o.content && level == o.level && map == o.map && doll == o.doll &&
           vehicle == o.vehicle && kit == o.kit && props == o.props && pose == o.pose && slowMotion == o.slowMotion &&
           seed == o.seed && inputs == o.inputs;
}

// Folds the state hash and the score into one byte. The shifts and the multiplication spread the
// high bits down into the eight that are kept, and the score is made unsigned so that its product
// wraps in a defined way. With 256 possible values, two different states can share a check: a
// mismatch proves a difference, a single match does not prove equality.
uint8_t replayCheck(uint64_t stateHash, int64_t score) {
    uint64_t h = stateHash ^ (static_cast<uint64_t>(score) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<uint8_t>(h & 0xff);
}

namespace replay_json {

std::string write(const ReplayRecord& r) {
    RJson j = RJson::object();
    j["replay"] = r.format;
    j["content"] = r.content;
    // Left out when empty; read accepts a record without it and leaves the field empty again.
    if (!r.build.empty()) j["build"] = r.build;
    // Exactly one of map and level is written, because read refuses a text with both or neither.
    if (r.map) {
        RJson m = RJson::object();
        m["id"] = r.map->record.id;
        m["name"] = r.map->record.name;
        m["doll"] = static_cast<int32_t>(r.map->record.doll);
        // Taken from the editor's own writer, as readMap hands this value back to the editor's
        // reader.
        m["posDoll"] = editor_json::toJson(r.map->record)["posDoll"];
        RJson objects = RJson::array();
        for (const ObjectMapInfo& o : r.map->objects) {
            // The editor's form is cut down to the keys readMap allows, since a further one would
            // be refused as unknown when the file is read.
            RJson full = editor_json::toJson(o);
            RJson cut = RJson::object();
            for (const char* k : {"idObject", "idClassified", "posObject", "rotObject", "scaleObject", "sawRotate", "quatRotate"})
                cut[k] = full[k];
            objects.push_back(std::move(cut));
        }
        m["objects"] = std::move(objects);
        j["map"] = std::move(m);
    } else {
        j["level"] = r.level;
    }
    j["doll"] = r.doll;
    j["vehicle"] = r.vehicle;
    j["kit"] = r.kit;
    j["props"] = r.props;
    j["pose"] = r.pose;
    j["slowMotion"] = r.slowMotion;
    j["seed"] = r.seed;
    RJson inputs = RJson::array();
    for (const ReplayInput& in : r.inputs) {
        RJson e = RJson::array({in.step, inputName(in.kind)});
        // The values must follow in the order readInput expects: a prop is written as step, name,
        // slot, id. Kinds without values end after the name.
        switch (in.kind) {
            case ReplayInput::Kind::Launch: e.push_back(shortest(in.power)); break;
            case ReplayInput::Kind::Slow: e.push_back(in.on); break;
            case ReplayInput::Kind::Doll:
            case ReplayInput::Kind::Vehicle:
            case ReplayInput::Kind::Kit: e.push_back(in.id); break;
            case ReplayInput::Kind::Prop:
                e.push_back(in.slot);
                e.push_back(in.id);
                break;
            default: break;
        }
        inputs.push_back(std::move(e));
    }
    j["inputs"] = std::move(inputs);
    RJson end = RJson::object();
    end["step"] = r.endStep;
    end["reason"] = r.endReason;
    end["score"] = r.score;
    end["parts"] = r.parts;
    end["hip"] = RJson::array({shortest(r.hip.x), shortest(r.hip.y)});
    end["bodies"] = hex(r.bodies, 16);
    j["end"] = std::move(end);
    // Two digits for each check and no separators: 10 and 255 become 0aff.
    std::string checks;
    for (uint8_t c : r.checks) checks += hex(c, 2);
    j["checks"] = checks;
    return j.dump() + "\n";
}

std::string read(const std::string& text, ReplayRecord& out) {
    // Cleared first and then filled as the fields pass. After an error it holds whatever had been
    // read by then, so it may be used only when the returned text is empty.
    out = ReplayRecord{};
    std::string why;
    json_read::Limits limits;
    limits.maxBytes = ReplayRecord::kMaxFileBytes;
    limits.maxDepth = 8;
    std::optional<RJson> doc = json_read::parseOrdered(text, why, limits);
    if (!doc) return "it " + why;
    if (std::string k = duplicateKey(text); !k.empty()) return "it holds the key \"" + k + "\" twice";
    const RJson& j = *doc;
    if (!j.is_object()) return "it is not a JSON object";
    if (std::string e = onlyKeys(j, {"replay", "content", "build", "level", "map", "doll", "vehicle", "kit", "props",
                                     "pose", "slowMotion", "seed", "inputs", "end", "checks"},
                                 "");
        !e.empty())
        return e;
    const RJson* format = member(j, "replay");
    if (!format) return "no " + quoted("replay") + " format number: not a replay";
    int64_t f = 0;
    if (std::string e = readInt(*format, "the format", 0, 1'000'000, f); !e.empty()) return e;
    // Compared before the required keys are looked for, so a record in another format is reported
    // as that and not as lacking a key.
    if (f != ReplayRecord::kFormat)
        return "replay format " + std::to_string(f) + " (this game reads format " + std::to_string(ReplayRecord::kFormat) + ")";
    for (const char* k : {"content", "doll", "vehicle", "kit", "props", "pose", "slowMotion", "seed", "inputs", "end", "checks"})
        if (!member(j, k)) return "no " + quoted(k);
    const RJson& content = j["content"];
    const std::string hash = content.is_string() ? content.get<std::string>() : std::string();
    // Only the form is checked here. Whether the hash is this game's own is left to
    // checkAgainstGame.
    if (hash.size() != 16 || !std::all_of(hash.begin(), hash.end(), [](char c) { return hexDigit(c) >= 0; }))
        return quoted("content") + " is not 16 hex digits";
    out.content = hash;
    if (const RJson* b = member(j, "build")) {
        if (!b->is_string() || b->get<std::string>().size() > 64) return quoted("build") + " is not a short text";
        out.build = b->get<std::string>();
    }
    const RJson* level = member(j, "level");
    const RJson* map = member(j, "map");
    // The two tests are equal when both keys are present or both absent, so one comparison catches
    // either mistake.
    if ((level != nullptr) == (map != nullptr)) return "it names neither " + quoted("level") + " nor " + quoted("map") + ", or both";
    if (level) {
        if (std::string e = readInt32(*level, quoted("level"), 0, kMaxId, out.level); !e.empty()) return e;
    } else {
        ReplayRecord::Map m;
        if (std::string e = readMap(*map, m); !e.empty()) return e;
        out.map = std::move(m);
    }
    if (std::string e = readInt32(j["doll"], quoted("doll"), 0, kMaxId, out.doll); !e.empty()) return e;
    if (std::string e = readInt32(j["vehicle"], quoted("vehicle"), -1, kMaxId, out.vehicle); !e.empty()) return e;
    if (std::string e = readInt32(j["kit"], quoted("kit"), -1, kMaxId, out.kit); !e.empty()) return e;
    const RJson& props = j["props"];
    if (!props.is_array()) return quoted("props") + " is not a list";
    if (props.size() > ReplayRecord::kMaxProps)
        return quoted("props") + ": " + std::to_string(props.size()) + " slots (at most " +
               std::to_string(ReplayRecord::kMaxProps) + ")";
    // Slots are counted from 0 in the messages, as in the prop action, while inputs and map
    // objects are counted from 1.
    for (size_t i = 0; i < props.size(); ++i) {
        int32_t id = -1;
        if (std::string e = readInt32(props[i], quoted("props") + " slot " + std::to_string(i), -1, kMaxId, id); !e.empty())
            return e;
        out.props.push_back(id);
    }
    if (std::string e = readInt32(j["pose"], quoted("pose"), 0, kMaxPose, out.pose); !e.empty()) return e;
    if (std::string e = readBool(j["slowMotion"], quoted("slowMotion"), out.slowMotion); !e.empty()) return e;
    const RJson& seed = j["seed"];
    // A seed may use all 64 bits, so readInt with its int64_t result would be too narrow. A number
    // too large even for uint64_t is parsed as floating point and fails isInteger.
    if (!isInteger(seed) || (!seed.is_number_unsigned() && seed.get<int64_t>() < 0))
        return quoted("seed") + " is not a whole number of 0 or more";
    out.seed = seed.get<uint64_t>();
    const RJson& inputs = j["inputs"];
    if (!inputs.is_array()) return quoted("inputs") + " is not a list";
    if (inputs.size() > ReplayRecord::kMaxInputs)
        return quoted("inputs") + ": " + std::to_string(inputs.size()) + " actions (at most " +
               std::to_string(ReplayRecord::kMaxInputs) + ")";
    for (size_t i = 0; i < inputs.size(); ++i) {
        ReplayInput in;
        if (std::string e = readInput(inputs[i], i, in); !e.empty()) return e;
        out.inputs.push_back(in);
    }
    // Has to come before checkInputs, which holds each step against endStep, and before the
    // checks, whose number follows from it.
    if (std::string e = readEnd(j["end"], out); !e.empty()) return e;
    if (std::string e = checkInputs(out); !e.empty()) return e;
    const RJson& checks = j["checks"];
    if (!checks.is_string()) return quoted("checks") + " is not a text";
    const std::string& c = checks.get_ref<const std::string&>();
    // One check for each full stretch of kCheckEvery steps, with the remainder dropped: if the
    // stretch were 60 steps, an end at step 150 would give 2 checks.
    const size_t want = static_cast<size_t>(out.endStep / ReplayRecord::kCheckEvery);
    if (c.size() != 2 * want)
        return quoted("checks") + " holds " + std::to_string(c.size() / 2) + " checks; a launch ending at step " +
               std::to_string(out.endStep) + " has " + std::to_string(want);
    for (size_t i = 0; i < want; ++i) {
        // Check i sits at characters 2i and 2i + 1, high digit first: 0a reads as 0 * 16 + 10 =
        // 10.
        const int hi = hexDigit(c[2 * i]), lo = hexDigit(c[2 * i + 1]);
        if (hi < 0 || lo < 0) return quoted("checks") + " is not hex digits";
        out.checks.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return {};
}

}  // namespace replay_json

// Looks at the game, not at the form of the record, so it is meant for one that read has accepted.
// Returns the first mismatch, or an empty string when everything named is there.
std::string checkAgainstGame(const ReplayRecord& r) {
    if (r.content != replay_files::contentHash())
        return "it was made with other content (" + r.content + "; this game's is " + replay_files::contentHash() +
               "): it would not play the same";
    if (!r.map && !progress_link::levelExists(r.level)) return "level " + std::to_string(r.level) + " is not in this game";
    // -1 stands for nothing chosen and passes only where that is allowed. A launch needs a doll,
    // so dolls are looked up with false.
    auto item = [](SHOP_TYPE t, int32_t id, bool noneAllowed) { return (noneAllowed && id == -1) || (id >= 0 && progress_link::poolHas(t, id)); };
    if (!item(SHOP_TYPE::DOLL, r.doll, false)) return "doll " + std::to_string(r.doll) + " is not in this game";
    if (!item(SHOP_TYPE::VEHICLE, r.vehicle, true)) return "vehicle " + std::to_string(r.vehicle) + " is not in this game";
    if (!item(SHOP_TYPE::KIT, r.kit, true)) return "kit " + std::to_string(r.kit) + " is not in this game";
    for (size_t i = 0; i < r.props.size(); ++i)
        if (!item(SHOP_TYPE::PROP, r.props[i], true))
            return "prop " + std::to_string(r.props[i]) + " (slot " + std::to_string(i) + ") is not in this game";
    // The choices made before the launch can name items that the starting set does not, so each of
    // them is looked up as well.
    for (size_t i = 0; i < r.inputs.size(); ++i) {
        const ReplayInput& in = r.inputs[i];
        const std::string at = "\"inputs\" " + std::to_string(i + 1) + ": ";
        switch (in.kind) {
            case ReplayInput::Kind::Doll:
                if (!item(SHOP_TYPE::DOLL, in.id, false)) return at + "doll " + std::to_string(in.id) + " is not in this game";
                break;
            case ReplayInput::Kind::Vehicle:
                if (!item(SHOP_TYPE::VEHICLE, in.id, true)) return at + "vehicle " + std::to_string(in.id) + " is not in this game";
                break;
            case ReplayInput::Kind::Kit:
                if (!item(SHOP_TYPE::KIT, in.id, true)) return at + "kit " + std::to_string(in.id) + " is not in this game";
                break;
            case ReplayInput::Kind::Prop:
                if (!item(SHOP_TYPE::PROP, in.id, true)) return at + "prop " + std::to_string(in.id) + " is not in this game";
                break;
            default: break;
        }
    }
    if (r.map)
        for (size_t i = 0; i < r.map->objects.size(); ++i) {
            // Map objects are not shop items: their id leads to a resource path, and that is what
            // must exist.
            const int32_t id = r.map->objects[i].idClassified;
            if (!Resources::exists(PrefabMap::resourcePath(id)))
                return "\"map\": object " + std::to_string(i + 1) + ": item id " + std::to_string(id) + " is not in this game";
        }
    return {};
}

}  // namespace td
