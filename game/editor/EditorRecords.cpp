/*
 * Converts the editor's records to and from JSON objects and judges whether the values read are
 * usable. Reading goes in two stages: fromJson checks the shape, that is key types and integer
 * ranges, and then checkValues refuses an object record or mendValues repairs a map record. The
 * fromJson overloads fill a fresh record through one Reader, which remembers the first error, and
 * touch the caller's record only when there was none. Writing has no such stages: toJson emits
 * each field in order and wrapItems puts the results under "Items".
 */
#include "game/editor/EditorRecords.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace td::editor_json {

namespace {

// A float as the shortest decimal that reads back as the same float (0.1f is 0.1, not
// 0.100000001490116), so the files stay readable and exact.
EditorJson number(float v) {
    if (!std::isfinite(v)) return 0.0;  // never stored: checkValues keeps these out of live maps
    // Whole values under 1e9 fit an int64_t easily, and multiplying by 1.0 makes the result a
    // double again, so 3 is written as 3.0. The detour also turns -0 into plain 0.
    if (v == std::floor(v) && std::fabs(v) < 1e9f) return static_cast<int64_t>(v) * 1.0;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return static_cast<double>(v);
    // std::to_chars writes no terminating zero, so the text is cut at `end` into a string before
    // strtod reads it.
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

EditorJson vec(const Vec3& v) {
    EditorJson j = EditorJson::object();
    j["x"] = number(v.x);
    j["y"] = number(v.y);
    j["z"] = number(v.z);
    return j;
}

// Reads one key if present; `err` names the key when its value has the wrong type.
class Reader {
public:
    // Both arguments are kept by reference, so the JSON object and the error string must outlive
    // the Reader.
    Reader(const EditorJson& j, std::string& err) : j_(j), err_(err) {}

    // A missing key leaves `out` alone, which is how record defaults survive. Text, null and
    // fractions such as 7.5 all reach the failure at the end, while 7.0 is taken as 7.
    template <class Int>
    void integer(const char* key, Int& out) {
        const EditorJson* v = find(key);
        if (!v) return;
        if (v->is_number_integer()) {
            // Unsigned values are compared as uint64_t, because one above the int64_t range would
            // change its value when read as signed. For a 32-bit field 2147483647 is accepted and
            // 2147483648 fails.
            if (v->is_number_unsigned()) {
                const auto u = v->get<uint64_t>();
                if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return fail(key, "is out of range");
                out = static_cast<Int>(u);
                return;
            }
            const auto s = v->get<int64_t>();
            if (s < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
                s > static_cast<int64_t>(std::numeric_limits<Int>::max()))
                return fail(key, "is out of range");
            out = static_cast<Int>(s);
            return;
        }
        // A whole number written with a fraction part ("3.0") is still that number.
        if (v->is_number_float()) {
            const double d = v->get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<Int>::min()) &&
                d <= static_cast<double>(std::numeric_limits<Int>::max())) {
                out = static_cast<Int>(d);
                return;
            }
        }
        fail(key, "is not a whole number");
    }
    template <class Enum>
    void enumeration(const char* key, Enum& out) {
        // Starting from the current value keeps the default when the key is missing. The number is
        // not compared with the named enumerators: a doll of 9 gets through here and is left to
        // mendValues, as an unknown transform type is left to checkValues.
        int32_t v = static_cast<int32_t>(out);
        integer(key, v);
        out = static_cast<Enum>(v);
    }
    void boolean(const char* key, bool& out) {
        const EditorJson* v = find(key);
        if (!v) return;
        if (!v->is_boolean()) return fail(key, "is not true or false");
        out = v->get<bool>();
    }
    void text(const char* key, std::string& out) {
        const EditorJson* v = find(key);
        if (!v) return;
        if (!v->is_string()) return fail(key, "is not a text");
        out = v->get<std::string>();
    }
    // Axes are read one by one and a missing axis keeps its default: {"x": 5} for "posCamera"
    // gives (5, 20, -10). A bad axis can leave earlier ones already written, which does no harm
    // because fromJson discards the whole record on an error.
    void vector(const char* key, Vec3& out) {
        const EditorJson* v = find(key);
        if (!v) return;
        if (!v->is_object()) return fail(key, "is not an {\"x\", \"y\", \"z\"} object");
        for (int i = 0; i < 3; ++i) {
            const char* axis[] = {"x", "y", "z"};
            auto it = v->find(axis[i]);
            if (it == v->end()) continue;
            if (!it->is_number()) return fail(key, std::string("has an ") + axis[i] + " that is not a number");
            // Beyond a float's range reads as infinite; the value check refuses it.
            out[i] = static_cast<float>(it->get<double>());
        }
    }

private:
    const EditorJson* find(const char* key) {
        // After the first failure each later lookup acts as if its key were missing, so the
        // message that comes back names the first bad key in reading order.
        if (!err_.empty()) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    void fail(const char* key, const std::string& what) { err_ = std::string("\"") + key + "\" " + what; }

    const EditorJson& j_;
    std::string& err_;
};

// Limits are inclusive: 10000 on an axis passes, anything beyond it on either side does not.
bool usableCoordinate(const Vec3& v) {
    return isFinite(v) && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
}

std::string describe(const char* key, const Vec3& v) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s (%g, %g, %g)", key, static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

}  // namespace

// EditorJson keeps keys in insertion order, so the order of these assignments is the order in the
// file. The doll is stored as its number, not its name.
EditorJson toJson(const LevelEditor& r) {
    EditorJson j = EditorJson::object();
    j["id"] = r.id;
    j["isDelete"] = r.isDelete;
    j["name"] = r.name;
    j["bestScore"] = r.bestScore;
    j["doll"] = static_cast<int32_t>(r.doll);
    j["canPlay"] = r.canPlay;
    j["posDoll"] = vec(r.posDoll);
    j["posCamera"] = vec(r.posCamera);
    return j;
}

// The full set of keys is written for a deleted object too, so a tombstone has the same shape as a
// live record.
EditorJson toJson(const ObjectMapInfo& r) {
    EditorJson j = EditorJson::object();
    j["idObject"] = r.idObject;
    j["idClassified"] = r.idClassified;
    j["isExist"] = r.isExist;
    j["objectmap"] = static_cast<int32_t>(r.objectmap);
    j["posObject"] = vec(r.posObject);
    j["rotObject"] = vec(r.rotObject);
    j["scaleObject"] = vec(r.scaleObject);
    j["posParent"] = vec(r.posParent);
    j["posChild1"] = vec(r.posChild1);
    j["posChild2"] = vec(r.posChild2);
    j["posChild3"] = vec(r.posChild3);
    j["posChild4"] = vec(r.posChild4);
    j["posChild5"] = vec(r.posChild5);
    j["posChild6"] = vec(r.posChild6);
    j["sawRotate"] = r.sawRotate;
    j["quatRotate"] = r.quatRotate;
    return j;
}

EditorJson toJson(const ItemPlus& r) {
    EditorJson j = EditorJson::object();
    j["idLevel"] = r.idLevel;
    j["itemBonus1"] = r.itemBonus1;
    j["itemBonus2"] = r.itemBonus2;
    j["itemBonus3"] = r.itemBonus3;
    return j;
}

// Missing keys take the defaults of a new LevelEditor, not whatever `out` held before. On an error
// `out` is unchanged.
std::string fromJson(const EditorJson& j, LevelEditor& out) {
    if (!j.is_object()) return "is not an object";
    std::string err;
    Reader r(j, err);
    LevelEditor v;
    r.integer("id", v.id);
    r.boolean("isDelete", v.isDelete);
    r.text("name", v.name);
    r.integer("bestScore", v.bestScore);
    r.enumeration("doll", v.doll);
    r.boolean("canPlay", v.canPlay);
    r.vector("posDoll", v.posDoll);
    r.vector("posCamera", v.posCamera);
    if (err.empty()) out = v;
    return err;
}

std::string fromJson(const EditorJson& j, ObjectMapInfo& out) {
    if (!j.is_object()) return "is not an object";
    std::string err;
    Reader r(j, err);
    ObjectMapInfo v;
    // An existing object written by hand without a scale is at its template's scale.
    v.scaleObject = Vec3(1, 1, 1);
    r.integer("idObject", v.idObject);
    r.integer("idClassified", v.idClassified);
    r.boolean("isExist", v.isExist);
    r.enumeration("objectmap", v.objectmap);
    r.vector("posObject", v.posObject);
    r.vector("rotObject", v.rotObject);
    r.vector("scaleObject", v.scaleObject);
    r.vector("posParent", v.posParent);
    r.vector("posChild1", v.posChild1);
    r.vector("posChild2", v.posChild2);
    r.vector("posChild3", v.posChild3);
    r.vector("posChild4", v.posChild4);
    r.vector("posChild5", v.posChild5);
    r.vector("posChild6", v.posChild6);
    r.integer("sawRotate", v.sawRotate);
    r.integer("quatRotate", v.quatRotate);
    // The scale of 1 is set before reading so that a partial scale fills up with ones: {"x": 2}
    // becomes (2, 1, 1). Only a deleted record with no scale key at all goes back to zero,
    // matching what tombstone() builds.
    if (!v.isExist && !j.contains("scaleObject")) v.scaleObject = Vec3(0, 0, 0);
    // Likewise its saw side and fan direction are its template's (every template turns the
    // first way): a saw or fan left without them would stand still in play.
    if (v.isExist && !j.contains("sawRotate")) v.sawRotate = 1;
    // The test is on the key, not the value, so an explicit 0 in the file stays 0.
    if (v.isExist && !j.contains("quatRotate")) v.quatRotate = 1;
    if (err.empty()) out = v;
    return err;
}

std::string fromJson(const EditorJson& j, ItemPlus& out) {
    if (!j.is_object()) return "is not an object";
    std::string err;
    Reader r(j, err);
    ItemPlus v;
    r.integer("idLevel", v.idLevel);
    r.boolean("itemBonus1", v.itemBonus1);
    r.boolean("itemBonus2", v.itemBonus2);
    r.boolean("itemBonus3", v.itemBonus3);
    if (err.empty()) out = v;
    return err;
}

std::string checkValues(const ObjectMapInfo& r) {
    // Deleted records pass before any other test, even with an id of 0, since their remaining
    // values are not used.
    if (!r.isExist) return {};
    if (r.idObject <= 0) return "object id " + std::to_string(r.idObject) + " is not 1 or more";
    const int32_t type = static_cast<int32_t>(r.objectmap);
    if (type < 0 || type > 3) return "transform type " + std::to_string(type) + " is unknown";
    if (!usableCoordinate(r.posObject)) return describe("position", r.posObject) + " is unusable";
    if (!isFinite(r.rotObject) || std::fabs(r.rotObject.x) > 1e6f || std::fabs(r.rotObject.y) > 1e6f ||
        std::fabs(r.rotObject.z) > 1e6f)
        return describe("rotation", r.rotObject) + " is unusable";
    const Vec3& s = r.scaleObject;
    // Width and height must be at least 0.01, so zero and mirrored scales are refused, while depth
    // is limited in size only: (1, 1, 0) passes and (-1, 1, 1) does not. The finite test is needed
    // because NaN would slip through each of these comparisons.
    if (!isFinite(s) || s.x < 0.01f || s.y < 0.01f || s.x > kMaxScale || s.y > kMaxScale || std::fabs(s.z) > kMaxScale)
        return describe("scale", s) + " is unusable";
    for (const Vec3* p : {&r.posParent, &r.posChild1, &r.posChild2, &r.posChild3, &r.posChild4, &r.posChild5,
                          &r.posChild6})
        if (!usableCoordinate(*p)) return describe("handle position", *p) + " is unusable";
    return {};
}

// Repairs are made in place and their notes joined with "; ". A doll of 9 with a best score of -5
// returns "doll 9 is unknown, Doll0 used; best score -5 is negative, 0 used".
std::string mendValues(LevelEditor& r) {
    std::string what;
    auto note = [&](const std::string& s) { what += (what.empty() ? "" : "; ") + s; };
    const int32_t doll = static_cast<int32_t>(r.doll);
    if (doll < 0 || doll >= kObjectDollCount) {
        note("doll " + std::to_string(doll) + " is unknown, Doll0 used");
        r.doll = ObjectDoll::Doll0;
    }
    if (!usableCoordinate(r.posDoll)) {
        note(describe("doll position", r.posDoll) + " is unusable, (0, 20, 0) used");
        // The replacement comes from the record's own default, but the message above spells the
        // numbers out, so a changed default needs a changed text. The camera position below works
        // the same way.
        r.posDoll = LevelEditor{}.posDoll;
    }
    if (!usableCoordinate(r.posCamera)) {
        note(describe("camera position", r.posCamera) + " is unusable, (0, 20, -10) used");
        r.posCamera = LevelEditor{}.posCamera;
    }
    if (r.bestScore < 0) {
        note("best score " + std::to_string(r.bestScore) + " is negative, 0 used");
        r.bestScore = 0;
    }
    return what;
}

std::string wrapItems(const std::vector<EditorJson>& items) {
    EditorJson w = EditorJson::object();
    // Creating the array first makes an empty list come out as {"Items":[]} rather than an object
    // without the key.
    w["Items"] = EditorJson::array();
    for (const EditorJson& i : items) w["Items"].push_back(i);
    return w.dump();
}

}  // namespace td::editor_json

namespace td {

ObjectMapInfo ObjectMapInfo::tombstone(int32_t idObject) {
    // The other fields keep their defaults, which are all zero here, the scale included.
    ObjectMapInfo r;
    r.idObject = idObject;
    r.isExist = false;
    return r;
}

}  // namespace td
