// The preference store under faults that are not corruption (locks, I/O errors, files
// and folders it may not write) and under real corruption (with and without a backup).
// Locks are held from a child process or a second connection; permission faults are
// made by the test process giving up its rights for the duration (as root, chmod alone
// stops nothing) or by chmod when it runs as an ordinary user.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/PrefsCommand.h"

namespace fs = std::filesystem;
using td::Prefs;

namespace {

// Gives each test a new folder with an open, empty store in it. Prefs is used through static
// calls, so its open store, timeouts and pending notices are shared by the whole process, and
// TearDown has to put back what SetUp changed.
class PrefsFaultTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // Counts across the tests of one process, so that two of them do not share a folder name.
        static int counter = 0;
        dir = fs::temp_directory_path() / ("td-prefs-fault-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A short wait for locks keeps the lock tests quick, and a retry interval of 0 lets the
        // next write or flush try held values again at once.
        Prefs::setBusyTimeout(100);
        Prefs::setRetryInterval(0);
        ASSERT_TRUE(Prefs::open(dir));
        // Drops notices left from earlier, so that a test sees just those it caused itself.
        Prefs::takeNotices();
    }
    void TearDown() override {
        Prefs::close();
        Prefs::setBusyTimeout(2000);
        Prefs::setRetryInterval(2000);
        // A test may end with the folder read-only or replaced by a file. The rights are opened up
        // first so that removal can work, and the error_code overloads keep a failure here from
        // throwing.
        std::error_code ec;
        fs::permissions(dir, fs::perms::all, ec);
        fs::remove_all(dir, ec);
        fs::remove(dir, ec);
    }
    fs::path file() const { return dir / "prefs.db"; }
    // Counts damaged stores that were renamed and kept. Tests of mere faults expect 0, since a
    // healthy file must stay in place. A folder that can't be read also counts as 0.
    int setAsideCount() const {
        int n = 0;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++n;
        return n;
    }
};

// The value of `key` in the file itself, read by a connection of its own ("" when absent).
std::string rawValue(const fs::path& file, const std::string& key) {
    // A separate connection sees only what was committed, not the values Prefs holds in memory. A
    // missing file, table or key gives "" alike, and a number comes back as text, such as "500".
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        // The statement has to go before the connection, because sqlite3_close refuses while one
        // is still open. Finalizing a null statement does nothing.
        sqlite3_finalize(st);
    }
    // Called after a failed open too, as SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return out;
}

// The ASSERT returns from this helper only: the test is marked as failed, but its next lines still
// run.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

struct Cmd {
    int rc;
    std::string out, err;
};
// Runs the command inside the test process, so it works on the same static Prefs as the test.
// After a call the store may no longer be the one the test opened, which is why some tests open it
// again.
Cmd prefsCmd(std::vector<std::string> args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Cmd c;
    c.rc = td::runPrefsCommand(args);
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

// A child process that runs `sql` on its own connection and keeps its locks until the
// holder is destroyed. SQLite's state must not cross a fork: the store is closed while
// the child starts, and opened again by the caller.
class LockHolder {
public:
    // Two pipes keep parent and child in step: the child reports on `up` whether the SQL worked,
    // then waits on `down`. The constructor returns only after that report, so a lock that was
    // obtained is already held by then. If a pipe can't be made, no child is started and holding()
    // stays false.
    LockHolder(const fs::path& file, const char* sql) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            // '1' needs both the open and the SQL to succeed; a lock the child could not get is
            // reported as '0'.
            char ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                          ? '1'
                          : '0';
            (void)!::write(up[1], &ok, 1);
            // Blocks until release() writes its byte. Meanwhile the connection stays open, and
            // with it the transaction and its locks.
            char c;
            (void)!::read(down[0], &c, 1);
            // Closing rolls back a transaction left open, so the 'Other' row the tests insert
            // never reaches the file.
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        toChild_ = down[1];
        // Stays '0' when the read gets nothing, as when the fork failed or the child died before
        // reporting. The parent closed its own writing end above, so the read ends in that case
        // and does not hang.
        char ok = '0';
        (void)!::read(up[0], &ok, 1);
        ::close(up[0]);
        holding_ = ok == '1';
    }
    ~LockHolder() { release(); }
    bool holding() const { return holding_; }
    // Waiting for the child to exit means that its locks are gone when this returns, so the caller
    // can write or flush right away.
    void release() {
        if (pid_ <= 0) return;
        (void)!::write(toChild_, "x", 1);
        ::close(toChild_);
        ::waitpid(pid_, nullptr, 0);
        // Makes a second call harmless, such as the destructor's after a test has released the
        // lock early.
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    bool holding_ = false;
};

// For its lifetime the process writes as another user (root's rights ignore file
// modes); an ordinary user keeps its own identity, for which the modes already hold.
class AsOtherUser {
public:
    AsOtherUser() {
        if (::geteuid() != 0) return;
        // The group goes first: once the effective user is no longer root, the process may not
        // change its group. Only the effective ids change, so root can be taken back later.
        dropped_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsOtherUser() { restore(); }
    // Goes in the opposite order, user before group, because setting the group needs root's rights
    // again.
    void restore() {
        if (!dropped_) return;
        (void)!::seteuid(0);
        (void)!::setegid(0);
        dropped_ = false;
    }

private:
    bool dropped_ = false;
};

TEST_F(PrefsFaultTest, WriteLockHeldByAnotherProcessFailsTheWriteAndKeepsTheValue) {
    Prefs::setInt("Coin", 500);
    // Closed before the fork below, since an SQLite connection must not be carried into a child
    // process.
    Prefs::close();
    {
        // BEGIN IMMEDIATE takes the write lock at once and the transaction is left open, so other
        // connections can read but not write.
        LockHolder other(file(), "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('Other', 'int', 1);");
        ASSERT_TRUE(other.holding());
        td::LogCapture log;
        ASSERT_TRUE(Prefs::open(dir));  // reading is not blocked by a writer
        EXPECT_EQ(Prefs::getInt("Coin"), 500);
        // Fails once the busy timeout has run out. The value is not lost: it is held in memory and
        // counted as pending.
        EXPECT_FALSE(Prefs::setInt("Coin", 700));
        EXPECT_NE(Prefs::lastError().find("locked"), std::string::npos) << Prefs::lastError();
        EXPECT_EQ(Prefs::getInt("Coin"), 700);  // the game keeps seeing its value
        EXPECT_EQ(Prefs::pendingCount(), 1u);
        EXPECT_FALSE(Prefs::setInt("Spin", 2));  // a later write retries, still locked
        // Both refused writes are still in memory only, so the file shows the value from before
        // the lock.
        EXPECT_EQ(rawValue(file(), "Coin"), "500");
        EXPECT_FALSE(Prefs::flush());
        EXPECT_EQ(Prefs::takeNotices(), std::vector<Prefs::Notice>{Prefs::Notice::CannotSave});
        // Three attempts have failed by now, the two writes and the flush, yet there is one logged
        // error and one notice.
        EXPECT_EQ(log.errorCount(), 1);  // said once, not per write
    }
    // The holder was destroyed with its block, so this flush gets the lock and writes Coin and
    // Spin together.
    EXPECT_TRUE(Prefs::flush());
    EXPECT_EQ(Prefs::pendingCount(), 0u);
    EXPECT_EQ(rawValue(file(), "Coin"), "700");
    EXPECT_EQ(rawValue(file(), "Spin"), "2");
    EXPECT_EQ(setAsideCount(), 0);
    EXPECT_TRUE(Prefs::takeNotices().empty());

    // The command line says so and exits non-zero.
    Prefs::close();
    LockHolder other(file(), "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('Other', 'int', 1);");
    ASSERT_TRUE(other.holding());
    // The command opens the store, has its write refused and exits with 3, the code for a store
    // that could not be read or written.
    Cmd c = prefsCmd({"--data-dir", dir.string(), "set", "Coin", "int", "900"});
    EXPECT_EQ(c.rc, 3);
    EXPECT_NE(c.err.find("locked"), std::string::npos) << c.err;
    // With the lock gone nothing would stop a late write of 900, so reading 700 below shows that
    // the command did not leave its value waiting.
    other.release();
    EXPECT_EQ(rawValue(file(), "Coin"), "700");  // the refused value was not stored later either
}

TEST_F(PrefsFaultTest, TransactionRefusedByALockIsHeldWholeAndWrittenWhole) {
    Prefs::setInt("Coin", 500);
    Prefs::close();
    {
        LockHolder other(file(), "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('Other', 'int', 1);");
        ASSERT_TRUE(other.holding());
        td::LogCapture log;
        ASSERT_TRUE(Prefs::open(dir));
        // Both writes below belong to this transaction, so they reach the file together at commit
        // or not at all.
        Prefs::Transaction tx;
        Prefs::setInt("Coin", 200);
        Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0-KIT1");
        EXPECT_FALSE(tx.commit());
        EXPECT_EQ(Prefs::getInt("Coin"), 200);
        EXPECT_EQ(Prefs::getString("ShopItemOwned"), "LEVEL0-DOLL0-KIT1");
        // The refused commit leaves both keys pending, while the file still has the old Coin and
        // no ShopItemOwned. Seeing just one of them there would mean a purchase stored by half.
        EXPECT_EQ(Prefs::pendingCount(), 2u);
        EXPECT_EQ(rawValue(file(), "Coin"), "500");
        EXPECT_EQ(rawValue(file(), "ShopItemOwned"), "");
    }
    EXPECT_TRUE(Prefs::flush());
    EXPECT_EQ(rawValue(file(), "Coin"), "200");
    EXPECT_EQ(rawValue(file(), "ShopItemOwned"), "LEVEL0-DOLL0-KIT1");
}

TEST_F(PrefsFaultTest, ExclusiveLockDoesNotSetAHealthyStoreAside) {
    Prefs::setInt("Coin", 500);
    Prefs::close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode the connection keeps its lock after COMMIT until it closes, which
    // shuts out readers too. The change from 500 to 501 later shows that the stored value was
    // really read again.
    exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 501 WHERE key = 'Coin'; COMMIT;");

    // A store that can't be read because it is locked looks unusable but is not damaged, so open
    // fails without renaming the file.
    EXPECT_FALSE(Prefs::open(dir));
    EXPECT_EQ(setAsideCount(), 0);
    // Writes are held even though the store never opened, and reads are answered from the held
    // value.
    EXPECT_FALSE(Prefs::setInt("Spin", 2));
    EXPECT_EQ(Prefs::getInt("Spin"), 2);
    Cmd list = prefsCmd({"--data-dir", dir.string(), "list"});
    EXPECT_EQ(list.rc, 3);  // not an empty listing
    EXPECT_EQ(list.out, "");

    // The result is not checked: the lock is still held, so this open can't succeed yet. It is
    // needed because the command above used the same static store.
    Prefs::open(dir);  // the game's side again
    EXPECT_FALSE(Prefs::setInt("Spin", 3));
    sqlite3_close(other);
    // The store was never opened under the lock, so this flush has to open it, load the stored 501
    // and write Spin, all in one call.
    EXPECT_TRUE(Prefs::flush());
    EXPECT_EQ(Prefs::getInt("Coin"), 501);
    EXPECT_EQ(Prefs::getInt("Spin"), 3);
    EXPECT_EQ(setAsideCount(), 0);
}

TEST_F(PrefsFaultTest, FileSizeLimitFailsTheWriteWithoutSettingTheStoreAside) {
    Prefs::setInt("Coin", 500);
    Prefs::close();
    // The size limit and the ignored signal apply to a whole process, so the fault is made in a
    // child. The child reports through this pipe as text, because a gtest failure in it would not
    // reach the parent.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Each step adds one word, so the text read by the parent tells which step went wrong.
        std::string r;
        r += Prefs::open(dir) ? "open " : "closed ";
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        // Only the soft limit is lowered; the hard one stays, so the child may raise the limit
        // again. With SIGXFSZ ignored, a write past the limit returns an error and does not kill
        // the process.
        rlimit small = lim;
        small.rlim_cur = 2048;  // below one WAL frame
        ::setrlimit(RLIMIT_FSIZE, &small);
        r += std::to_string(Prefs::getInt("Coin")) + " ";
        r += Prefs::setInt("Coin", 650) ? "stored " : "held ";
        r += std::to_string(Prefs::getInt("Coin")) + " ";
        ::setrlimit(RLIMIT_FSIZE, &lim);  // the fault clears
        r += Prefs::flush() ? "flushed" : "not flushed";
        // Closed by hand, since _exit runs no destructors or exit handlers.
        Prefs::close();
        (void)!::write(report[1], r.data(), r.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string r;
    char buf[256];
    // Reads until the end of the pipe, which comes when the child exits, as the parent has closed
    // its own writing end.
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) r.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // In order: the store opened, Coin read 500 under the limit, the write of 650 was held, Coin
    // then read 650, and the flush worked once the limit was back.
    EXPECT_EQ(r, "open 500 held 650 flushed");
    EXPECT_EQ(rawValue(file(), "Coin"), "650");
    EXPECT_EQ(setAsideCount(), 0);
}

TEST_F(PrefsFaultTest, FilesAndFoldersItMayNotWriteHoldValuesUntilTheyClear) {
    struct Case {
        const char* name;
        // Both run with the test's own rights, outside AsOtherUser, because changing modes and
        // removing the folder need them.
        std::function<void(const fs::path& dir)> make, clear;
        bool readable;  // the stored coins must still be read
    };
    auto mode = [](const fs::path& p, fs::perms m) { fs::permissions(p, m); };
    const Case cases[] = {
        {"read-only prefs.db",
         [&](const fs::path& d) {
             // The folder is left fully open, so the mode of prefs.db is the only fault in this
             // case.
             mode(d, fs::perms::all);
             mode(d / "prefs.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         [&](const fs::path& d) { mode(d / "prefs.db", fs::perms::all); }, true},
        {"read-only folder",
         [&](const fs::path& d) {
             // The other way round: the file may be written but nothing can be created beside it,
             // and SQLite needs its -wal and -shm files there.
             mode(d / "prefs.db", fs::perms::all);
             mode(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
         },
         [&](const fs::path& d) { mode(d, fs::perms::all); }, false},
        {"-wal and -shm of another user",
         [&](const fs::path& d) {
             // Journal files left behind by a connection that kept them (another user's run).
             sqlite3* db = nullptr;
             sqlite3_open((d / "prefs.db").c_str(), &db);
             int keep = 1;
             // SQLite normally deletes the -wal file when the last connection closes; this setting
             // makes it stay, so there is something to take the write rights from.
             sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
             // Writes the value already stored: the journal files get created, but the data stays
             // as the checks below expect.
             exec(db, "UPDATE prefs SET value = 500 WHERE key = 'Coin'");
             sqlite3_close(db);
             mode(d, fs::perms::all);
             mode(d / "prefs.db", fs::perms::all);
             for (const char* s : {"prefs.db-wal", "prefs.db-shm"})
                 mode(d / s, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         [&](const fs::path& d) {
             for (const char* s : {"prefs.db-wal", "prefs.db-shm"}) mode(d / s, fs::perms::all);
         },
         false},
        {"a file in place of the data folder",
         [&](const fs::path& d) {
             // With a plain file under the folder's name there is nowhere to put a store. Clearing
             // the fault only removes that file, so the later flush must create both the folder
             // and the store.
             fs::remove_all(d);
             std::ofstream(d) << "not a folder";
         },
         [&](const fs::path& d) { fs::remove(d); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::close();
        std::error_code ec;
        // Gives the rights back before removal, in case the case before left the folder read-only.
        fs::permissions(dir, fs::perms::all, ec);
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(Prefs::open(dir));
        Prefs::setInt("Coin", 500);
        Prefs::close();
        // Confirms that 500 is in the file before the fault is made, so a wrong value later can't
        // come from the setup.
        ASSERT_EQ(rawValue(file(), "Coin"), "500");
        c.make(dir);
        {
            // Ends with this block, so the rights are back before c.clear runs and before the
            // flush that must succeed.
            AsOtherUser other;
            // The command line: a refused write is never reported as done.
            Cmd set = prefsCmd({"--data-dir", dir.string(), "set", "Coin", "int", "1"});
            EXPECT_EQ(set.rc, 3) << set.err;
            EXPECT_NE(set.err.find("prefs: "), std::string::npos);
            // A listing is either the stored one or a failure, never an empty success.
            Cmd list = prefsCmd({"--data-dir", dir.string(), "list"});
            // A case marked not readable may still list, for instance when SQLite finds a way to
            // read; then the stored row must be there in full. A readable case is not allowed to
            // fail.
            if (list.rc == 0) {
                EXPECT_EQ(list.out, "Coin\tint\t500\n");
            } else {
                EXPECT_EQ(list.rc, 3);
                EXPECT_FALSE(c.readable);
            }

            // The game: the value is held and seen, the file is left alone.
            Prefs::open(dir);
            // If the command could read the store, the game must see the stored coins as well.
            if (c.readable || list.rc == 0) {
                EXPECT_EQ(Prefs::getInt("Coin"), 500);
            }
            EXPECT_FALSE(Prefs::setInt("Coin", 650));
            EXPECT_FALSE(Prefs::lastError().empty());
            EXPECT_EQ(Prefs::getInt("Coin"), 650);
            EXPECT_FALSE(Prefs::flush());
            EXPECT_GE(Prefs::pendingCount(), 1u);
        }
        c.clear(dir);
        // The same open session recovers: once the fault has cleared, a flush is enough, without
        // another open.
        EXPECT_TRUE(Prefs::flush()) << Prefs::lastError();
        EXPECT_EQ(Prefs::pendingCount(), 0u);
        Prefs::close();
        EXPECT_EQ(rawValue(file(), "Coin"), "650");
        EXPECT_EQ(setAsideCount(), 0);
    }
}

TEST_F(PrefsFaultTest, RowsBreakingTheTableAreSkippedNotTheStore) {
    Prefs::setInt("Coin", 7);
    Prefs::setString("Name", "Rookie");
    Prefs::close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // Turning the check constraints off lets in two rows the table would refuse: one with the kind
    // 'bool', and one of kind 'int' whose value is the text 'abc'.
    exec(db, "PRAGMA ignore_check_constraints=ON; INSERT INTO prefs VALUES('Bad', 'bool', 1);"
             "INSERT INTO prefs VALUES('Odd', 'int', 'abc');");
    sqlite3_close(db);

    td::LogCapture log;
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(setAsideCount(), 0);
    EXPECT_EQ(Prefs::getInt("Coin"), 7);
    EXPECT_EQ(Prefs::getString("Name"), "Rookie");
    // A skipped row reads as if the key were absent, so the caller's default of -1 comes back.
    EXPECT_EQ(Prefs::getInt("Bad", -1), -1);
    EXPECT_EQ(Prefs::getInt("Odd", -1), -1);
    EXPECT_TRUE(log.contains("skipped the stored row \"Bad\""));
    EXPECT_TRUE(log.contains("skipped the stored row \"Odd\""));
    const auto all = Prefs::list();
    // Four rows are in the table but two are listed, in key order.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].key, "Coin");
    EXPECT_EQ(all[1].key, "Name");
    EXPECT_TRUE(Prefs::setInt("Bad", 3));  // a write replaces the broken row
    EXPECT_EQ(Prefs::getInt("Bad"), 3);
}

TEST_F(PrefsFaultTest, CorruptStoreIsRestoredFromTheBackupOrStartedFresh) {
    struct Case {
        const char* name;
        bool backup, corruptBackup;
        // The value expected after recovery: 100 is what the backup holds, and 0 is the default
        // for a key missing from a fresh store.
        int coin;
        Prefs::Notice notice;
    };
    const Case cases[] = {
        {"with a backup", true, false, 100, Prefs::Notice::RestoredFromBackup},
        {"without a backup", false, false, 0, Prefs::Notice::StartedFresh},
        {"with a corrupt backup", true, true, 0, Prefs::Notice::StartedFresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::close();
        fs::remove_all(dir);
        // Each case gets an empty folder, so no backup or set-aside file is carried over and the
        // count below can be exactly 1.
        fs::create_directories(dir);
        ASSERT_TRUE(Prefs::open(dir));
        Prefs::setInt("Coin", 100);
        if (c.backup) {
            ASSERT_TRUE(Prefs::backup());
        }
        Prefs::setInt("Coin", 200);  // the launch after the backup: lost with the store
        Prefs::close();
        {
            // Opening for both reading and writing keeps the rest of the file; opening for writing
            // alone would cut it to nothing. SQLite's header is the first 100 bytes, so the file
            // is no longer recognised as a database.
            std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(0);
            f << std::string(100, '\x5a');  // the header is gone
        }
        if (c.corruptBackup) std::ofstream(dir / "prefs.db.bak", std::ios::binary) << "junk";
        // Dropped so that the notice checked below comes from the open that finds the damage.
        Prefs::takeNotices();
        td::LogCapture log;
        EXPECT_TRUE(Prefs::open(dir));
        // The damaged file is kept under another name, not deleted. A corrupt backup adds no
        // second one.
        EXPECT_EQ(setAsideCount(), 1);
        EXPECT_EQ(Prefs::getInt("Coin"), c.coin);
        EXPECT_EQ(Prefs::takeNotices(), std::vector<Prefs::Notice>{c.notice});
        EXPECT_TRUE(Prefs::takeNotices().empty());  // told once
        // The recovered store must take writes again, not just open.
        EXPECT_TRUE(Prefs::setInt("Coin", 300));
        Prefs::close();
        EXPECT_EQ(rawValue(file(), "Coin"), "300");
    }
}

TEST_F(PrefsFaultTest, DamageUnderAnOpenStoreKeepsTheWriteAndTheBackedUpValues) {
    Prefs::setInt("Coin", 100);
    ASSERT_TRUE(Prefs::backup());
    // Closing moves what is still in the write-ahead log into prefs.db, so the overwrite below
    // hits the real table and not an outdated copy of it.
    Prefs::close();
    // Damage done while the store is open: the table's page is overwritten behind it.
    ASSERT_TRUE(Prefs::open(dir));
    {
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        // Starts after the first 4096 bytes, so the header stays intact and the file can still be
        // opened; only the content behind it is broken.
        f.seekp(4096);
        f << std::string(4096, '\x33');
    }
    Prefs::takeNotices();
    // The result is not checked, as both outcomes described below are allowed.
    Prefs::setInt("Spin", 5);
    // Either the write hit the damage (restored, then written) or SQLite's cache hid it
    // until the next open; both leave a readable store with the write in it.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::getInt("Spin"), 5);
    // Coin was 100 both in the store and in its backup, so it must read 100 whichever way the
    // damage was found.
    EXPECT_EQ(Prefs::getInt("Coin"), 100);
}

TEST_F(PrefsFaultTest, BackupIsAPlainCopyMadeOnlyFromAHealthyStore) {
    Prefs::setInt("Coin", 42);
    Prefs::setString("ShopItemOwned", "LEVEL0-DOLL0");
    ASSERT_TRUE(Prefs::backup());
    const fs::path bak = dir / "prefs.db.bak";
    EXPECT_EQ(Prefs::backupPath(), bak);
    // No temporary file may remain after a backup that succeeded.
    EXPECT_FALSE(fs::exists(dir / "prefs.db.bak.tmp"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(bak.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // In "delete" mode the copy is complete in one file and does not depend on a -wal file beside
    // it.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(rawValue(bak, "Coin"), "42");
    EXPECT_FALSE(fs::exists(dir / "prefs.db.bak-wal"));

    // While values are held in memory the last good copy is kept as it is.
    Prefs::close();
    {
        LockHolder other(file(), "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('Other', 'int', 1);");
        ASSERT_TRUE(other.holding());
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_FALSE(Prefs::setInt("Coin", 43));
        // Coin 43 is still pending, so a copy made now would miss it. The call refuses, and the
        // backup keeps 42.
        EXPECT_FALSE(Prefs::backup());
    }
    EXPECT_EQ(rawValue(bak, "Coin"), "42");
    // The held value has to reach the file first; only then does a backup succeed and replace 42
    // with 43.
    ASSERT_TRUE(Prefs::flush());
    ASSERT_TRUE(Prefs::backup());
    EXPECT_EQ(rawValue(bak, "Coin"), "43");
}

TEST_F(PrefsFaultTest, MemoryStoreLeavesNoFile) {
    // The fixture has already made a store file here. The folder is emptied first, so that
    // anything found in it later was written by the memory store.
    Prefs::close();
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::openInMemory();
    EXPECT_TRUE(Prefs::inMemory());
    EXPECT_TRUE(Prefs::setInt("Coin", 9));
    EXPECT_EQ(Prefs::getInt("Coin"), 9);
    // It behaves as the file store does: kinds kept apart, listing by key, deletes.
    EXPECT_TRUE(Prefs::setFloat("Vol", 0.25f));
    // The explicit length of 3 keeps the zero byte inside the string; without it the text would
    // end after "a".
    EXPECT_TRUE(Prefs::setString("Name", std::string("a\0b", 3)));
    // NaN is refused outright. The pending count of 0 further down shows that it is not held for a
    // later try either.
    EXPECT_FALSE(Prefs::setFloat("Bad", std::nanf("")));
    EXPECT_EQ(Prefs::getFloat("Coin", -1), -1);  // another kind reads as the default
    EXPECT_EQ(Prefs::getString("Name"), std::string("a\0b", 3));
    std::vector<std::string> keys;
    for (const auto& e : Prefs::list()) keys.push_back(e.key + "=" + Prefs::kindName(e.kind) + ":" + e.value);
    // The length 13 is the 10 characters of "Name=text:" plus the 3 bytes of the value. 0.25 has
    // an exact binary form, so it prints without extra digits.
    EXPECT_EQ(keys, (std::vector<std::string>{"Coin=int:9", std::string("Name=text:a\0b", 13), "Vol=float:0.25"}));
    EXPECT_TRUE(Prefs::deleteKey("Vol"));
    EXPECT_FALSE(Prefs::hasKey("Vol"));
    EXPECT_EQ(Prefs::pendingCount(), 0u);
    EXPECT_TRUE(Prefs::flush());
    EXPECT_TRUE(Prefs::filePath().empty());
    EXPECT_FALSE(Prefs::backup());
    // Checked after writes, a delete, a flush and a refused backup, each of which could have
    // created a file.
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(Prefs::deleteAll());
    EXPECT_TRUE(Prefs::list().empty());
    EXPECT_TRUE(Prefs::setInt("Coin", 9));
    Prefs::openInMemory();  // a new one is empty
    EXPECT_FALSE(Prefs::hasKey("Coin"));
}

TEST_F(PrefsFaultTest, ListingIsOneLinePerEntryAndJsonKeepsKinds) {
    // The key holds a tab and the value a newline, a backslash and a bell, the characters that
    // could break a listing of tab-separated lines.
    Prefs::setString("tab\tkey", "line one\nline two\\ and a bell \a");
    Prefs::setInt("Coin", -3);
    Prefs::setFloat("Vol", 0.25f);
    Cmd plain = prefsCmd({"list"});
    EXPECT_EQ(plain.rc, 0);
    // Escaping keeps each entry on one line with three columns: tab, newline and backslash get
    // short forms, the bell becomes \x07. Capitals sort before small letters, so "Vol" comes
    // before "tab".
    EXPECT_EQ(plain.out,
              "Coin\tint\t-3\n"
              "Vol\tfloat\t0.25\n"
              "tab\\tkey\ttext\tline one\\nline two\\\\ and a bell \\x07\n");
    Cmd json = prefsCmd({"list", "--json"});
    EXPECT_EQ(json.rc, 0);
    EXPECT_EQ(json.out,
              "[\n"
              "  {\n    \"key\": \"Coin\",\n    \"kind\": \"int\",\n    \"value\": -3\n  },\n"
              "  {\n    \"key\": \"Vol\",\n    \"kind\": \"float\",\n    \"value\": 0.25\n  },\n"
              "  {\n    \"key\": \"tab\\tkey\",\n    \"kind\": \"text\",\n"
              "    \"value\": \"line one\\nline two\\\\ and a bell \\u0007\"\n  }\n"
              "]\n");
    // An unknown option exits with 2, apart from the 3 used when the store itself fails.
    EXPECT_EQ(prefsCmd({"list", "--xml"}).rc, 2);
    EXPECT_EQ(prefsCmd({"--help"}).rc, 0);
    EXPECT_EQ(prefsCmd({"--help"}).out.back(), '\n');
}

}  // namespace
