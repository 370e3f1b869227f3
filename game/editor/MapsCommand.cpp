/*
 * Lists, exports, imports and deletes saved editor maps, and runs these four actions from
 * command-line arguments. An export gathers the map record, its object records and a base64 PNG
 * into one JSON document; an import checks each part of such a document before it takes a new id,
 * so a refused document is never saved. Storage goes through GameDataEditorMode. The actions hand
 * back an id, a text or a flag, and runMapsCommand turns that into output, error text and an exit
 * status. It also changes the shared data folder override and console echo while it runs, and sets
 * both on the way out.
 */
#include "game/editor/MapsCommand.h"

#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

#include "engine/assets/Prefab.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SafeFile.h"
#include "engine/render/Image.h"
#include "game/editor/GameDataEditorMode.h"
#include "game/editor/PrefabMap.h"

namespace td {

namespace fs = std::filesystem;

namespace {

// Import compares this text exactly, so changing it makes files exported earlier unreadable.
constexpr const char* kFormat = "tumbledoll map";
constexpr int kVersion = 1;
constexpr size_t kMaxNameBytes = 200;

// ---- base64 (the thumbnail inside the shared JSON document) ----

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit characters, with '=' filling the
// last group: "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==". Empty input gives an
// empty string.
std::string base64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // The sum stays on the left because in.size() - 2 would wrap around for inputs shorter than
    // two bytes.
    for (; i + 2 < in.size(); i += 3) {
        // The uint8_t casts matter where char is signed: a byte such as 0x89 would otherwise widen
        // to a negative number and spill ones over its neighbours.
        const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += kB64[(v >> k) & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A strict decoder: a length that is not a multiple of four, a character outside the alphabet
// (line breaks included) or misplaced padding returns false, and `out` may then hold a partial
// result. Empty text decodes to nothing and succeeds.
bool unbase64(const std::string& in, std::string& out) {
    if (in.size() % 4 != 0) return false;
    out.clear();
    out.reserve(in.size() / 4 * 3);
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding counts only in the last two places of the final group; anywhere else '='
            // reaches val(), which gives -1 and refuses the text.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // After a pad only another pad may follow, so "TQ=x" is refused.
            if (pad || (v[k] = val(c)) < 0) return false;
        }
        // For "TQ==" the values 19, 16, 0, 0 make 0x4D0000; with two pads only the top byte, 'M',
        // is written.
        const uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out += char((n >> 16) & 255);
        if (pad < 2) out += char((n >> 8) & 255);
        if (pad < 1) out += char(n & 255);
    }
    return true;
}

}  // namespace

std::string checkThumbnailPng(const std::string& png) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk (length, type, 13 data bytes,
    // checksum), so the reads at offsets 16 and 20 below stay inside the string.
    if (png.size() < 33 || std::memcmp(png.data(), sig, 8) != 0 || png.compare(12, 4, "IHDR") != 0)
        return "the thumbnail is not a PNG picture";
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    // PNG stores width and height as big-endian 32-bit numbers. They are checked before decoding,
    // so a small file claiming enormous dimensions is turned away without a buffer being made for
    // it.
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > kMaxThumbnailSide || h > kMaxThumbnailSide)
        return "the thumbnail is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
               std::to_string(kMaxThumbnailSide) + " on a side)";
    LogCapture quiet;
    const Image img = Image::decode(png.data(), png.size(), "thumbnail");
    // The decoded size must equal the header's, otherwise the limit above would have been tested
    // on the wrong numbers.
    if (img.empty() || img.width != static_cast<int>(w) || img.height != static_cast<int>(h))
        return "the thumbnail does not decode";
    return {};
}

namespace {

// Reads at most 8 MiB. A missing, larger or unreadable file gives an empty string, which exportMap
// takes as having no thumbnail.
std::string readThumbnail(int32_t id) {
    std::string png;
    if (safe_file::read(GameDataEditorMode::thumbnailPath(id), 8u << 20, png) != safe_file::ReadStatus::Ok) return {};
    return png;
}

// The returned pointer points into `maps`, so the caller must keep that vector alive and unchanged
// while using it. A deleted record counts as not found.
const LevelEditor* findListed(const std::vector<LevelEditor>& maps, int32_t id) {
    for (const LevelEditor& m : maps)
        if (m.id == id && !m.isDelete) return &m;
    return nullptr;
}

// The whole string must be a number above 0 that fits int32_t: "12x" fails because parsing stops
// before its end, "-3" fails the last test, and an overflowing number sets ec.
bool parseId(const std::string& s, int32_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > 0;
}

}  // namespace

// Reads each listed map's object file to count its objects, so the cost grows with the stored
// maps. The gallery height is filled in last because it depends on how many maps remain: three
// maps get -350, -15 and 320 in list order.
std::vector<MapSummary> listMaps() {
    std::vector<MapSummary> out;
    const std::vector<LevelEditor> maps = GameDataEditorMode::GetLevelEditor();
    for (const LevelEditor& m : maps) {
        if (m.isDelete) continue;
        MapSummary s;
        s.record = m;
        const MapObjects objs = GameDataEditorMode::ReadLevelEditorMap(m.id);
        // Starts from the records the reader counted in the file but did not return: 10 in the
        // file and 8 returned gives 2. The loop then adds those whose item is unknown.
        s.skipped = objs.fileRecords - static_cast<int32_t>(objs.records.size());
        // An item this version has no gameplay resource for is skipped in play, so it is
        // counted as the player will find it.
        for (const ObjectMapInfo& r : objs.records) {
            // Records marked as no longer existing count neither as objects nor as skipped.
            if (!r.isExist) continue;
            if (r.idClassified >= 0 && Resources::exists(PrefabMap::resourcePath(r.idClassified))) ++s.objects;
            else ++s.skipped;
        }
        s.nextObjectId = objs.nextObjectId;
        // With an error_code, a failed lookup reads as no thumbnail instead of throwing and ending
        // the whole list.
        std::error_code ec;
        s.thumbnail = fs::exists(GameDataEditorMode::thumbnailPath(m.id), ec);
        out.push_back(s);
    }
    // The gallery lists the newest (last written) at the top, 335 units apart.
    for (size_t k = 0; k < out.size(); ++k) out[out.size() - 1 - k].galleryY = 320.0f - 335.0f * static_cast<float>(k);
    return out;
}

// An empty result is the failure signal; a successful export is at least a JSON object and so
// cannot be empty.
std::string exportMap(int32_t id, std::string& error) {
    const std::vector<LevelEditor> maps = GameDataEditorMode::GetLevelEditor();
    const LevelEditor* m = findListed(maps, id);
    if (!m) {
        error = "no map " + std::to_string(id);
        return {};
    }
    EditorJson doc = EditorJson::object();
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["map"] = editor_json::toJson(*m);
    doc["objects"] = EditorJson::array();
    // What the game plays of the map: records it skips (an item this version does not have)
    // are left out with a line naming them, so every exported file imports again.
    for (const ObjectMapInfo& r : GameDataEditorMode::GetLevelEditorMap(id)) {
        // This condition must stay the same as the one in importMap, or an exported file could be
        // refused on import. Records with isExist false pass both, whatever their item id.
        if (r.isExist && (r.idClassified < 0 || !Resources::exists(PrefabMap::resourcePath(r.idClassified)))) {
            log::error("Map " + std::to_string(id) + ": object " + std::to_string(r.idObject) +
                       " left out of the export: item id " + std::to_string(r.idClassified) + " is unknown");
            continue;
        }
        doc["objects"].push_back(editor_json::toJson(r));
    }
    // The key is left out when there is no picture, and import accepts a document without it.
    if (std::string png = readThumbnail(id); !png.empty()) doc["thumbnail"] = base64(png);
    return doc.dump(1);
}

// Returns the new id, 0 when the document is refused, or -1 when it was valid but saving failed;
// runMapsCommand maps the last two to exit statuses 2 and 3. The checks come first and the save
// last, so that a refusal changes no stored map.
int32_t importMap(const std::string& text, std::string& error) {
    // The same reader and bounds as the map files themselves (a shared file is a map file's
    // records with a thumbnail beside them).
    std::string why;
    const std::optional<EditorJson> parsed =
        json_read::parseOrdered(text, why, {kMaxShareBytes, GameDataEditorMode::kMaxDepth});
    if (!parsed) {
        error = "the file " + why;
        return 0;
    }
    const EditorJson& doc = *parsed;
    if (!doc.is_object()) {
        error = "the file is not a JSON object";
        return 0;
    }
    // Here and below, contains() comes before the lookup because `doc` is const and a missing key
    // cannot be created by reading it.
    if (!doc.contains("format") || doc["format"] != kFormat) {
        error = "the file is not a shared map (\"format\" is not \"" + std::string(kFormat) + "\")";
        return 0;
    }
    // Read as 64 bits so that a number such as 4294967297 is refused instead of narrowing to 1.
    if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int64_t>() < 1 ||
        doc["version"].get<int64_t>() > kVersion) {
        error = "the file's \"version\" is not one this game reads (1)";
        return 0;
    }
    LevelEditor record;
    if (!doc.contains("map")) {
        error = "the file has no \"map\" record";
        return 0;
    }
    if (std::string bad = editor_json::fromJson(doc["map"], record); !bad.empty()) {
        error = "\"map\": " + bad;
        return 0;
    }
    if (record.name.size() > kMaxNameBytes) {
        error = "\"map\": the name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
        return 0;
    }
    // The unsigned type keeps UTF-8 names valid: as signed char, bytes from 0x80 up would be
    // negative and fail the test for control characters.
    for (unsigned char c : record.name)
        if (c < 0x20 || c == 0x7f) {
            error = "\"map\": the name holds control characters";
            return 0;
        }
    // Mending is tried on a copy only to learn whether it would change something. If so the import
    // is refused, with the message cut at its first comma, rather than storing values that differ
    // from the file's.
    LevelEditor mended = record;
    if (std::string m = editor_json::mendValues(mended); !m.empty()) {
        error = "\"map\": " + m.substr(0, m.find(','));
        return 0;
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
        error = "the file has no \"objects\" list";
        return 0;
    }
    std::vector<ObjectMapInfo> objects;
    std::set<int32_t> ids;
    const EditorJson& list = doc["objects"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "object record " + std::to_string(i + 1) + ": ";
        ObjectMapInfo r;
        if (std::string bad = editor_json::fromJson(list[i], r); !bad.empty()) {
            error = where + bad;
            return 0;
        }
        // The id test runs first, so only positive ids enter the set; insert() reports false in
        // `second` for one already seen.
        if (r.idObject <= 0 || !ids.insert(r.idObject).second) {
            error = where + "object id " + std::to_string(r.idObject) + " is below 1 or repeated";
            return 0;
        }
        if (std::string bad = editor_json::checkValues(r); !bad.empty()) {
            error = where + bad;
            return 0;
        }
        if (r.isExist && (r.idClassified < 0 || !Resources::exists(PrefabMap::resourcePath(r.idClassified)))) {
            error = where + "item id " + std::to_string(r.idClassified) + " is unknown";
            return 0;
        }
        objects.push_back(r);
    }
    // Stays empty when the document has no thumbnail, and is handed to the save either way.
    std::string png;
    if (doc.contains("thumbnail")) {
        if (!doc["thumbnail"].is_string() || !unbase64(doc["thumbnail"].get<std::string>(), png)) {
            error = "the thumbnail is not base64 text";
            return 0;
        }
        if (std::string bad = checkThumbnailPng(png); !bad.empty()) {
            error = bad;
            return 0;
        }
    }
    // A new map of this player's: a fresh id, no best score of theirs yet.
    const int32_t id = GameDataEditorMode::nextMapId();
    // The id, deleted flag and score from the document are replaced, so importing an export of map
    // 5 makes a separate map beside it.
    record.id = id;
    record.isDelete = false;
    record.bestScore = 0;
    GameDataEditorMode::Save save(id);
    save.objects(objects);
    save.wholeObjectFile(true);
    save.record(record);
    save.thumbnail(png);
    if (!save.commit()) {
        error = "the map could not be written";
        return -1;
    }
    // Reached only after a successful commit, so the number moves on once the map is stored: map 7
    // sets it to 8.
    GameDataEditorMode::setLevelCurrent(id + 1);
    return id;
}

// The record is marked before the files go, so if marking fails the objects and thumbnail are
// still there. Deleting the same id twice returns false the second time, because findListed passes
// over deleted records.
bool deleteMap(int32_t id) {
    const std::vector<LevelEditor> maps = GameDataEditorMode::GetLevelEditor();
    if (!findListed(maps, id)) return false;
    if (!GameDataEditorMode::MarkMapDeleted(id)) return false;
    GameDataEditorMode::DeleteLevelEditorData(id);
    return true;
}

const char* mapsUsage() {
    return "usage: tumbledoll maps [--data-dir DIR] list [--json]\n"
           "       tumbledoll maps [--data-dir DIR] export ID FILE\n"
           "       tumbledoll maps [--data-dir DIR] import FILE\n"
           "       tumbledoll maps [--data-dir DIR] delete ID\n"
           "The saved editor maps. list: every map not deleted (id, name, best score, whether it\n"
           "can be played, its doll and doll position, objects, whether it has a thumbnail);\n"
           "export: one shareable file with the map record, its objects and its thumbnail;\n"
           "import: checks such a file and stores it as a new map (a new id, best score 0),\n"
           "never over an existing map; delete: the map's files go, its record stays as a\n"
           "tombstone (ids are never reused).\n"
           "exit status: 0 done, 1 no such map, 2 a usage error or a file that is not a valid\n"
           "map (nothing written), 3 the files could not be written\n";
}

int runMapsCommand(const std::vector<std::string>& argsIn) {
    // Saves the folder override on entry and puts it back in the destructor, so every return path,
    // --help included, leaves the caller's setting as it was.
    struct KeepOverride {
        fs::path before = Paths::dataDirOverride();
        ~KeepOverride() { Paths::setDataDirOverride(before); }
    } keep;
    std::vector<std::string> args;
    for (size_t i = 0; i < argsIn.size(); ++i) {
        const std::string& a = argsIn[i];
        if (a == "--help" || a == "-h") {
            std::cout << mapsUsage();
            return 0;
        }
        // Options are picked out of the whole argument list first, so --data-dir may also follow
        // the action. The ++i consumes its value, and a later one replaces an earlier one.
        if (a == "--data-dir") {
            if (i + 1 >= argsIn.size() || argsIn[i + 1].empty()) {
                std::cerr << "maps: --data-dir needs a folder\n";
                return 2;
            }
            Paths::setDataDirOverride(argsIn[++i]);
            continue;
        }
        args.push_back(a);
    }
    auto usage = [](const std::string& why) {
        std::cerr << "maps: " << why << "\n" << mapsUsage();
        return 2;
    };
    if (args.empty()) return usage("an action is needed");
    // The files' faults (set aside, skipped records) are told on stderr, never mixed with output.
    log::setConsoleEcho(false);
    LogCapture logs;
    // Prints the captured errors and turns the console echo back on. Each return after this point
    // has to call it first, or the echo would stay off for the rest of the process.
    auto tellFaults = [&] {
        for (const auto& l : logs.lines())
            if (l.level == LogLevel::Error) std::cerr << l.text << "\n";
        log::setConsoleEcho(true);
    };
    const std::string& action = args[0];
    int status = 0;
    if (action == "list") {
        bool json = false;
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--json") json = true;
            else return tellFaults(), usage("unknown option " + args[i]);
        }
        const std::vector<MapSummary> maps = listMaps();
        if (json) {
            EditorJson out = EditorJson::array();
            for (const MapSummary& s : maps) {
                EditorJson j = EditorJson::object();
                j["id"] = s.record.id;
                j["name"] = s.record.name;
                j["bestScore"] = s.record.bestScore;
                j["playable"] = s.record.canPlay;
                j["doll"] = static_cast<int32_t>(s.record.doll);
                // Taken from the record's own JSON form, so the position has the same shape here
                // as in an exported file.
                j["posDoll"] = editor_json::toJson(s.record)["posDoll"];
                j["objects"] = s.objects;
                j["skippedRecords"] = s.skipped;
                j["nextObjectId"] = s.nextObjectId;
                j["thumbnail"] = s.thumbnail;
                j["galleryY"] = s.galleryY;
                out.push_back(j);
            }
            std::cout << out.dump(2) << "\n";
        } else {
            // The widths are minimums: a longer name pushes the rest of its row to the right and
            // is not cut.
            std::printf("%-6s %-24s %12s %-8s %-4s %-8s %-9s\n", "id", "name", "best", "playable", "doll", "objects",
                        "thumbnail");
            for (const MapSummary& s : maps)
                std::printf("%-6d %-24s %12lld %-8s %-4d %-8d %-9s\n", s.record.id, s.record.name.c_str(),
                            static_cast<long long>(s.record.bestScore), s.record.canPlay ? "yes" : "no",
                            static_cast<int>(s.record.doll), s.objects, s.thumbnail ? "yes" : "no");
        }
    } else if (action == "export") {
        int32_t id = 0;
        // The comma operator runs tellFaults() first and then returns usage()'s value, 2.
        if (args.size() != 3 || !parseId(args[1], id)) return tellFaults(), usage("export needs a map id and a file");
        std::string error;
        const std::string doc = exportMap(id, error);
        if (doc.empty()) {
            tellFaults();
            std::cerr << "maps: " << error << "\n";
            return 1;
        }
        std::string why;
        if (!safe_file::writeAtomic(args[2], doc + "\n", &why)) {
            tellFaults();
            std::cerr << "maps: cannot write " << args[2] << ": " << why << "\n";
            return 3;
        }
        std::cout << "map " << id << " exported to " << args[2] << "\n";
    } else if (action == "import") {
        if (args.size() != 2) return tellFaults(), usage("import needs a file");
        std::string text, why;
        switch (safe_file::read(args[1], kMaxShareBytes, text, &why)) {
            case safe_file::ReadStatus::Ok: break;
            case safe_file::ReadStatus::Missing:
                tellFaults();
                std::cerr << "maps: " << args[1] << " does not exist\n";
                return 2;
            case safe_file::ReadStatus::TooLarge:
            case safe_file::ReadStatus::Error:
                tellFaults();
                std::cerr << "maps: cannot import " << args[1] << ": " << why << "\n";
                return 2;
        }
        std::string error;
        const int32_t id = importMap(text, error);
        if (id <= 0) {
            tellFaults();
            std::cerr << "maps: cannot import " << args[1] << ": " << error << "\n";
            return id < 0 ? 3 : 2;
        }
        std::cout << "imported as map " << id << "\n";
    } else if (action == "delete") {
        int32_t id = 0;
        if (args.size() != 2 || !parseId(args[1], id)) return tellFaults(), usage("delete needs a map id");
        if (!deleteMap(id)) {
            tellFaults();
            std::cerr << "maps: no map " << id << "\n";
            return 1;
        }
        std::cout << "map " << id << " deleted\n";
    } else {
        return tellFaults(), usage("unknown action " + action);
    }
    // A successful action can have captured errors too, such as objects left out of an export;
    // they are shown here and the status stays 0.
    tellFaults();
    return status;
}

}  // namespace td
