// The preference store against real SQLite files in a scratch folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/PrefsCommand.h"

namespace fs = std::filesystem;
using td::Prefs;

namespace {

// Prefs is used through static calls, so one open store is shared by the whole process. The
// fixture gives each test its own folder and a freshly opened store there, and closes it before
// the folder goes.
class PrefsTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The counter separates the tests of one process and the process id separates test
        // processes running side by side, for example td-prefs-4321-0 and then td-prefs-4321-1.
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("td-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a run that died before TearDown may have left a folder of the
        // same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(Prefs::open(dir));
    }
    void TearDown() override {
        // Closing comes first so that SQLite has let go of the database and its side files before
        // they are deleted.
        Prefs::close();
        fs::remove_all(dir);
    }
    int setAsideCount() const {
        int n = 0;
        // rfind with position 0 can match at the start of the name alone, which makes it a
        // starts-with test.
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++n;
        return n;
    }
    void writeFile(const std::string& bytes) const {
        std::ofstream(dir / "prefs.db", std::ios::binary) << bytes;
    }
};

TEST_F(PrefsTest, ValuesSurviveReopenAndKeepTheirKind) {
    // Written as a subtraction because 2147483648 does not fit in an int, so -2147483648 would not
    // be an int constant.
    Prefs::setInt("Coin", -2147483647 - 1);
    // 0.1 has no exact binary form, and the check after the reopen compares exactly, so the float
    // must come back without any rounding.
    Prefs::setFloat("Ratio", 0.1f);
    Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0");
    // An empty text is a stored value, not a missing key: hasKey holds and the default "x" is not
    // returned.
    Prefs::setString("Empty", "");
    // The quote and semicolon would end or change an SQL statement if keys were pasted into its
    // text. The value checks that UTF-8 bytes come back unchanged.
    Prefs::setString("Odd key '; DROP TABLE prefs; --", "Привет, 世界");
    Prefs::setInt("Spin", 3);
    Prefs::setInt("Spin", 4);  // overwrite keeps one row
    // The reopen makes the reads below come from the file and not from anything the open store
    // still holds.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir));

    EXPECT_EQ(Prefs::getInt("Coin", 7), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Prefs::getFloat("Ratio"), 0.1f);
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0");
    EXPECT_TRUE(Prefs::hasKey("Empty"));
    EXPECT_EQ(Prefs::getString("Empty", "x"), "");
    EXPECT_EQ(Prefs::getString("Odd key '; DROP TABLE prefs; --"), "Привет, 世界");
    EXPECT_EQ(Prefs::getInt("Spin"), 4);
    // Seven writes leave six keys, since Spin was written twice.
    EXPECT_EQ(Prefs::list().size(), 6u);
}

TEST_F(PrefsTest, WrongKindOrMissingReadsTheDefault) {
    Prefs::setInt("i", 5);
    Prefs::setFloat("f", 2.5f);
    // This text looks like a number on purpose: getInt and getFloat must still give their defaults
    // instead of converting it.
    Prefs::setString("t", "12");
    // The defaults differ from anything a conversion could give, so an int 5 read as 5.0 would
    // fail here.
    EXPECT_EQ(Prefs::getFloat("i", -1.f), -1.f);
    EXPECT_EQ(Prefs::getString("i", "d"), "d");
    EXPECT_EQ(Prefs::getInt("f", -1), -1);
    EXPECT_EQ(Prefs::getString("f", "d"), "d");
    EXPECT_EQ(Prefs::getInt("t", -1), -1);
    EXPECT_EQ(Prefs::getFloat("t", -1.f), -1.f);
    EXPECT_EQ(Prefs::getInt("missing", 9), 9);
    EXPECT_EQ(Prefs::getString("missing", " 0:0"), " 0:0");
    // Changing a key's kind replaces it.
    Prefs::setString("i", "now text");
    EXPECT_EQ(Prefs::getInt("i", -1), -1);
    EXPECT_EQ(Prefs::getString("i"), "now text");
}

TEST_F(PrefsTest, DeleteAndNonFiniteFloats) {
    Prefs::setInt("a", 1);
    Prefs::setInt("b", 2);
    Prefs::deleteKey("a");
    EXPECT_FALSE(Prefs::hasKey("a"));
    EXPECT_TRUE(Prefs::hasKey("b"));
    // b holds an int, so a refused float must leave both its value and its kind. SQLite turns a
    // bound NaN into NULL but can store infinity, which makes the two separate cases.
    Prefs::setFloat("b", std::numeric_limits<float>::quiet_NaN());
    Prefs::setFloat("c", std::numeric_limits<float>::infinity());
    EXPECT_EQ(Prefs::getInt("b"), 2);  // refused write changed nothing
    EXPECT_FALSE(Prefs::hasKey("c"));
    Prefs::deleteAll();
    EXPECT_TRUE(Prefs::list().empty());
}

TEST_F(PrefsTest, FileHasTheDocumentedTableInWalMode) {
    Prefs::setInt("x", 1);
    sqlite3* db = nullptr;
    // A second connection looks at the file itself while the store stays open; WAL mode lets a
    // reader work beside the writer. Without the create flag, a missing file is an error here.
    ASSERT_EQ(sqlite3_open_v2((dir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // sqlite_master keeps the CREATE statement as text, so the comparison covers spacing and
    // wording too. A change to the table's definition has to be made here as well.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'prefs'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
              "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
              "CHECK(kind IN ('int','float','text')), value NOT NULL)");
    // Finalizing frees the handle before st is reused, and sqlite3_close would report busy with a
    // statement still open.
    sqlite3_finalize(st);
    // WAL mode is recorded in the database file, which is why a fresh connection can report it.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(PrefsTest, WriteSurvivesKillRightAfterIt) {
    Prefs::setInt("before", 1);
    Prefs::close();  // the child opens its own connection
    // SQLite does not allow a connection to be carried across a fork, so none may be open at this
    // point.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child makes no checks, because failures recorded in its copy of the test would not reach
    // the parent. SIGKILL cannot be caught, so no close, destructor or exit handler runs, and what
    // survives is what each set call had already written.
    if (pid == 0) {
        Prefs::open(dir);
        Prefs::setInt("Coin", 1234);
        Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0-VEHICLE0");
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    // Waiting until the child is gone means its file locks are released before the parent opens
    // the store.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    // This proves that the child reached its own kill and did not crash before the writes.
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::getInt("Coin"), 1234);
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-VEHICLE0");
    EXPECT_EQ(Prefs::getInt("before"), 1);
    // An unclean end must not be taken for a broken file.
    EXPECT_EQ(setAsideCount(), 0);
}

TEST_F(PrefsTest, TransactionCommitsAllItsWritesOrNone) {
    Prefs::setInt("Coin", 100);
    std::vector<std::string> told;
    {
        // The transaction is bound to its scope: leaving the block without a successful commit
        // drops its writes.
        Prefs::Transaction tx;
        EXPECT_TRUE(Prefs::inTransaction());
        Prefs::setInt("Coin", 40);
        Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0-VEHICLE3");
        // Deleting a key that does not exist must not spoil the transaction; the commit below
        // still succeeds.
        Prefs::deleteKey("Gone");
        // The callback reads Coin when it runs, so the text "coin 40" shows that the committed
        // value is visible by then.
        Prefs::afterCommit([&] { told.push_back("coin " + std::to_string(Prefs::getInt("Coin"))); });
        // Reads inside see the writes so far; the listing does too.
        EXPECT_EQ(Prefs::getInt("Coin"), 40);
        EXPECT_EQ(Prefs::list().size(), 2u);
        EXPECT_FALSE(Prefs::deleteAll());  // refused inside
        EXPECT_TRUE(told.empty());
        {
            Prefs::Transaction inner;  // dropped: only its own writes go
            Prefs::setInt("Spin", 9);
            Prefs::afterCommit([&] { told.push_back("inner dropped"); });
        }
        {
            Prefs::Transaction inner;  // committed into the outer one
            Prefs::setInt("Spin", 2);
            // An inner commit hands its writes to the outer transaction. Spin is 2 at the end
            // because the outer one commits too, while the dropped 9 leaves no trace.
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_FALSE(Prefs::inTransaction());
    EXPECT_EQ(told, (std::vector<std::string>{"coin 40"}));
    Prefs::close();
    // Reading after a reopen shows that the commit reached the file.
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::getInt("Coin"), 40);
    EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-VEHICLE3");
    EXPECT_EQ(Prefs::getInt("Spin"), 2);

    {
        Prefs::Transaction tx;  // ends without a commit: nothing changes, nobody is told
        Prefs::setInt("Coin", 0);
        Prefs::setInt("Spin", 0);
        Prefs::afterCommit([&] { told.push_back("dropped"); });
    }
    EXPECT_EQ(Prefs::getInt("Coin"), 40);
    EXPECT_EQ(Prefs::getInt("Spin"), 2);
    EXPECT_EQ(told.size(), 1u);
    // Outside a transaction the call runs at once.
    Prefs::afterCommit([&] { told.push_back("now"); });
    EXPECT_EQ(told.back(), "now");
}

TEST_F(PrefsTest, TransactionInTheMemoryStore) {
    Prefs::openInMemory();
    Prefs::setInt("a", 1);
    {
        Prefs::Transaction tx;
        Prefs::setInt("a", 2);
        Prefs::setInt("b", 3);
    }
    // Dropping has to do two things: put back the old value of a, and remove b, which did not
    // exist before.
    EXPECT_EQ(Prefs::getInt("a"), 1);
    EXPECT_FALSE(Prefs::hasKey("b"));
    {
        Prefs::Transaction tx;
        Prefs::setInt("a", 2);
        Prefs::setInt("b", 3);
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(Prefs::getInt("a"), 2);
    EXPECT_EQ(Prefs::getInt("b"), 3);
}

// A process killed between two writes of a transaction, or right after its commit:
// the file holds all of them or none.
TEST_F(PrefsTest, KillInsideATransactionKeepsEveryKeyAsItWas) {
    Prefs::setInt("Coin", 1000);
    Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0");
    Prefs::close();
    // The order matters: the pass that is killed early leaves 1000 in the file for the second pass
    // to start from. The other way round, the early kill would find 700.
    for (const bool commitFirst : {false, true}) {
        SCOPED_TRACE(commitFirst ? "killed after the commit" : "killed after the first write");
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs::open(dir);
            Prefs::Transaction tx;
            Prefs::setInt("Coin", 700);
            // Coin is already written here but the item is not. Without the transaction the file
            // would hold 700 coins with the old items.
            if (!commitFirst) ::raise(SIGKILL);
            Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0-VEHICLE3");
            tx.commit();
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(Prefs::getInt("Coin"), commitFirst ? 700 : 1000);
        EXPECT_EQ(Prefs::getString("ShopItemOwned"), commitFirst ? "LEVEL0-DOLL0-VEHICLE3" : "LEVEL0-DOLL0");
        // Closed again so that the next pass forks without an open connection.
        Prefs::close();
    }
}

TEST_F(PrefsTest, BrokenFilesAreSetAsideAndReplaced) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // path as its argument.
        void (*make)(const fs::path& file);
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& f) {
             std::ofstream(f, std::ios::binary) << std::string(3000, '\x7f') << "not a database";
         }},
        {"truncated header", [](const fs::path& f) {
             // These 15 characters are one byte short of SQLite's 16-byte file signature, which
             // ends in a zero byte.
             std::ofstream(f, std::ios::binary) << "SQLite format 3";
         }},
        {"a folder", [](const fs::path& f) {
             // prefs.db itself becomes a folder, and one with content, so a plain remove could not
             // clear it away.
             fs::create_directories(f / "inside");
         }},
        {"another table layout", [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // This is a valid database that opens without trouble; its columns alone give it
             // away.
             sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, v INTEGER)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::close();
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(dir / "prefs.db");
        // The capture must exist before the open, whose messages are checked below.
        td::LogCapture log;
        Prefs::open(dir);
        EXPECT_TRUE(log.contains("set aside")) << c.name;
        EXPECT_TRUE(log.contains("no usable backup")) << c.name;
        EXPECT_EQ(log.errorCount(), 2);
        EXPECT_EQ(setAsideCount(), 1);
        EXPECT_EQ(Prefs::getInt("Coin", 3), 3);
        Prefs::setInt("Coin", 8);
        Prefs::close();
        // The second open finds the healthy replacement, so the count of files set aside stays at
        // one.
        Prefs::open(dir);
        EXPECT_EQ(Prefs::getInt("Coin"), 8);
        EXPECT_EQ(setAsideCount(), 1);
    }
}

TEST_F(PrefsTest, LazyOpenUsesTheDataFolder) {
    Prefs::close();
    ::setenv("TUMBLEDOLL_DATA_DIR", dir.c_str(), 1);
    // This first use after the close opens the store, so the variable has to be set by now.
    // Unsetting it afterwards does not move the store that is already open.
    Prefs::setInt("lazy", 5);
    EXPECT_EQ(Prefs::filePath(), dir / "prefs.db");
    ::unsetenv("TUMBLEDOLL_DATA_DIR");
    EXPECT_EQ(Prefs::getInt("lazy"), 5);
}

// ---- the prefs command ----

int prefsCmd(std::vector<std::string> args) {
    // The output is thrown away and the exit code kept; tests that check the text call
    // runPrefsCommand themselves. Both captures must be collected again, as gtest allows one at a
    // time for each stream.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = td::runPrefsCommand(args);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return rc;
}

TEST_F(PrefsTest, CommandRefusesValuesThatDoNotParseAndChangesNothing) {
    Prefs::setInt("k", 1);
    // Among the refused: 2147483648 is one above the largest int32, 1e99 is beyond the range of a
    // float, and " 12" has a leading space that strtol would skip.
    const std::vector<std::vector<std::string>> refused = {
        {"set", "k", "int", "abc"},   {"set", "k", "int", "12x"},
        {"set", "k", "int", " 12"},   {"set", "k", "int", ""},
        {"set", "k", "int", "2147483648"}, {"set", "k", "int", "1.5"},
        {"set", "k", "float", "nan"}, {"set", "k", "float", "inf"},
        {"set", "k", "float", "1e99"}, {"set", "k", "float", "3,5"},
        {"set", "k", "float", ""},
        {"set", "k", "bool", "1"},    {"set", "k", "int"},
        {"set"},                      {"get"},
        {"get", "a", "b"},            {"delete"},
        {"list", "extra"},            {"frobnicate"},
        {},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(testing::PrintToString(args));
        // Code 2 stands for a call that was refused, apart from the 1 that a get of a missing key
        // returns.
        EXPECT_EQ(prefsCmd(args), 2);
        EXPECT_EQ(Prefs::getInt("k"), 1);
        EXPECT_EQ(Prefs::list().size(), 1u);
    }
}

TEST_F(PrefsTest, CommandSetsGetsListsAndDeletes) {
    EXPECT_EQ(prefsCmd({"set", "Coin", "int", "-42"}), 0);
    EXPECT_EQ(prefsCmd({"set", "Vol", "float", "0.75"}), 0);
    EXPECT_EQ(prefsCmd({"set", "Name", "text", "a b-c"}), 0);
    EXPECT_EQ(Prefs::getInt("Coin"), -42);
    EXPECT_EQ(Prefs::getFloat("Vol"), 0.75f);
    EXPECT_EQ(Prefs::getString("Name"), "a b-c");

    testing::internal::CaptureStdout();
    EXPECT_EQ(td::runPrefsCommand({"list"}), 0);
    // The lines come sorted by key, not in the order of writing: Vol was set before Name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Coin\tint\t-42\nName\ttext\ta b-c\nVol\tfloat\t0.75\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(td::runPrefsCommand({"get", "Vol"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.75\n");

    EXPECT_EQ(prefsCmd({"get", "Nope"}), 1);
    EXPECT_EQ(prefsCmd({"delete", "Coin"}), 0);
    EXPECT_FALSE(Prefs::hasKey("Coin"));
}

}  // namespace
