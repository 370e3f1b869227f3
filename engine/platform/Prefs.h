#pragma once
// The preference store: integers, floats and texts under text keys, in one SQLite
// file ("prefs.db" in the data folder). Every write is committed before the call
// returns; in WAL mode with synchronous=NORMAL a committed write survives the
// process being killed (only a power loss may drop the last few commits), and a
// write costs one short transaction on kept prepared statements, so it is cheap
// enough to do every frame. A key stored with another kind reads as the default.
// A file that cannot be opened or read as a store is set aside
// ("prefs.db.corrupt-<timestamp>") with an error line, and a fresh one is made.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class Prefs {
public:
    enum class Kind { Int, Float, Text };

    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        std::string value;  // as text: integers and floats in invariant digits
    };

    // Opens (or re-opens) the store in `dir`. Without a call, the first use opens
    // the store in Paths::dataDir(). Returns false when no file could be made there
    // at all: the run then keeps its values in memory only (with an error line).
    static bool open(const std::filesystem::path& dir);
    // Closes the file; the next use opens it again lazily.
    static void close();
    // The file in use (empty while closed).
    static std::filesystem::path filePath();

    static int32_t getInt(std::string_view key, int32_t defaultValue = 0);
    static void setInt(std::string_view key, int32_t value);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static void setFloat(std::string_view key, float value);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static void setString(std::string_view key, std::string_view value);

    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Every stored entry, ordered by key.
    static std::vector<Entry> list();
    // The kind and value of one key, if stored.
    static bool get(std::string_view key, Entry& out);

    static const char* kindName(Kind kind);  // "int", "float", "text"
    static bool parseKind(std::string_view name, Kind& out);
};

}  // namespace td
