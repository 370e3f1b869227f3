#include "engine/platform/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/Paths.h"

namespace td {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with. decode() relies on that to check the value against its kind.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
    "CHECK(kind IN ('int','float','text')), value NOT NULL)";
// The lock wait used while the store is failing. It is far shorter than the normal busyMs, so a
// retry against a file that is still locked hardly delays the caller.
constexpr int kRetryBusyMs = 50;

enum Stmt { SEL, UPSERT, DEL, DEL_ALL, LIST, BEGIN, COMMIT, ROLLBACK, STMT_COUNT };

// Indexed by Stmt, so both lists must keep the same order. BEGIN IMMEDIATE takes the write lock at
// once, so a locked file shows up before the first change and not halfway through.
constexpr const char* kStmtSql[STMT_COUNT] = {
    "SELECT kind, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, kind, value FROM prefs ORDER BY key",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Only the member that matches `kind` carries the value; the others keep their defaults.
struct Value {
    Prefs::Kind kind = Prefs::Kind::Int;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string text;
};
using Slot = std::optional<Value>;  // nullopt: deleted

// What went wrong with the file: its content (set it aside) or anything else (wait).
enum class Fault { None, Corrupt, Unavailable };

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt[STMT_COUNT] = {};
    fs::path dir;         // the store's folder (empty in memory or while closed)
    fs::path file;        // the file in use; empty while it cannot be used
    bool opened = false;  // open() done (lazily or explicitly)
    bool memory = false;
    // Writes the file has not taken yet, and whether a deleteAll is among them.
    std::map<std::string, Slot, std::less<>> pending;
    bool pendingWipe = false;
    // The values last seen in the file: what reads fall back on while it cannot be read.
    std::map<std::string, Value, std::less<>> known;
    bool failing = false;  // writes or reads are failing; retried at nextTry
    Clock::time_point nextTry{};
    std::string lastError;
    std::vector<Prefs::Notice> notices;
    int busyMs = 2000;
    int retryMs = 2000;
    // Open transactions, outermost first: each one's writes and its after-commit calls.
    struct Level {
        std::map<std::string, Slot, std::less<>> writes;
        std::vector<std::function<void()>> after;
    };
    std::vector<Level> staged;
    Prefs::WriteHook hook = nullptr;
    // Statements run against the file, for benchmarks and tests (never reset).
    uint64_t fileWrites = 0, fileReads = 0;
};

Store& store() {
    static Store s;
    return s;
}

// The low byte of an extended code is its primary code: 779 (SQLITE_CORRUPT_INDEX) & 0xff is 11,
// SQLITE_CORRUPT. Everything else comes out as Unavailable, even SQLITE_OK, so call it only with a
// failure.
Fault classify(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? Fault::Corrupt : Fault::Unavailable;
}

// Statements are finalized before the connection, because sqlite3_close_v2 keeps a connection
// alive while statements remain. Pending and known values stay, so this can be followed by a
// reconnect.
void closeDb(Store& s) {
    for (auto*& st : s.stmt) {
        if (st) sqlite3_finalize(st);
        st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.file.clear();
}

// sqlite3_errmsg describes the latest call on the connection. When another call, such as a
// ROLLBACK, has come in between, the codes may differ and the general text for `rc` is used.
std::string errText(sqlite3* db, int rc) {
    if (db && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

struct Outcome {
    Fault fault = Fault::None;
    std::string why;
};

// One row of the table (kind and value columns at `k` and `v`), or nothing with the
// reason when the row breaks the table's rules.
std::optional<Value> decode(sqlite3_stmt* st, int k, int v, std::string& why) {
    Value out;
    const unsigned char* kind = sqlite3_column_text(st, k);
    // The kind is checked again although the schema has a CHECK, since CREATE TABLE IF NOT EXISTS
    // leaves an existing table with looser rules as it is.
    if (!kind || !Prefs::parseKind(reinterpret_cast<const char*>(kind), out.kind)) {
        why = std::string("unknown kind \"") + (kind ? reinterpret_cast<const char*>(kind) : "") + "\"";
        return std::nullopt;
    }
    const int type = sqlite3_column_type(st, v);
    switch (out.kind) {
        case Prefs::Kind::Int:
            if (type != SQLITE_INTEGER) {
                why = "an int that is not an integer";
                return std::nullopt;
            }
            out.i = sqlite3_column_int64(st, v);
            break;
        case Prefs::Kind::Float:
            // An integer is accepted as a float, so a stored 2 reads as 2.0. The reverse does not
            // hold: an int row with 2.0 is refused above.
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
                why = "a float that is not a number";
                return std::nullopt;
            }
            out.d = sqlite3_column_double(st, v);
            break;
        case Prefs::Kind::Text: {
            if (type == SQLITE_NULL) {
                why = "a text without a value";
                return std::nullopt;
            }
            const unsigned char* t = sqlite3_column_text(st, v);
            // The length comes from sqlite3_column_bytes, so text with embedded zero bytes is kept
            // whole. It is asked for after sqlite3_column_text, which may convert the value and
            // change its size.
            out.text.assign(t ? reinterpret_cast<const char*>(t) : "",
                            static_cast<size_t>(sqlite3_column_bytes(st, v)));
            break;
        }
    }
    return out;
}

std::string columnText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return std::string(t ? reinterpret_cast<const char*>(t) : "",
                       static_cast<size_t>(sqlite3_column_bytes(st, col)));
}

void reportBadRow(const std::string& key, const std::string& why) {
    std::string shown = key.size() > 80 ? key.substr(0, 80) + "..." : key;
    log::errorOnce("Preferences: skipped the stored row \"" + shown + "\" (" + why + ")");
}

// Opens `file` as a store: WAL, the table, a quick check, the kept statements.
Outcome connect(Store& s, const fs::path& file) {
    closeDb(s);
    std::error_code ec;
    // A folder or device under this name can never become a database. Reporting it as Corrupt
    // makes attach() move it aside, where Unavailable would only lead to endless retries.
    if (file != ":memory:" && fs::exists(file, ec) && !fs::is_regular_file(file, ec))
        return {Fault::Corrupt, "not a file"};
    int rc = sqlite3_open_v2(file.c_str(), &s.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The message is taken before closeDb(), as it belongs to the connection. sqlite3_open_v2
    // usually leaves a handle even when it fails, so a failed open goes through here as well.
    auto fail = [&](const char* what, int code, Fault f) {
        Outcome o{f, std::string(what) + ": " + errText(s.db, code)};
        closeDb(s);
        return o;
    };
    if (rc != SQLITE_OK) return fail("open", rc, classify(rc));
    sqlite3_extended_result_codes(s.db, 1);
    // A reconnect during a failure starts with the short wait; leaveFailing() sets the normal one
    // again.
    sqlite3_busy_timeout(s.db, s.failing ? kRetryBusyMs : s.busyMs);
    if (file != ":memory:") {
        // WAL with synchronous=NORMAL: each commit reaches the OS before the call returns
        // (survives a killed process) without an fsync per write. A read-only file cannot
        // switch; it stays readable and its writes fail (and are held).
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(s.db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_READONLY && (rc & 0xff) != SQLITE_READONLY)
            return fail("journal mode", rc, classify(rc));
        sqlite3_exec(s.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    rc = sqlite3_exec(s.db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("schema", rc, classify(rc));
    {
        // Rows that break CHECK or NOT NULL are reported here too; they are skipped
        // when read, not a reason to give up the store.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &st, nullptr);
        std::string problem;
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            std::string line = columnText(st, 0);
            // rfind with position 0 is a prefix test. Lines about broken constraints are passed
            // over, and the first line of another sort is kept as the reason.
            if (line == "ok" || line.rfind("CHECK constraint failed", 0) == 0 ||
                line.rfind("NULL value in", 0) == 0)
                continue;
            if (problem.empty()) problem = line;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) return fail("integrity check", rc, classify(rc));
        if (!problem.empty()) {
            closeDb(s);
            return {Fault::Corrupt, "integrity check: " + problem};
        }
    }
    // Preparing every statement now also proves the table's columns: a prefs table without `kind`
    // fails here, before a read or write depends on it.
    for (int i = 0; i < STMT_COUNT; ++i) {
        rc = sqlite3_prepare_v3(s.db, kStmtSql[i], -1, SQLITE_PREPARE_PERSISTENT, &s.stmt[i], nullptr);
        if (rc != SQLITE_OK) {
            // A database whose prefs table has other columns is not this game's store.
            const Fault f = (rc & 0xff) == SQLITE_ERROR ? Fault::Corrupt : classify(rc);
            return fail("table layout", rc, f);
        }
    }
    // Set last, so a non-empty s.file means that all checks passed and all statements are ready.
    s.file = file;
    return {};
}

// Reads the whole table into `known` (the fallback for failing reads), reporting the
// rows that break the table's rules.
void loadKnown(Store& s) {
    s.known.clear();
    sqlite3_stmt* st = s.stmt[LIST];
    if (!st) return;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key = columnText(st, 0), why;
        if (auto v = decode(st, 1, 2, why)) s.known[key] = std::move(*v);
        else reportBadRow(key, why);
    }
    // The reset ends the read transaction. A statement left open would hold back WAL checkpoints.
    sqlite3_reset(st);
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
    // Two stores set aside within one second get "-1", "-2" and so on. The symlink test is needed
    // because exists() is false for a link whose target is gone.
    for (int n = 1; fs::exists(target, ec) || fs::is_symlink(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec) {
        // Could not move it: remove it rather than keep failing on every start.
        std::error_code ec2;
        fs::remove_all(file, ec2);
    }
    // The WAL may hold commits that the main file lacks, so it moves along under the matching
    // name. If it stayed behind, SQLite would find it next to the new prefs.db; one that cannot be
    // moved is therefore removed.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file.string() + suffix;
        std::error_code e;
        if (fs::exists(side, e)) fs::rename(side, target.string() + suffix, e);
        if (e) fs::remove(side, e);
    }
    log::error("Preferences file " + file.string() + " could not be used (" + why + "); set aside as " +
               target.string());
}

// Best effort: a failure is not reported. It also takes a folder, whose sync makes a rename inside
// it last through a power loss.
void syncPath(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// True when `file` opens read-only and passes the quick check.
bool usableCopy(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_stmt* st = nullptr;
        // Stricter than connect(): the first row must be "ok", so a backup with rows that break a
        // constraint is not used either.
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_ROW && columnText(st, 0) == "ok";
        sqlite3_finalize(st);
        ok = ok && sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 1", -1, &st, nullptr) ==
                       SQLITE_OK;
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return ok;
}

// A damaged store: set it aside, put the backup in its place when there is a usable
// one, and open the result. The player hears about it once.
bool recover(Store& s, const fs::path& file, const std::string& why) {
    // The connection must be closed before the file is moved, or SQLite would go on working on the
    // renamed file.
    closeDb(s);
    setAside(file, why);
    const fs::path bak = file.string() + ".bak";
    bool restored = false;
    if (usableCopy(bak)) {
        // The backup is copied, not moved, so it remains for another time. Copying under a
        // temporary name and renaming means a crash midway leaves no half-written prefs.db.
        const fs::path tmp = file.string() + ".restore";
        std::error_code ec;
        fs::copy_file(bak, tmp, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
            syncPath(tmp);
            fs::rename(tmp, file, ec);
        }
        if (ec) fs::remove(tmp, ec);
        else restored = true;
    }
    // With nothing restored, prefs.db no longer exists and this call creates an empty one.
    Outcome o = connect(s, file);
    // A restored copy can still fail connect()'s own checks. It is then set aside too, and the
    // second connect() starts fresh, so there is no loop.
    if (o.fault == Fault::Corrupt && restored) {
        setAside(file, o.why);
        restored = false;
        o = connect(s, file);
    }
    if (o.fault != Fault::None) {
        s.lastError = o.why;
        return false;
    }
    // `known` now mirrors the backup, or is empty for a fresh store. Pending changes are
    // untouched, and flushPending() writes them in its second attempt.
    loadKnown(s);
    if (restored) {
        log::error("Preferences restored from the backup " + bak.string());
        s.notices.push_back(Prefs::Notice::RestoredFromBackup);
    } else {
        log::error("Preferences: no usable backup; starting a fresh store");
        s.notices.push_back(Prefs::Notice::StartedFresh);
    }
    return true;
}

// Each failure moves the next retry, but only the first one adds a notice and a log line, so a
// long outage is reported once. Failed reads come here too.
void enterFailing(Store& s, const std::string& why) {
    s.lastError = why;
    s.nextTry = Clock::now() + std::chrono::milliseconds(s.retryMs);
    if (s.failing) return;
    s.failing = true;
    if (s.db) sqlite3_busy_timeout(s.db, kRetryBusyMs);
    s.notices.push_back(Prefs::Notice::CannotSave);
    log::error("Preferences cannot be stored in " + s.dir.string() + " (" + why +
               "); keeping them in memory and trying again");
}

// The error text is cleared even when the store was not failing, since setFloat() can leave one
// behind after refusing a value.
void leaveFailing(Store& s) {
    s.lastError.clear();
    if (!s.failing) return;
    s.failing = false;
    if (s.db) sqlite3_busy_timeout(s.db, s.busyMs);
    log::info("Preferences are stored again");
}

// Opens the file store in s.dir (after a failure too). Returns true when connected.
bool attach(Store& s) {
    // An in-memory database lives only as long as its connection, so it is not reopened: a new one
    // would be empty.
    if (s.memory) return s.db != nullptr;
    if (s.dir.empty()) return false;
    std::error_code ec;
    // An error here is not examined, because opening the file in a missing folder fails next and
    // supplies the reason.
    fs::create_directories(s.dir, ec);
    const fs::path file = s.dir / "prefs.db";
    Outcome o = connect(s, file);
    if (o.fault == Fault::Corrupt) return recover(s, file, o.why);
    if (o.fault == Fault::Unavailable) {
        s.lastError = o.why;
        return false;
    }
    loadKnown(s);
    return true;
}

// A healthy store is due at any time. With retryMs at 2000, a failure at 10 s holds the file back
// until 12 s.
bool retryDue(const Store& s) { return !s.failing || Clock::now() >= s.nextTry; }

// Opens the default folder on first access, and again after close(). `opened` is set before the
// attempt, so when that fails, later calls follow the retry interval and do not start over here.
Store& ready() {
    Store& s = store();
    if (!s.opened) {
        s.opened = true;
        s.dir = Paths::dataDir();
        if (!attach(s)) enterFailing(s, s.lastError);
    }
    return s;
}

// Runs one kept statement to completion; the SQLite result code.
template <class Bind, class Row>
int step(Store& s, Stmt which, Bind&& bind, Row&& row) {
    sqlite3_stmt* st = s.stmt[which];
    // Statements are null while the store is closed. classify() turns this code into Unavailable,
    // so it leads to waiting and not to recovery.
    if (!st) return SQLITE_MISUSE;
    bind(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    // The reset releases the statement's locks and readies it for the next use; clearing the
    // bindings frees the copied key and text. `rc` keeps the result of the last step.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

void bindKey(sqlite3_stmt* st, std::string_view key) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, and the explicit size is needed because a
    // string_view has no guaranteed terminator.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void bindValue(sqlite3_stmt* st, const Value& v) {
    // SQLITE_STATIC skips the copy, which is allowed because kindName() returns string literals.
    sqlite3_bind_text(st, 2, Prefs::kindName(v.kind), -1, SQLITE_STATIC);
    switch (v.kind) {
        case Prefs::Kind::Int: sqlite3_bind_int64(st, 3, v.i); break;
        case Prefs::Kind::Float: sqlite3_bind_double(st, 3, v.d); break;
        case Prefs::Kind::Text:
            sqlite3_bind_text(st, 3, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
            break;
    }
}

// A slot with a value is an upsert, an empty one a delete. Deleting a key that is not in the table
// also ends with SQLITE_DONE, so it counts as success.
int writeOne(Store& s, const std::string& key, const Slot& slot) {
    if (slot) return step(s, UPSERT, [&](sqlite3_stmt* st) { bindKey(st, key); bindValue(st, *slot); },
                          [](sqlite3_stmt*) {});
    return step(s, DEL, [&](sqlite3_stmt* st) { bindKey(st, key); }, [](sqlite3_stmt*) {});
}

// Writes everything pending, in one transaction when there is more than one change.
int writePending(Store& s) {
    auto none = [](sqlite3_stmt*) {};
    // A single statement is a transaction of its own, so BEGIN and COMMIT can be left out.
    if (s.pending.size() == 1 && !s.pendingWipe) {
        auto& [key, slot] = *s.pending.begin();
        return writeOne(s, key, slot);
    }
    int rc = step(s, BEGIN, none, none);
    if (rc != SQLITE_DONE) return rc;
    // The wipe runs first because deleteAll() empties `pending`, so what is there now came later.
    // Set a, deleteAll, set b: the table is emptied, b is written, and only b remains.
    if (s.pendingWipe) rc = step(s, DEL_ALL, none, none);
    for (auto it = s.pending.begin(); rc == SQLITE_DONE && it != s.pending.end(); ++it)
        rc = writeOne(s, it->first, it->second);
    if (rc == SQLITE_DONE) rc = step(s, COMMIT, none, none);
    if (rc != SQLITE_DONE) {
        const int failed = rc;
        // Some errors, such as a full disk, make SQLite roll back by itself. Autocommit is then on
        // again and a second ROLLBACK would only fail.
        if (!sqlite3_get_autocommit(s.db)) step(s, ROLLBACK, none, none);
        return failed;
    }
    return rc;
}

// Hands the pending changes to the file. `force` ignores the retry interval.
bool flushPending(Store& s, bool force) {
    if (s.pending.empty() && !s.pendingWipe) return true;
    if (!force && !retryDue(s)) return false;
    // After a failure the connection is made again: a file or folder made writable, or a
    // lock given up, only shows on a fresh connection.
    if (s.failing && !s.memory) closeDb(s);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!s.db && !attach(s)) {
            enterFailing(s, s.lastError);
            return false;
        }
        const int rc = writePending(s);
        ++s.fileWrites;
        if (rc == SQLITE_DONE) {
            if (s.pendingWipe) s.known.clear();
            for (auto& [key, slot] : s.pending) {
                if (slot) s.known[key] = std::move(*slot);
                else s.known.erase(key);
            }
            s.pending.clear();
            s.pendingWipe = false;
            leaveFailing(s);
            return true;
        }
        const std::string why = errText(s.db, rc);
        if (classify(rc) == Fault::Corrupt && attempt == 0 && !s.memory && !s.file.empty()) {
            const fs::path file = s.file;
            if (recover(s, file, why)) continue;
        }
        enterFailing(s, why);
        return false;
    }
    return false;
}

bool write(std::string_view key, Slot value) {
    Store& s = ready();
    if (!s.staged.empty()) {
        s.staged.back().writes[std::string(key)] = std::move(value);
        if (s.hook) s.hook(key);
        return true;
    }
    if (s.memory) {
        // The throw-away store is the map itself: SQLite's in-memory database would spend
        // some 20 us of transaction set-up and page-cache churn on every write.
        if (value) s.known[std::string(key)] = std::move(*value);
        else if (auto it = s.known.find(key); it != s.known.end()) s.known.erase(it);
        s.lastError.clear();
        if (s.hook) s.hook(key);
        return true;
    }
    s.pending[std::string(key)] = std::move(value);
    const bool ok = flushPending(s, false);
    if (!ok && s.lastError.empty()) s.lastError = "the store is not available";
    if (s.hook) s.hook(key);
    return ok;
}

// A write collected by an open transaction, innermost first.
const Slot* stagedValue(const Store& s, std::string_view key) {
    for (auto level = s.staged.rbegin(); level != s.staged.rend(); ++level)
        if (auto it = level->writes.find(key); it != level->writes.end()) return &it->second;
    return nullptr;
}

const Value* knownValue(const Store& s, std::string_view key) {
    auto it = s.known.find(key);
    return it == s.known.end() ? nullptr : &it->second;
}

// The value of a key as the game sees it: held changes first, then the file, and
// while the file cannot be read, the last values seen in it.
Slot fetch(std::string_view key) {
    Store& s = ready();
    if (const Slot* staged = stagedValue(s, key)) return *staged;
    if (s.memory) {
        const Value* v = knownValue(s, key);
        return v ? Slot(*v) : std::nullopt;
    }
    if (auto it = s.pending.find(key); it != s.pending.end()) return it->second;
    if (s.pendingWipe) return std::nullopt;
    auto fallback = [&]() -> Slot {
        const Value* v = knownValue(s, key);
        return v ? Slot(*v) : std::nullopt;
    };
    // While failing, reads come from memory between retries (a locked file would make
    // every read wait); the last values seen in the file are complete, since the whole
    // table is read when it is opened.
    if (s.failing && !retryDue(s)) return fallback();
    if (!s.db && !attach(s)) {
        enterFailing(s, s.lastError.empty() ? "the store is not available" : s.lastError);
        return fallback();
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        Slot found;
        std::string key0(key), why;
        ++s.fileReads;
        const int rc = step(s, SEL, [&](sqlite3_stmt* st) { bindKey(st, key); },
                            [&](sqlite3_stmt* st) {
                                found = decode(st, 0, 1, why);
                                if (!found) reportBadRow(key0, why);
                            });
        if (rc == SQLITE_DONE) {
            if (s.pending.empty() && !s.pendingWipe) leaveFailing(s);
            if (found) s.known[key0] = *found;
            else s.known.erase(key0);
            return found;
        }
        const std::string err = errText(s.db, rc);
        if (classify(rc) == Fault::Corrupt && attempt == 0 && !s.memory && !s.file.empty()) {
            const fs::path file = s.file;
            if (recover(s, file, err)) continue;
        }
        enterFailing(s, err);
        return fallback();
    }
    return fallback();
}

std::string floatText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
    return std::string(buf, r.ptr);
}

std::string valueText(const Value& v) {
    switch (v.kind) {
        case Prefs::Kind::Int: return std::to_string(v.i);
        case Prefs::Kind::Float: return floatText(v.d);
        case Prefs::Kind::Text: return v.text;
    }
    return {};
}

void resetState(Store& s) {
    if (!s.pending.empty() || s.pendingWipe)
        log::error("Preferences: " + std::to_string(s.pending.size()) +
                   " changes could not be stored and are lost (" + s.lastError + ")");
    if (!s.staged.empty()) {
        log::error("Preferences: the store was closed inside a transaction; its changes are dropped");
        s.staged.clear();
    }
    closeDb(s);
    s.pending.clear();
    s.pendingWipe = false;
    s.known.clear();
    s.failing = false;
    s.lastError.clear();
    s.memory = false;
    s.dir.clear();
}

}  // namespace

bool Prefs::open(const fs::path& dir) {
    Store& s = store();
    resetState(s);
    // Marks the store as open before connecting, so ready() does not switch to the default folder.
    // After a false result the store still works from memory and retries `dir`.
    s.opened = true;
    s.dir = dir;
    if (attach(s)) return true;
    enterFailing(s, s.lastError);
    return false;
}

void Prefs::openInMemory() {
    Store& s = store();
    resetState(s);
    s.opened = true;
    s.memory = true;  // values live in `known` only, no database
}

void Prefs::close() {
    Store& s = store();
    resetState(s);
    s.opened = false;
}

fs::path Prefs::filePath() { return store().file; }
fs::path Prefs::folder() { return store().dir; }
bool Prefs::inMemory() { return store().memory; }

int32_t Prefs::getInt(std::string_view key, int32_t defaultValue) {
    Slot v = fetch(key);
    // Kinds are not converted: a key stored as float or text gives the default here.
    if (!v || v->kind != Kind::Int) return defaultValue;
    // The column holds 64 bits. A stored 3000000000 is above 2147483647 and gives the default,
    // where a plain cast would change the number.
    if (v->i < std::numeric_limits<int32_t>::min() || v->i > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(v->i);
}

bool Prefs::setInt(std::string_view key, int32_t value) {
    return write(key, Value{Kind::Int, value, 0, {}});
}

float Prefs::getFloat(std::string_view key, float defaultValue) {
    Slot v = fetch(key);
    if (!v || v->kind != Kind::Float) return defaultValue;
    // Compared as double before the cast, since converting a value beyond float's range is
    // undefined. A stored 1e39 gives the default.
    if (!std::isfinite(v->d) || std::fabs(v->d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(v->d);
}

bool Prefs::setFloat(std::string_view key, float value) {
    // SQLite keeps a NaN as NULL, which the table refuses; a non-finite value is
    // never a real preference, so it is refused here with one line.
    if (!std::isfinite(value)) {
        log::errorOnce("Preferences: refused a non-finite value for " + std::string(key));
        // Nothing reaches `pending`, so an earlier value of the key stays as it was.
        store().lastError = "not a finite number";
        return false;
    }
    return write(key, Value{Kind::Float, 0, value, {}});
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    Slot v = fetch(key);
    if (!v || v->kind != Kind::Text) return std::string(defaultValue);
    return std::move(v->text);
}

bool Prefs::setString(std::string_view key, std::string_view value) {
    return write(key, Value{Kind::Text, 0, 0, std::string(value)});
}

// True for a value of whatever kind, so a getter for another kind can still return its default.
bool Prefs::hasKey(std::string_view key) { return fetch(key).has_value(); }

bool Prefs::deleteKey(std::string_view key) { return write(key, std::nullopt); }

bool Prefs::deleteAll() {
    Store& s = ready();
    if (!s.staged.empty()) {
        log::error("Preferences: deleteAll refused inside a transaction");
        s.lastError = "inside a transaction";
        return false;
    }
    if (s.memory) {
        s.known.clear();
        return true;
    }
    s.pending.clear();
    s.pendingWipe = true;
    return flushPending(s, false);
}

std::vector<Prefs::Entry> Prefs::list() {
    Store& s = ready();
    std::map<std::string, Value> rows;
    bool fromFile = false;
    if (s.memory) {
        // The map is the whole store (nothing pending, nothing to read).
    } else if (retryDue(s) && (s.db || attach(s))) {
        std::map<std::string, Value> read;
        const int rc = step(s, LIST, [](sqlite3_stmt*) {},
                            [&](sqlite3_stmt* st) {
                                std::string key = columnText(st, 0), why;
                                if (auto v = decode(st, 1, 2, why)) read[key] = std::move(*v);
                                else reportBadRow(key, why);
                            });
        if (rc == SQLITE_DONE) {
            rows = std::move(read);
            s.known = std::map<std::string, Value, std::less<>>(rows.begin(), rows.end());
            fromFile = true;
            if (s.pending.empty() && !s.pendingWipe) leaveFailing(s);
        } else {
            enterFailing(s, errText(s.db, rc));
        }
    } else if (s.lastError.empty()) {
        s.lastError = "the store is not available";
    }
    if (!fromFile) rows = std::map<std::string, Value>(s.known.begin(), s.known.end());
    if (s.pendingWipe) rows.clear();
    for (auto& [key, slot] : s.pending) {
        if (slot) rows[key] = *slot;
        else rows.erase(key);
    }
    for (const auto& level : s.staged)
        for (auto& [key, slot] : level.writes) {
            if (slot) rows[key] = *slot;
            else rows.erase(key);
        }
    std::vector<Entry> out;
    out.reserve(rows.size());
    for (auto& [key, v] : rows) out.push_back(Entry{key, v.kind, valueText(v)});
    return out;
}

bool Prefs::get(std::string_view key, Entry& out) {
    Slot v = fetch(key);
    if (!v) return false;
    out.key = std::string(key);
    out.kind = v->kind;
    out.value = valueText(*v);
    return true;
}

const std::string& Prefs::lastError() { return store().lastError; }

size_t Prefs::pendingCount() {
    const Store& s = store();
    // A held deleteAll counts as one change: deleteAll followed by two new keys gives 3.
    return s.pending.size() + (s.pendingWipe ? 1 : 0);
}

bool Prefs::flush() { return flushPending(ready(), true); }

uint64_t Prefs::fileWrites() { return store().fileWrites; }
uint64_t Prefs::fileReads() { return store().fileReads; }

// Uses store() and not ready(), so it does not open a store that nobody has used. It costs next to
// nothing unless the store is failing and a retry is due.
void Prefs::retryIfDue() {
    Store& s = store();
    if (s.opened && s.failing && retryDue(s)) {
        if (!s.pending.empty() || s.pendingWipe) {
            flushPending(s, false);
        } else {
            // Only reads were failing: a fresh connection shows whether the file is back.
            closeDb(s);
            if (attach(s)) leaveFailing(s);
            else enterFailing(s, s.lastError);
        }
    }
}

fs::path Prefs::backupPath() {
    const Store& s = store();
    return s.dir.empty() || s.memory ? fs::path() : s.dir / "prefs.db.bak";
}

bool Prefs::backup() {
    Store& s = store();
    // Only a healthy store with nothing held is copied, so a good backup is not replaced by one
    // that lacks changes the game already sees.
    if (!s.opened || s.memory || !s.db || s.file.empty() || s.failing || !s.pending.empty() || s.pendingWipe)
        return false;
    const fs::path bak = s.file.string() + ".bak";
    const fs::path tmp = s.file.string() + ".bak.tmp";
    std::error_code ec;
    // Leftovers of an interrupted run go first, as SQLite would apply an old journal to the new
    // temporary file.
    fs::remove(tmp, ec);
    fs::remove(tmp.string() + "-journal", ec);
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(dst, s.busyMs);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", s.db, "main");
        if (b) {
            // -1 copies all pages in one step, so the copy shows a single state of the source.
            // Success is SQLITE_DONE, mapped to SQLITE_OK for the tests below.
            rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(dst);
        }
        // The copy carries the source's WAL flag; as a plain rollback-journal file it
        // is complete in itself and opens read-only anywhere.
        if (rc == SQLITE_OK) rc = sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    // Read before the close, because the message belongs to the connection.
    const std::string why = dst ? sqlite3_errmsg(dst) : sqlite3_errstr(rc);
    sqlite3_close_v2(dst);
    if (rc == SQLITE_OK) {
        syncPath(tmp);
        // The rename replaces the old backup in one step, so until then the earlier one stays
        // usable.
        fs::rename(tmp, bak, ec);
        if (!ec) {
            syncPath(s.dir);
            return true;
        }
    }
    fs::remove(tmp, ec);
    log::errorOnce("Preferences: the backup " + bak.string() + " could not be written (" +
                   (rc == SQLITE_OK ? std::string("rename failed") : why) + ")");
    return false;
}

std::vector<Prefs::Notice> Prefs::takeNotices() {
    std::vector<Notice> out;
    // The swap empties the queue, so each notice is handed out once.
    out.swap(store().notices);
    return out;
}

void Prefs::setBusyTimeout(int milliseconds) {
    Store& s = store();
    s.busyMs = std::max(0, milliseconds);
    // While the store is failing the short wait stays in force; leaveFailing() applies the new
    // value later.
    if (s.db && !s.failing) sqlite3_busy_timeout(s.db, s.busyMs);
}

// Counts from the next failure; a retry time already set does not move.
void Prefs::setRetryInterval(int milliseconds) { store().retryMs = std::max(0, milliseconds); }

// ---- transactions ----

Prefs::Transaction::Transaction() {
    Store& s = ready();
    s.staged.emplace_back();
    depth_ = s.staged.size();
}

Prefs::Transaction::~Transaction() {
    if (done_) return;
    Store& s = store();
    // Dropped: its writes and after-commit calls go with it (a store closed meanwhile
    // has dropped them already).
    if (s.staged.size() == depth_) s.staged.pop_back();
}

bool Prefs::Transaction::commit() {
    if (done_) return true;
    done_ = true;
    Store& s = store();
    if (s.staged.size() != depth_) {
        // The store was closed or reopened meanwhile, or an inner transaction is still
        // open: nothing of this one is left to commit.
        log::error("Preferences: a transaction was committed out of order; its changes are dropped");
        return false;
    }
    Store::Level level = std::move(s.staged.back());
    s.staged.pop_back();
    if (!s.staged.empty()) {
        Store::Level& outer = s.staged.back();
        for (auto& [key, slot] : level.writes) outer.writes[key] = std::move(slot);
        for (auto& fn : level.after) outer.after.push_back(std::move(fn));
        return true;
    }
    bool ok = true;
    if (!level.writes.empty()) {
        if (s.memory) {
            for (auto& [key, slot] : level.writes) {
                if (slot) s.known[key] = std::move(*slot);
                else s.known.erase(key);
            }
            s.lastError.clear();
        } else {
            // Into the pending set as a whole: it goes to the file in one SQLite
            // transaction, now or, while the file refuses writes, on a later retry.
            for (auto& [key, slot] : level.writes) s.pending[key] = std::move(slot);
            ok = flushPending(s, false);
            if (!ok && s.lastError.empty()) s.lastError = "the store is not available";
        }
    }
    for (auto& fn : level.after)
        if (fn) fn();
    return ok;
}

bool Prefs::inTransaction() { return !store().staged.empty(); }

void Prefs::afterCommit(std::function<void()> fn) {
    if (!fn) return;
    Store& s = store();
    if (s.staged.empty()) fn();
    else s.staged.back().after.push_back(std::move(fn));
}

void Prefs::setWriteHook(WriteHook hook) { store().hook = hook; }

// These names are stored in the kind column and listed in the schema's CHECK. Changing one would
// make existing rows undecodable.
const char* Prefs::kindName(Kind kind) {
    switch (kind) {
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::Text: return "text";
    }
    return "int";
}

// The match is exact, including case, and `out` is left alone when the name is unknown.
bool Prefs::parseKind(std::string_view name, Kind& out) {
    if (name == "int") out = Kind::Int;
    else if (name == "float") out = Kind::Float;
    else if (name == "text") out = Kind::Text;
    else return false;
    return true;
}

}  // namespace td
