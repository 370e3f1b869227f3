#pragma once
// The saved maps' storage facade: every operation reads or writes the files in the data
// folder (nothing is cached, so the editor, the gallery and the gameplay scene always see
// the same maps), and the process-wide values that tell the scenes which map is edited or
// played. Formats and faults: docs/editor.md.
//
// Faults:
// - A file that cannot be parsed, is too large or too deeply nested, or holds a record
//   of the wrong shape is set aside ("<name>.corrupt-<date>-<time>") the first time it is
//   read, before anything writes over it; the error is logged and the player told once.
// - Every file is written whole to a temporary file that is synced and renamed over the
//   old one; a save of a map (objects, map record, thumbnail) commits all three files or
//   none, also across a kill (Save below).
// - A record of the right shape whose values a live map cannot use (an object with a
//   non-finite or absurd position, angle or scale; a repeated id) is skipped with a log
//   line naming the map and the record; it stays in the file untouched. A map record's
//   unusable doll or positions are mended to their defaults.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/JsonRead.h"
#include "game/editor/EditorRecords.h"
#include "game/shared/GameData.h"

namespace td {

// What one map file holds, for opening the map.
struct MapObjects {
    std::vector<ObjectMapInfo> records;  // the usable records in file order, tombstones included
    int32_t fileRecords = 0;             // records in the file, skipped ones included
    int32_t nextObjectId = 1;            // above every id in the file and above its record count
};

struct GameDataEditorMode {
    // The map being edited or played.
    static inline int32_t id_level_current = 0;
    // Set when the player leaves a played map for the editor; the editor reopens it.
    static inline bool isBackToLevelCurrent = false;
    static inline const std::vector<std::string>& prefixPoseNotDefault = GameData::prefixPoseNotDefault;

    // "Level Editor Current": the id the next new map gets (default 1).
    static int32_t levelCurrent();
    static void setLevelCurrent(int32_t v);
    // "Example Map": 1 once the example map has been written (default 0).
    static int32_t isLoadMapExample();
    static void setIsLoadMapExample(int32_t v);
    // The id a new map takes: "Level Editor Current", or above every stored map's id when
    // the files hold maps the key does not know of (maps copied into a fresh data folder).
    static int32_t nextMapId();

    static std::vector<LevelEditor> GetLevelEditor();
    static std::vector<ObjectMapInfo> GetLevelEditorMap(int32_t level);
    static MapObjects ReadLevelEditorMap(int32_t level);
    static std::vector<ItemPlus> GetLevelItemPlusEditor();

    // Write-or-replace of one record (keyed by id, idObject, idLevel); false when the
    // file could not be written (logged; the old file stays as it was).
    static bool WriteLevelEditor(const LevelEditor& level);
    static bool WriteLevelMapEditor(const ObjectMapInfo& obj, int32_t level);
    static bool WriteLevelItemPlusEditor(const ItemPlus& level);
    // Many object records of one map in one read and one write (what a sequence of
    // WriteLevelMapEditor calls would leave; "Save item" is logged for each).
    static bool WriteLevelMapEditor(const std::vector<ObjectMapInfo>& objs, int32_t level);
    // The whole file replaced by the list.
    static bool WriteLevelEditorData(const std::vector<LevelEditor>& tmpList);
    static bool WriteLevelEditorMapData(const std::vector<ObjectMapInfo>& tmpList, int32_t level);
    static bool WriteLevelEditorDataItemPlus(const std::vector<ItemPlus>& tmpList);
    // Deletes map `level`'s object file and thumbnail, each if it exists.
    static void DeleteLevelEditorData(int32_t level);
    // The first map record with that id becomes a tombstone: same id, name and best score,
    // "isDelete" true, "canPlay" false, every other field at its default. False when there
    // is no such record.
    static bool MarkMapDeleted(int32_t idLevel);

    // One map's save as one change: its object records, its map record and its thumbnail
    // reach the files together or not at all. Staged in memory, then commit() writes each
    // file beside its target, syncs them, writes a commit mark, renames them into place
    // and removes the mark; a run that finds a mark finishes the renames, one that finds
    // staged files without a mark drops them.
    class Save {
    public:
        explicit Save(int32_t level) : level_(level) {}
        void objects(const std::vector<ObjectMapInfo>& objs) { objects_ = objs; }
        // The objects are the map's whole file (an imported map), not replacements.
        void wholeObjectFile(bool whole) { wholeFile_ = whole; }
        void record(const LevelEditor& r) {
            record_ = r;
            hasRecord_ = true;
        }
        void thumbnail(std::string png) { png_ = std::move(png); }
        bool commit();

    private:
        int32_t level_;
        std::vector<ObjectMapInfo> objects_;
        LevelEditor record_;
        bool hasRecord_ = false;
        bool wholeFile_ = false;
        std::string png_;
    };

    // Paths in the data folder.
    static std::filesystem::path mapListPath();
    static std::filesystem::path mapPath(int32_t level);
    static std::filesystem::path itemPlusPath();
    static std::filesystem::path thumbnailPath(int32_t level);

    // Files set aside since the last call (their names), for telling the player.
    static std::vector<std::string> takeSetAsideFiles();
    // Finishes or drops a save a killed run left (done once per process by the first
    // operation; tests call it directly).
    static void recoverInterruptedSave();
    // Forgets which skipped records were logged and that recovery ran (tests).
    static void resetForTests();

    // Bounds of every file read (and of an imported map), through the engine's reader of
    // outside JSON: a map file is {"Items":[{..."posObject":{...}}]}, 4 deep; 16 leaves room
    // for later versions. 32 MB holds some 80 000 object records.
    static constexpr size_t kMaxFileBytes = 32u << 20;
    static constexpr int kMaxDepth = 16;
    static constexpr json_read::Limits kLimits{kMaxFileBytes, kMaxDepth};
};

}  // namespace td
