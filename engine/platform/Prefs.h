#pragma once
// The preference store: integers, floats and texts under text keys, in one SQLite
// file ("prefs.db" in the data folder). Every write is committed before the call
// returns; in WAL mode with synchronous=NORMAL a committed write survives the
// process being killed (only a power loss may drop the last few commits). A write
// is one short transaction on kept prepared statements, still far too dear (and too
// hard on a phone's flash) for every frame: values that change every frame live in
// their owner's memory and are stored on changes of state, pause and exit. A key
// stored with another kind reads as the default.
//
// Faults, by kind:
// - A file that is not a database, or that SQLite reports corrupt, or that holds
//   another table layout, is set aside ("prefs.db.corrupt-<timestamp>") and the
//   last-good backup ("prefs.db.bak") is restored in its place; without a usable
//   backup a fresh store is started. Either way a notice is queued for the player.
// - Anything else (a lock held longer than the busy timeout, an I/O error, a full
//   disk, a read-only file or folder, a file where the folder should be) never
//   touches the file: the write returns false, the value is held in memory (reads
//   see it), and later writes and flush() retry; once the file takes writes again
//   everything held is written. Entering this state queues one notice.
// - A single row that breaks the table's rules (an unknown kind, a value of the
//   wrong type) is skipped with one error line; the rest of the store is used.
//
// Keys that belong together (coins and the item they bought, a best score and its
// coins) are written in a Transaction: its writes reach the file in one SQLite
// commit, all or none of them, and a process killed before the commit leaves every
// key as it was.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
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

    // Things the player should be told about, each queued once when it happens.
    enum class Notice {
        CannotSave,          // writes fail for now; values are kept in memory
        RestoredFromBackup,  // the store was damaged and the last-good backup restored
        StartedFresh,        // the store was damaged and there was no usable backup
    };

    // Opens (or re-opens) the store in `dir`. Without a call, the first use opens
    // the store in Paths::dataDir(). Returns false when the file cannot be used right
    // now (the reason is in lastError()); the run then holds its values in memory and
    // keeps retrying.
    static bool open(const std::filesystem::path& dir);
    // A throw-away store in memory (simulations, benchmarks): nothing reaches a file.
    static void openInMemory();
    // Closes the file; the next use opens it again lazily. Values still held in
    // memory are dropped with an error line (call flush() first to try once more).
    static void close();
    // The file in use (empty while closed, in memory, or while the file is unusable).
    static std::filesystem::path filePath();
    // The folder of the store (empty while closed or in memory).
    static std::filesystem::path folder();
    static bool inMemory();

    static int32_t getInt(std::string_view key, int32_t defaultValue = 0);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    // Writes return true when the value reached the store, false when it is held in
    // memory for a later retry (or was refused: a non-finite float).
    static bool setInt(std::string_view key, int32_t value);
    static bool setFloat(std::string_view key, float value);
    static bool setString(std::string_view key, std::string_view value);

    static bool hasKey(std::string_view key);
    static bool deleteKey(std::string_view key);
    static bool deleteAll();

    // Every stored entry, ordered by key (values held in memory included).
    static std::vector<Entry> list();
    // The kind and value of one key, if stored.
    static bool get(std::string_view key, Entry& out);

    // Why the last call could not use the file ("" when it did).
    static const std::string& lastError();
    // Values waiting in memory for the file to take them.
    static size_t pendingCount();
    // Tries now to write everything held in memory; true when nothing is left.
    static bool flush();
    // Write transactions and single-key reads sent to the file since the process started
    // (the in-memory store sends none): benchmarks and tests count them over frames.
    static uint64_t fileWrites();
    static uint64_t fileReads();
    // Retries held values if the retry interval has passed (cheap to call every frame).
    static void retryIfDue();
    // Copies the store to "prefs.db.bak" beside it with SQLite's online backup (to a
    // temporary file that is renamed over the old backup). Only a healthy file store
    // with nothing held in memory is copied; false otherwise or on failure.
    static bool backup();
    static std::filesystem::path backupPath();
    // The notices queued since the last call.
    static std::vector<Notice> takeNotices();

    // How long a locked store is waited for before a call fails (default 2000 ms;
    // while failing, retries wait at most 50 ms so frames do not stall).
    static void setBusyTimeout(int milliseconds);
    // How often held values are retried by later writes (default 2000 ms).
    static void setRetryInterval(int milliseconds);

    static const char* kindName(Kind kind);  // "int", "float", "text"
    static bool parseKind(std::string_view name, Kind& out);

    // Several writes made as one. While a transaction is open, writes (and deletes)
    // are collected, and reads see them; commit() hands them all to the file in one
    // SQLite transaction (or, when the file cannot take writes now, holds them all in
    // memory and retries them together). A transaction that ends without commit()
    // drops its writes. Transactions nest: an inner commit adds its writes to the
    // outer one, and only the outermost reaches the file. Scoped: open and close in
    // the same block, innermost first. deleteAll() is refused inside one.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // True when the writes reached the store (or, nested, the outer transaction);
        // false when they are held in memory for a retry. A second call does nothing.
        bool commit();

    private:
        size_t depth_;
        bool done_ = false;
    };
    static bool inTransaction();
    // Runs `fn` once the open transactions have committed (dropped with them when they
    // do not), or at once outside a transaction: events that announce a stored value
    // wait until it is stored.
    static void afterCommit(std::function<void()> fn);

    // Called with the key after every write the store accepts (collected in a
    // transaction, or handed to the file): a seam for tests that kill the process at a
    // chosen write. nullptr removes it.
    using WriteHook = void (*)(std::string_view key);
    static void setWriteHook(WriteHook hook);
};

}  // namespace td
