// The store under kill -9 at random moments while launches run and write their results
// (missions, achievements, coins) and the last-good backup is copied after each one:
// the store and its backup must both stay readable and consistent with each other.
// The launches run through the simulate path (the real controller, doll, scoring and
// bookkeeping on a real file store) rather than the windowless game binary, whose
// start-up alone takes seconds in a debug build.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/platform/Prefs.h"
#include "game/core/SimulateCommand.h"
#include "game/progress/PlayerPersistentData.h"

namespace fs = std::filesystem;

namespace td {
namespace {

struct Snapshot {
    bool ok = false;  // opens read-only, passes the integrity check, every row well-formed
    std::string journal;
    int64_t launches = 0, coins = 0;
};

int64_t intValue(sqlite3* db, const char* key) {
    sqlite3_stmt* st = nullptr;
    int64_t v = 0;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1 AND kind = 'int'", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    return v;
}

std::string text(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
    sqlite3_finalize(st);
    return out;
}

Snapshot look(const fs::path& file) {
    Snapshot s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        s.ok = text(db, "PRAGMA integrity_check") == "ok" &&
               text(db, "SELECT count(*) FROM prefs WHERE kind NOT IN ('int','float','text')") == "0";
        s.journal = text(db, "PRAGMA journal_mode");
        s.launches = intValue(db, "SoakLaunches");
        s.coins = intValue(db, "Coin");
    }
    sqlite3_close(db);
    return s;
}

[[noreturn]] void launchForever(const fs::path& dir) {
    AudioDevice::disable("soak");
    Prefs::open(dir);
    for (int64_t n = Prefs::getInt("SoakLaunches") + 1; n < 400; ++n) {
        SimulateOptions o;
        o.level = 0;
        o.doll = static_cast<int32_t>(n % 3);
        o.power = 0.4f + 0.1f * static_cast<float>(n % 6);
        o.seed = static_cast<uint64_t>(n);
        o.keepStore = true;
        runSimulation(o);
        // The launch's results in one commit (as the results screen pays them), then the
        // copy taken once they are in. Written apart, a kill between them left the coins
        // one payment ahead for good, and every later backup looked wrong.
        {
            Prefs::Transaction t;
            PlayerPersistentData::ensure()->addCoin(10);
            Prefs::setInt("SoakLaunches", static_cast<int32_t>(n));
            t.commit();
        }
        Prefs::backup();
    }
    ::_exit(0);
}

TEST(StoreSoakTest, KilledLaunchesLeaveTheStoreAndItsBackupReadable) {
    const fs::path dir = fs::temp_directory_path() / ("td-store-soak-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::close();  // no SQLite state may cross the fork
    std::mt19937 rng(7);
    // The first round runs until one launch is counted and times it; the later ones are
    // killed at random moments from a fifth of a launch to three launches in, so the
    // kills land everywhere in a launch on a fast or a slow (sanitised, loaded) machine.
    using Clock = std::chrono::steady_clock;
    double launchSeconds = 0;
    int rounds = 0, withBackup = 0;
    for (; rounds < 10; ++rounds) {
        const auto start = Clock::now();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) launchForever(dir);
        if (rounds == 0) {
            while (look(dir / "prefs.db").launches < 1 && Clock::now() - start < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            launchSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        } else {
            std::uniform_real_distribution<double> delay(0.2 * launchSeconds, 3 * launchSeconds);
            std::this_thread::sleep_for(std::chrono::duration<double>(delay(rng)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        SCOPED_TRACE("round " + std::to_string(rounds));
        const Snapshot store = look(dir / "prefs.db");
        ASSERT_TRUE(store.ok);
        // Coins are paid with the launch's count: never one without the other.
        EXPECT_EQ(store.coins, 10 * store.launches);
        if (fs::exists(dir / "prefs.db.bak")) {
            ++withBackup;
            const Snapshot bak = look(dir / "prefs.db.bak");
            ASSERT_TRUE(bak.ok);
            EXPECT_EQ(bak.journal, "delete");  // a plain file, complete in itself
            EXPECT_EQ(bak.coins, 10 * bak.launches);
            // Never ahead of the store; behind it when kills landed before a copy was renamed.
            EXPECT_LE(bak.launches, store.launches);
        }
    }
    // The game's own open finds nothing to set aside and reads what was written.
    const Snapshot last = look(dir / "prefs.db");
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::getInt("SoakLaunches"), last.launches);
    Prefs::close();
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    EXPECT_GT(last.launches, 0) << "no launch finished before the kills";
    EXPECT_GT(withBackup, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace td
