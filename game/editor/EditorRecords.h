#pragma once
// The saved-map records, as the map editor's files hold them (docs/editor.md): a map
// record per map in "LevelEditor.json", an object record per placed object in
// "LevelEditorMap<id>.json", a bonus-item record per map in "LevelItemPlusEditor.json".
// Each file is {"Items":[record,...]}, compact, keys in field order. The records and
// their JSON forms stand on their own (no scene, no files), so other formats (exported
// maps, replays) can carry them.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"

namespace td {

using EditorJson = nlohmann::ordered_json;

// Which parts of an editor object's transform it offers and the editor restores.
enum class ObjectMap : int32_t { NONE_SCALE_ROTATE = 0, ONLY_SCALE = 1, ONLY_ROTATE = 2, BOTH_SCALE_ROTATE = 3 };
// The doll of a saved map: its catalogue id in play, its editor template's index.
enum class ObjectDoll : int32_t { Doll0 = 0, Doll1 = 1, Doll2 = 2, Doll3 = 3, Doll4 = 4, Doll5 = 5, Doll6 = 6 };
inline constexpr int32_t kObjectDollCount = 7;

// A map record.
struct LevelEditor {
    int32_t id = 0;
    bool isDelete = false;
    std::string name;
    int64_t bestScore = 0;
    ObjectDoll doll = ObjectDoll::Doll0;
    bool canPlay = false;
    Vec3 posDoll{0, 20, 0};
    Vec3 posCamera{0, 20, -10};

    // Copies every field of `level`.
    void SetDataLevel(const LevelEditor& level) { *this = level; }
    bool operator==(const LevelEditor&) const = default;
};

class ObjectChildren;

// An object record: one placed object of a map.
struct ObjectMapInfo {
    int32_t idObject = 0;
    int32_t idClassified = 0;
    bool isExist = false;
    ObjectMap objectmap = ObjectMap::NONE_SCALE_ROTATE;
    Vec3 posObject{0, 0, 0};
    Vec3 rotObject{0, 0, 0};
    Vec3 scaleObject{0, 0, 0};
    Vec3 posParent{0, 0, 0};
    Vec3 posChild1{0, 0, 0}, posChild2{0, 0, 0}, posChild3{0, 0, 0}, posChild4{0, 0, 0};
    Vec3 posChild5{0, 0, 0}, posChild6{0, 0, 0};
    int32_t sawRotate = 0;
    int32_t quatRotate = 0;

    void SetData(const ObjectMapInfo& obj) { *this = obj; }
    // The transform fields and the saw and fan directions from a live editable object;
    // the identity fields are the caller's (defined with ObjectChildren).
    void SetTransformObject(const ObjectChildren& children);
    // The record a deletion leaves: its id and "isExist" false, every other number 0.
    static ObjectMapInfo tombstone(int32_t idObject);
    bool operator==(const ObjectMapInfo&) const = default;
};

// A bonus-item record: which of a map's three bonus items are unlocked.
struct ItemPlus {
    int32_t idLevel = 0;
    bool itemBonus1 = false;
    bool itemBonus2 = false;
    bool itemBonus3 = false;
    bool operator==(const ItemPlus&) const = default;
};

namespace editor_json {

// Records to JSON objects, keys in field order; floats in their shortest exact form.
EditorJson toJson(const LevelEditor& r);
EditorJson toJson(const ObjectMapInfo& r);
EditorJson toJson(const ItemPlus& r);

// JSON objects to records. A key left out keeps the record's default (a hand-written
// existing object without "scaleObject" is at scale 1, without "sawRotate" or
// "quatRotate" turns the first way, 1, as every template does); unknown keys are ignored. Returns
// "" or what makes the value no record of that kind (not an object, a key of the wrong
// type, a number that is no 32-bit integer): the shape.
std::string fromJson(const EditorJson& j, LevelEditor& out);
std::string fromJson(const EditorJson& j, ObjectMapInfo& out);
std::string fromJson(const EditorJson& j, ItemPlus& out);

// Values a live map cannot use, for a record of the right shape: "" or the reason
// (an existing object with a non-finite or absurd position, angle or scale, or an
// unknown transform type). Tombstones are always usable.
std::string checkValues(const ObjectMapInfo& r);
// Mends a map record's unusable values (a doll outside Doll0..Doll6, a non-finite or
// absurd doll or camera position, a negative best score) to their defaults; returns
// what was mended ("" when nothing).
std::string mendValues(LevelEditor& r);

// The wrapper of every file: {"Items":[...]} (compact, as written).
std::string wrapItems(const std::vector<EditorJson>& items);

// How far from the origin a position may lie, and how large a scale may be, before
// the record is absurd.
inline constexpr float kMaxCoordinate = 10000;
inline constexpr float kMaxScale = 1000;

}  // namespace editor_json

}  // namespace td
