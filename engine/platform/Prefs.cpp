#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/Paths.h"

namespace td {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
    "CHECK(kind IN ('int','float','text')), value NOT NULL)";

enum Stmt { SEL, UPSERT, DEL, DEL_ALL, LIST, STMT_COUNT };

constexpr const char* kStmtSql[STMT_COUNT] = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, value FROM prefs ORDER BY key",
};

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt[STMT_COUNT] = {};
    fs::path file;       // empty while closed, or when kept in memory only
    bool opened = false;  // open() done (lazily or explicitly)
};

Store& store() {
    static Store s;
    return s;
}

void closeDb(Store& s) {
    for (auto*& st : s.stmt) {
        if (st) sqlite3_finalize(st);
        st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_CANTOPEN ||
           rc == SQLITE_IOERR;
}

// Opens `file` as a store: WAL, the table, the kept statements, and a quick check.
// Returns an explanation on failure (the handle is closed then).
std::string tryOpen(Store& s, const std::string& file) {
    int rc = sqlite3_open_v2(file.c_str(), &s.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](const char* what) {
        std::string msg = std::string(what) + ": " +
                          (s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc));
        closeDb(s);
        return msg;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_busy_timeout(s.db, 2000);
    // WAL with synchronous=NORMAL: each commit reaches the OS before the call returns
    // (survives a killed process) without an fsync per write.
    if (file != ":memory:") {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(s.db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        bool wal = rc == SQLITE_ROW &&
                   std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                        ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                        : "") == "wal";
        sqlite3_finalize(st);
        if (!wal) return fail("journal mode");
    }
    if (sqlite3_exec(s.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("synchronous");
    if (sqlite3_exec(s.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("schema");
    {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &st, nullptr);
        bool ok = false;
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            ok = t && std::string_view(reinterpret_cast<const char*>(t)) == "ok";
        }
        sqlite3_finalize(st);
        if (!ok) return fail("integrity check");
    }
    for (int i = 0; i < STMT_COUNT; ++i) {
        if (sqlite3_prepare_v3(s.db, kStmtSql[i], -1, SQLITE_PREPARE_PERSISTENT, &s.stmt[i],
                               nullptr) != SQLITE_OK)
            return fail("table layout");
    }
    return {};
}

std::string timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves a broken store (and its WAL files) out of the way, never over another file.
void setAside(const fs::path& file, const std::string& why) {
    std::error_code ec;
    std::string base = file.string() + ".corrupt-" + timestamp();
    fs::path target = base;
    for (int n = 1; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) {
        // Could not move it: remove it rather than keep failing on every start.
        std::error_code ec2;
        fs::remove_all(file, ec2);
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file.string() + suffix;
        std::error_code e;
        if (fs::exists(side, e)) fs::rename(side, target.string() + suffix, e);
        if (e) fs::remove(side, e);
    }
    log::error("Preferences file " + file.string() + " could not be used (" + why +
               "); set aside as " + target.string() + ", starting a fresh one");
}

bool openIn(Store& s, const fs::path& dir) {
    closeDb(s);
    s.opened = true;
    s.file.clear();
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / "prefs.db";
    std::string why = tryOpen(s, file.string());
    if (why.empty()) {
        s.file = file;
        return true;
    }
    if (fs::exists(file, ec) || fs::is_symlink(file, ec)) {
        setAside(file, why);
        why = tryOpen(s, file.string());
        if (why.empty()) {
            s.file = file;
            return true;
        }
    }
    // No file can be made here: keep this run's values in memory so the game stays
    // consistent, and say so once.
    log::error("Preferences cannot be stored in " + dir.string() + " (" + why +
               "); this run keeps them in memory only");
    tryOpen(s, ":memory:");
    return false;
}

Store& ready() {
    Store& s = store();
    if (!s.opened) openIn(s, Paths::dataDir());
    return s;
}

// Runs one kept statement to completion. A store found broken mid-run is set aside
// and replaced, and the statement is tried once more on the fresh file.
template <class Bind, class Row>
bool run(Stmt which, Bind&& bind, Row&& row) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Store& s = ready();
        sqlite3_stmt* st = s.stmt[which];
        if (!st) return false;
        bind(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) return true;
        std::string msg = sqlite3_errmsg(s.db);
        if (attempt == 0 && isCorruption(rc) && !s.file.empty()) {
            fs::path file = s.file;
            closeDb(s);
            setAside(file, msg);
            openIn(s, file.parent_path());
            continue;
        }
        log::errorOnce(std::string("Preferences: ") + msg);
        return false;
    }
    return false;
}

void bindKey(sqlite3_stmt* st, std::string_view key) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Reads a stored entry's kind and value, or false when the key is absent.
bool fetch(std::string_view key, Prefs::Kind& kind, sqlite3_int64& i, double& d,
           std::string* text) {
    bool found = false;
    run(SEL, [&](sqlite3_stmt* st) { bindKey(st, key); },
        [&](sqlite3_stmt* st) {
            const unsigned char* k = sqlite3_column_text(st, 0);
            if (!k || !Prefs::parseKind(reinterpret_cast<const char*>(k), kind)) return;
            int type = sqlite3_column_type(st, 1);
            switch (kind) {
                case Prefs::Kind::Int:
                    if (type != SQLITE_INTEGER) return;
                    i = sqlite3_column_int64(st, 1);
                    break;
                case Prefs::Kind::Float:
                    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return;
                    d = sqlite3_column_double(st, 1);
                    break;
                case Prefs::Kind::Text:
                    if (text) {
                        const unsigned char* v = sqlite3_column_text(st, 1);
                        int n = sqlite3_column_bytes(st, 1);
                        text->assign(v ? reinterpret_cast<const char*>(v) : "",
                                     static_cast<size_t>(n));
                    }
                    break;
            }
            found = true;
        });
    return found;
}

void upsert(std::string_view key, Prefs::Kind kind, auto bindValue) {
    run(UPSERT,
        [&](sqlite3_stmt* st) {
            bindKey(st, key);
            sqlite3_bind_text(st, 2, Prefs::kindName(kind), -1, SQLITE_STATIC);
            bindValue(st);
        },
        [](sqlite3_stmt*) {});
}

std::string floatText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
    return std::string(buf, r.ptr);
}

}  // namespace

bool Prefs::open(const fs::path& dir) {
    Store& s = store();
    return openIn(s, dir);
}

void Prefs::close() {
    Store& s = store();
    closeDb(s);
    s.file.clear();
    s.opened = false;
}

fs::path Prefs::filePath() { return store().file; }

int32_t Prefs::getInt(std::string_view key, int32_t defaultValue) {
    Kind kind;
    sqlite3_int64 i = 0;
    double d = 0;
    if (!fetch(key, kind, i, d, nullptr) || kind != Kind::Int) return defaultValue;
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(i);
}

void Prefs::setInt(std::string_view key, int32_t value) {
    upsert(key, Kind::Int, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 3, value); });
}

float Prefs::getFloat(std::string_view key, float defaultValue) {
    Kind kind;
    sqlite3_int64 i = 0;
    double d = 0;
    if (!fetch(key, kind, i, d, nullptr) || kind != Kind::Float) return defaultValue;
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(d);
}

void Prefs::setFloat(std::string_view key, float value) {
    // SQLite keeps a NaN as NULL, which the table refuses; a non-finite value is
    // never a real preference, so it is refused here with one line.
    if (!std::isfinite(value)) {
        log::errorOnce("Preferences: refused a non-finite value for " + std::string(key));
        return;
    }
    upsert(key, Kind::Float, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    Kind kind;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string text;
    if (!fetch(key, kind, i, d, &text) || kind != Kind::Text) return std::string(defaultValue);
    return text;
}

void Prefs::setString(std::string_view key, std::string_view value) {
    upsert(key, Kind::Text, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool Prefs::hasKey(std::string_view key) {
    bool found = false;
    run(SEL, [&](sqlite3_stmt* st) { bindKey(st, key); }, [&](sqlite3_stmt*) { found = true; });
    return found;
}

void Prefs::deleteKey(std::string_view key) {
    run(DEL, [&](sqlite3_stmt* st) { bindKey(st, key); }, [](sqlite3_stmt*) {});
}

void Prefs::deleteAll() {
    run(DEL_ALL, [](sqlite3_stmt*) {}, [](sqlite3_stmt*) {});
}

std::vector<Prefs::Entry> Prefs::list() {
    std::vector<Entry> out;
    run(LIST, [](sqlite3_stmt*) {},
        [&](sqlite3_stmt* st) {
            Entry e;
            const unsigned char* k = sqlite3_column_text(st, 0);
            int kn = sqlite3_column_bytes(st, 0);
            e.key.assign(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(kn));
            const unsigned char* kind = sqlite3_column_text(st, 1);
            if (!kind || !parseKind(reinterpret_cast<const char*>(kind), e.kind)) return;
            if (e.kind == Kind::Float) {
                e.value = floatText(sqlite3_column_double(st, 2));
            } else {
                const unsigned char* v = sqlite3_column_text(st, 2);
                int n = sqlite3_column_bytes(st, 2);
                e.value.assign(v ? reinterpret_cast<const char*>(v) : "", static_cast<size_t>(n));
            }
            out.push_back(std::move(e));
        });
    return out;
}

bool Prefs::get(std::string_view key, Entry& out) {
    Kind kind;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string text;
    if (!fetch(key, kind, i, d, &text)) return false;
    out.key = std::string(key);
    out.kind = kind;
    switch (kind) {
        case Kind::Int: out.value = std::to_string(i); break;
        case Kind::Float: out.value = floatText(d); break;
        case Kind::Text: out.value = std::move(text); break;
    }
    return true;
}

const char* Prefs::kindName(Kind kind) {
    switch (kind) {
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::Text: return "text";
    }
    return "int";
}

bool Prefs::parseKind(std::string_view name, Kind& out) {
    if (name == "int") out = Kind::Int;
    else if (name == "float") out = Kind::Float;
    else if (name == "text") out = Kind::Text;
    else return false;
    return true;
}

}  // namespace td
