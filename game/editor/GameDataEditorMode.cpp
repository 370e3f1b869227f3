/*
 * Keeps the player's maps as JSON files in the data folder and a few counters in the preferences.
 * Reads go through readItems, which checks a file's size, syntax and record shapes and sets an
 * unusable file aside; the public getters then skip or mend single records by value. Most writes
 * replace one file atomically, either merging records by id or storing a complete list.
 * Save::commit changes several files as one by staging copies, writing a mark and renaming. An
 * interrupted commit is finished or dropped by recoverInterruptedSave, which must run before the
 * files are used, so the read and write paths call ensureRecovered first.
 */
#include "game/editor/GameDataEditorMode.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SafeFile.h"

namespace td {

namespace fs = std::filesystem;

namespace {

// Both strings are keys under which values are stored on the player's device; a renamed key would
// read as its default again.
constexpr const char* kLevelCurrentKey = "Level Editor Current";
constexpr const char* kExampleKey = "Example Map";
constexpr const char* kCommitMark = "LevelEditorSave.commit";
// recoverInterruptedSave cuts this suffix off by its length, written there as 4, so the two must
// change together.
constexpr const char* kStaged = ".new";

// Names of unusable files gather here until takeSetAsideFiles collects them.
std::vector<std::string>& setAsideNames() {
    static std::vector<std::string> names;
    return names;
}
std::set<std::string>& loggedSkips() {
    static std::set<std::string> lines;
    return lines;
}
// The data folder whose interrupted save was looked for (once per folder and run).
fs::path& recoveredFor() {
    static fs::path dir;
    return dir;
}

void ensureRecovered() {
    // The folder is compared on each call, so a changed data folder gets its own recovery before
    // its files are used.
    if (recoveredFor() != Paths::dataDir()) GameDataEditorMode::recoverInterruptedSave();
}

// Logs a skipped or mended record once per run (the gameplay scene reads the map at
// every launch).
void logOnce(const std::string& line) {
    // The whole line is the key, so the same fault in another record or map is still logged.
    if (loggedSkips().insert(line).second) log::error(line);
}

enum class Kind { MapList, Objects, ItemPlus };

// Parses into a record that is thrown away, using the same fromJson as the real read. That is why
// the getters can ignore fromJson's result later: an item from readItems has already passed it.
std::string shapeOf(Kind kind, const EditorJson& item) {
    switch (kind) {
        case Kind::MapList: {
            LevelEditor r;
            return editor_json::fromJson(item, r);
        }
        case Kind::Objects: {
            ObjectMapInfo r;
            return editor_json::fromJson(item, r);
        }
        case Kind::ItemPlus: {
            ItemPlus r;
            return editor_json::fromJson(item, r);
        }
    }
    return {};
}

void setAside(const fs::path& path, const std::string& why) {
    const fs::path to = safe_file::setAside(path);
    const std::string name = path.filename().string();
    if (to.empty()) {
        log::error("Saved maps: " + name + " cannot be used (" + why + ") and could not be set aside");
    } else {
        log::error("Saved maps: " + name + " cannot be used (" + why + "); set aside as " + to.filename().string());
    }
    // The name is queued even when the move failed, so the caller still hears about a file that
    // cannot be used.
    setAsideNames().push_back(name);
}

// The records of a file as JSON objects of the right shape: nullopt when the file is
// missing, or was set aside because it cannot be used.
std::optional<std::vector<EditorJson>> readItems(const fs::path& path, Kind kind) {
    // Recovery comes first, since a committed save may still have its newest content in a staged
    // file.
    ensureRecovered();
    std::string text, why;
    switch (safe_file::read(path, GameDataEditorMode::kMaxFileBytes, text, &why)) {
        case safe_file::ReadStatus::Missing: return std::nullopt;
        case safe_file::ReadStatus::TooLarge:
            setAside(path, "it is too large: " + why);
            return std::nullopt;
        case safe_file::ReadStatus::Error:
            // Unreadable for now (permissions, a folder in its place): never set aside what
            // might read fine later; the map simply does not show.
            log::error("Saved maps: cannot read " + path.filename().string() + ": " + why);
            return std::nullopt;
        case safe_file::ReadStatus::Ok: break;
    }
    std::optional<EditorJson> parsed = json_read::parseOrdered(text, why, GameDataEditorMode::kLimits);
    if (!parsed) {
        setAside(path, "it " + why);
        return std::nullopt;
    }
    EditorJson& doc = *parsed;
    if (!doc.is_object() || !doc.contains("Items") || !doc["Items"].is_array()) {
        setAside(path, "it holds no {\"Items\":[...]} list");
        return std::nullopt;
    }
    std::vector<EditorJson> items;
    const EditorJson& list = doc["Items"];
    items.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // One record of the wrong shape condemns the whole file, unlike an unusable value, which
        // costs at most its own record. Positions in messages count from 1.
        if (std::string bad = shapeOf(kind, list[i]); !bad.empty()) {
            setAside(path, "record " + std::to_string(i + 1) + ": " + bad);
            return std::nullopt;
        }
        // The JSON itself is kept, not the parsed record, so keys this code does not know survive
        // when other records are merged and the file is rewritten.
        items.push_back(list[i]);
    }
    return items;
}

// The key of a record of the right shape (its fields read as integers).
int64_t keyOf(const EditorJson& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end() || !it->is_number()) return 0;
    return it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
}

bool writeItems(const fs::path& path, const std::vector<EditorJson>& items) {
    std::string why;
    if (safe_file::writeAtomic(path, editor_json::wrapItems(items), &why)) return true;
    log::error("Saved maps: cannot write " + path.filename().string() + ": " + why);
    return false;
}

// Replaces the first record with the same key, else appends.
void putItem(std::vector<EditorJson>& items, const char* key, int64_t value, EditorJson record) {
    for (EditorJson& item : items) {
        if (keyOf(item, key) == value) {
            item = std::move(record);
            return;
        }
    }
    items.push_back(std::move(record));
}

// Merges into what the file holds, starting from nothing when the file is missing. An object
// absent from `objs` stays in the file, so a deletion has to be passed in as a tombstone.
std::vector<EditorJson> objectItemsWith(int32_t level, const std::vector<ObjectMapInfo>& objs) {
    std::vector<EditorJson> items = readItems(GameDataEditorMode::mapPath(level), Kind::Objects).value_or(
        std::vector<EditorJson>{});
    for (const ObjectMapInfo& o : objs) {
        putItem(items, "idObject", o.idObject, editor_json::toJson(o));
        log::info("Save item");
    }
    return items;
}

std::vector<EditorJson> mapItemsWith(const LevelEditor& level) {
    std::vector<EditorJson> items =
        readItems(GameDataEditorMode::mapListPath(), Kind::MapList).value_or(std::vector<EditorJson>{});
    putItem(items, "id", level.id, editor_json::toJson(level));
    return items;
}

// Only the files a save stages may be named by a commit mark.
bool stageableName(const std::string& name) {
    auto numbered = [&](const std::string& head, const std::string& tail) {
        if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
        return digits.size() <= 10 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return name == "LevelEditor.json" || numbered("LevelEditorMap", ".json") || numbered("ScreenShotLevel", ".png");
}

}  // namespace

// ---------------- paths and keys ----------------

fs::path GameDataEditorMode::mapListPath() { return Paths::dataDir() / "LevelEditor.json"; }
// File names built here must stay in step with stageableName, or recovery would ignore the staged
// copies. The bonus-item file is not part of a commit and so is not listed there.
fs::path GameDataEditorMode::mapPath(int32_t level) {
    return Paths::dataDir() / ("LevelEditorMap" + std::to_string(level) + ".json");
}
fs::path GameDataEditorMode::itemPlusPath() { return Paths::dataDir() / "LevelItemPlusEditor.json"; }
fs::path GameDataEditorMode::thumbnailPath(int32_t level) {
    return Paths::dataDir() / ("ScreenShotLevel" + std::to_string(level) + ".png");
}

int32_t GameDataEditorMode::levelCurrent() { return Prefs::getInt(kLevelCurrentKey, 1); }
void GameDataEditorMode::setLevelCurrent(int32_t v) { Prefs::setInt(kLevelCurrentKey, v); }
int32_t GameDataEditorMode::isLoadMapExample() { return Prefs::getInt(kExampleKey, 0); }
void GameDataEditorMode::setIsLoadMapExample(int32_t v) { Prefs::setInt(kExampleKey, v); }

// Takes the larger of the stored counter and the highest id in the list plus one, so maps copied
// into the folder are not overwritten: counter 3 with ids 1 and 7 gives 8. Records marked deleted
// count too, which keeps their ids from being reused. The counter itself is not advanced; that is
// up to the caller.
int32_t GameDataEditorMode::nextMapId() {
    // The sum is made in 64 bits because an id of INT32_MAX plus one would overflow; the result is
    // capped at INT32_MAX.
    int64_t next = std::max(levelCurrent(), 1);
    if (auto items = readItems(mapListPath(), Kind::MapList))
        for (const EditorJson& item : *items) next = std::max(next, keyOf(item, "id") + 1);
    return static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
}

// ---------------- reading ----------------

std::vector<LevelEditor> GameDataEditorMode::GetLevelEditor() {
    std::vector<LevelEditor> out;
    auto items = readItems(mapListPath(), Kind::MapList);
    // A missing or unusable file looks the same as an empty list to the caller. Maps marked
    // deleted are part of a normal result, so callers have to test isDelete.
    if (!items) return out;
    std::set<int32_t> seen;
    for (size_t i = 0; i < items->size(); ++i) {
        LevelEditor r;
        editor_json::fromJson((*items)[i], r);
        const std::string where = "Saved maps: map record " + std::to_string(i + 1) + " (id " + std::to_string(r.id) + ")";
        if (r.id <= 0) {
            logOnce(where + " skipped: a map id is 1 or more");
            continue;
        }
        if (!seen.insert(r.id).second) {
            logOnce(where + " skipped: an earlier record has that id");
            continue;
        }
        // Mending changes only the returned copy; the file keeps the old value until the record is
        // written again.
        if (std::string mended = editor_json::mendValues(r); !mended.empty()) logOnce(where + ": " + mended);
        out.push_back(std::move(r));
    }
    return out;
}

MapObjects GameDataEditorMode::ReadLevelEditorMap(int32_t level) {
    MapObjects out;
    auto items = readItems(mapPath(level), Kind::Objects);
    if (!items) return out;
    // Skipped records count here as well, since this is the length of the file's list.
    out.fileRecords = static_cast<int32_t>(items->size());
    int64_t maxId = 0;
    std::set<int32_t> seen;
    for (size_t i = 0; i < items->size(); ++i) {
        ObjectMapInfo r;
        editor_json::fromJson((*items)[i], r);
        // Taken before the checks, so even the id of a skipped record is never handed out again.
        maxId = std::max<int64_t>(maxId, r.idObject);
        std::string bad = editor_json::checkValues(r);
        // An id is claimed only by a usable record, so a broken one does not block a later good
        // one with the same id. A tombstone is usable and does claim its id, hiding later records
        // that share it.
        if (bad.empty() && !seen.insert(r.idObject).second) bad = "an earlier record has that object id";
        if (!bad.empty()) {
            logOnce("Map " + std::to_string(level) + ": object record " + std::to_string(i + 1) + " (idObject " +
                    std::to_string(r.idObject) + ") skipped: " + bad);
            continue;
        }
        out.records.push_back(r);
    }
    // The next id lies above both the record count and the highest id: ids 1, 2 and 9 give 10,
    // while five records with a highest id of 3 give 6.
    out.nextObjectId = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(out.fileRecords, maxId) + 1, INT32_MAX));
    return out;
}

std::vector<ObjectMapInfo> GameDataEditorMode::GetLevelEditorMap(int32_t level) {
    return ReadLevelEditorMap(level).records;
}

std::vector<ItemPlus> GameDataEditorMode::GetLevelItemPlusEditor() {
    std::vector<ItemPlus> out;
    auto items = readItems(itemPlusPath(), Kind::ItemPlus);
    if (!items) return out;
    // No record is filtered here: repeated or non-positive level ids come back as stored.
    for (const EditorJson& item : *items) {
        ItemPlus r;
        editor_json::fromJson(item, r);
        out.push_back(r);
    }
    return out;
}

// ---------------- writing ----------------

bool GameDataEditorMode::WriteLevelEditor(const LevelEditor& level) {
    return writeItems(mapListPath(), mapItemsWith(level));
}

bool GameDataEditorMode::WriteLevelMapEditor(const ObjectMapInfo& obj, int32_t level) {
    return WriteLevelMapEditor(std::vector<ObjectMapInfo>{obj}, level);
}

bool GameDataEditorMode::WriteLevelMapEditor(const std::vector<ObjectMapInfo>& objs, int32_t level) {
    return writeItems(mapPath(level), objectItemsWith(level, objs));
}

bool GameDataEditorMode::WriteLevelItemPlusEditor(const ItemPlus& level) {
    std::vector<EditorJson> items = readItems(itemPlusPath(), Kind::ItemPlus).value_or(std::vector<EditorJson>{});
    // A replacement copies the three flags; the stored record keeps its place and id.
    putItem(items, "idLevel", level.idLevel, editor_json::toJson(level));
    return writeItems(itemPlusPath(), items);
}

// Stores exactly the given list: a record left out of it is gone from the file, unlike with
// WriteLevelEditor, which merges. The two functions below replace their files in the same way.
bool GameDataEditorMode::WriteLevelEditorData(const std::vector<LevelEditor>& tmpList) {
    // Nothing is read here, so recovery has to be asked for. Otherwise a save still waiting from
    // an earlier run could later be renamed over this newer file.
    ensureRecovered();
    std::vector<EditorJson> items;
    for (const LevelEditor& r : tmpList) items.push_back(editor_json::toJson(r));
    return writeItems(mapListPath(), items);
}

bool GameDataEditorMode::WriteLevelEditorMapData(const std::vector<ObjectMapInfo>& tmpList, int32_t level) {
    ensureRecovered();
    std::vector<EditorJson> items;
    for (const ObjectMapInfo& r : tmpList) items.push_back(editor_json::toJson(r));
    return writeItems(mapPath(level), items);
}

bool GameDataEditorMode::WriteLevelEditorDataItemPlus(const std::vector<ItemPlus>& tmpList) {
    ensureRecovered();
    std::vector<EditorJson> items;
    for (const ItemPlus& r : tmpList) items.push_back(editor_json::toJson(r));
    return writeItems(itemPlusPath(), items);
}

// Removes the objects and the thumbnail but leaves the map's record in the list. Missing files are
// no error, and a failed removal is not reported.
void GameDataEditorMode::DeleteLevelEditorData(int32_t level) {
    // Finishing a pending save first keeps it from bringing these files back after they were
    // removed.
    ensureRecovered();
    std::error_code ec;
    for (const fs::path& p : {mapPath(level), thumbnailPath(level)})
        if (fs::exists(p, ec)) fs::remove(p, ec);
}

bool GameDataEditorMode::MarkMapDeleted(int32_t idLevel) {
    for (const LevelEditor& e : GetLevelEditor()) {
        if (e.id != idLevel) continue;
        // Starting from a blank record resets the doll and both positions; only the id, name and
        // best score carry over. Keeping the record holds the id as taken for nextMapId. The
        // result is false for an unknown id as well as for a failed write.
        LevelEditor t;
        t.id = e.id;
        t.name = e.name;
        t.bestScore = e.bestScore;
        t.isDelete = true;
        t.canPlay = false;
        return WriteLevelEditor(t);
    }
    return false;
}

// ---------------- one save as one change ----------------

bool GameDataEditorMode::Save::commit() {
    // Recovery deletes staged files that have no mark, so it must be over before this save stages
    // its own.
    ensureRecovered();
    struct Staged {
        fs::path target;
        std::string bytes;
    };
    std::vector<Staged> files;
    std::vector<EditorJson> objectItems;
    // A whole-file save drops objects that are not in `objects_`; otherwise they are merged with
    // the records on disk.
    if (wholeFile_) {
        for (const ObjectMapInfo& o : objects_) objectItems.push_back(editor_json::toJson(o));
    } else {
        objectItems = objectItemsWith(level_, objects_);
    }
    files.push_back({mapPath(level_), editor_json::wrapItems(objectItems)});
    if (hasRecord_) files.push_back({mapListPath(), editor_json::wrapItems(mapItemsWith(record_))});
    if (!png_.empty()) files.push_back({thumbnailPath(level_), png_});

    const fs::path dir = Paths::dataDir();
    std::string why;
    // Used only before the mark exists. Up to then the real files are untouched, so removing the
    // staged copies undoes the save completely.
    auto dropStaged = [&] {
        std::error_code ec;
        for (const Staged& f : files) fs::remove(f.target.string() + kStaged, ec);
    };
    // Each copy is written beside its target, so the later rename stays within one folder and
    // replaces the file in a single step.
    for (const Staged& f : files) {
        if (!safe_file::writeSynced(f.target.string() + kStaged, f.bytes, &why)) {
            log::error("Saved maps: cannot save map " + std::to_string(level_) + ": " + why);
            dropStaged();
            return false;
        }
    }
    EditorJson mark = EditorJson::array();
    // Bare file names are stored, for example ["LevelEditorMap4.json","LevelEditor.json"], and
    // recovery joins them to the data folder again.
    for (const Staged& f : files) mark.push_back(f.target.filename().string());
    // The commit point: once the mark is on disk, the save is done, whatever happens next.
    if (!safe_file::writeAtomic(dir / kCommitMark, mark.dump(), &why)) {
        log::error("Saved maps: cannot save map " + std::to_string(level_) + ": " + why);
        dropStaged();
        return false;
    }
    bool ok = true;
    for (const Staged& f : files) {
        std::error_code ec;
        // One failed rename does not stop the others, since the save is already committed and each
        // file in place is one less for recovery.
        fs::rename(f.target.string() + kStaged, f.target, ec);
        if (ec) {
            ok = false;
            log::error("Saved maps: cannot move " + f.target.filename().string() + " into place: " + ec.message());
        }
    }
    // The renames must reach the disk before the mark is removed. In the other order a power cut
    // could lose both, leaving staged files that recovery would drop.
    safe_file::syncFolder(dir);
    // A failed rename leaves the mark, so the next run finishes the save.
    if (ok) {
        std::error_code ec;
        fs::remove(dir / kCommitMark, ec);
        safe_file::syncFolder(dir);
    }
    // False here does not mean the save was undone: the mark is on disk and some files may already
    // be in place.
    return ok;
}

void GameDataEditorMode::recoverInterruptedSave() {
    const fs::path dir = Paths::dataDir();
    // Noted before the work starts, so the folder is not searched again on each access even if a
    // step below fails.
    recoveredFor() = dir;
    std::error_code ec;
    const fs::path markPath = dir / kCommitMark;
    if (fs::exists(markPath, ec)) {
        std::string text;
        safe_file::read(markPath, 1 << 16, text);
        std::string why;
        const std::optional<EditorJson> mark = json_read::parseOrdered(text, why, {1 << 16, 2});
        int finished = 0;
        if (mark && mark->is_array()) {
            for (const EditorJson& n : *mark) {
                // Names that a commit could not have written are passed over, so a damaged mark
                // cannot rename unrelated files.
                if (!n.is_string() || !stageableName(n.get<std::string>())) continue;
                const fs::path target = dir / n.get<std::string>();
                const fs::path staged = target.string() + kStaged;
                // A missing staged file means its rename was done before the interruption.
                // Skipping it lets recovery itself be interrupted and run again.
                if (!fs::exists(staged, ec)) continue;
                fs::rename(staged, target, ec);
                if (!ec) ++finished;
            }
        }
        safe_file::syncFolder(dir);
        fs::remove(markPath, ec);
        log::info("Saved maps: finished a save that was interrupted (" + std::to_string(finished) + " files)");
    }
    // Staged files without a mark belong to a save that never reached its commit point.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t n = name.size();
        // "LevelEditor.json.new" is cut to "LevelEditor.json" and tested as a stageable name, so
        // other files that happen to end in .new stay.
        if (n > 4 && name.compare(n - 4, 4, kStaged) == 0 && stageableName(name.substr(0, n - 4))) {
            // A separate error code is used because the loop stops when `ec` is set; one file that
            // cannot be removed must not end the search.
            std::error_code e;
            fs::remove(it->path(), e);
            log::info("Saved maps: dropped " + name + " of a save that was interrupted");
        }
    }
}

std::vector<std::string> GameDataEditorMode::takeSetAsideFiles() {
    std::vector<std::string> out;
    // Swapping with an empty list hands each name out once; a second call returns nothing until
    // another file is set aside.
    out.swap(setAsideNames());
    return out;
}

void GameDataEditorMode::resetForTests() {
    loggedSkips().clear();
    // With the remembered folder cleared, the next access looks for an interrupted save again, as
    // a new run would.
    recoveredFor().clear();
    setAsideNames().clear();
}

}  // namespace td
