// The binary's command line: global options before a subcommand, --help and --data-dir
// for every subcommand, and a scenario that is not a readable file.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>

#include "app/App.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"

namespace fs = std::filesystem;

namespace {

// Runs the program's command line inside the test process and keeps its exit code and both output
// streams. run puts a program name in front of the arguments, calls the application, then clears
// the data directory override and closes the preferences, so the next call depends on its own
// arguments and the files on disk. Exit code 0 means success and 2 a usage error.
struct Outcome {
    int rc;
    std::string out, err;
};

Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), "tumbledoll");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must not change after this loop.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome r;
    r.rc = td::app::run(static_cast<int>(argv.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    td::Paths::setDataDirOverride({});
    td::Prefs::close();
    return r;
}

class CommandLineTest : public ::testing::Test {
protected:
    // Named by process id so that parallel runs do not share it. SetUp removes it without creating
    // it again, so the first command starts with no such directory.
    fs::path dir = fs::temp_directory_path() / ("td-cli-" + std::to_string(::getpid()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(CommandLineTest, DataDirBeforeOrAfterTheSubcommand) {
    EXPECT_EQ(run({"--data-dir", dir.string(), "prefs", "set", "Coin", "int", "5"}).rc, 0);
    EXPECT_EQ(run({"--data-dir", dir.string(), "prefs", "get", "Coin"}).out, "5\n");
    EXPECT_EQ(run({"prefs", "--data-dir", dir.string(), "get", "Coin"}).out, "5\n");
    EXPECT_EQ(run({"catalogue", "--data-dir", dir.string()}).rc, 0);
    // simulate accepts it and still never touches the saves
    EXPECT_EQ(run({"simulate", "--data-dir", dir.string(), "--level", "0", "--doll", "0"}).rc, 0);
    // Still 5: the simulated level left the stored coins alone.
    EXPECT_EQ(run({"--data-dir", dir.string(), "prefs", "get", "Coin"}).out, "5\n");
    // An option that the subcommand does not take is refused by name, even when it stands before
    // the subcommand.
    Outcome wrong = run({"--frames", "3", "prefs", "list"});
    EXPECT_EQ(wrong.rc, 2);
    EXPECT_NE(wrong.err.find("--frames does not apply to the prefs command"), std::string::npos) << wrong.err;
}

TEST_F(CommandLineTest, EveryCommandHasHelpEndingInANewline) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--help"}, {"prefs", "--help"}, {"catalogue", "--help"}, {"simulate", "--help"}, {"--help", "prefs"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        Outcome r = run(args);
        EXPECT_EQ(r.rc, 0);
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), '\n');
        // Three newlines in a row would mean two blank lines in the help text.
        EXPECT_EQ(r.out.find("\n\n\n"), std::string::npos);
    }
}

TEST_F(CommandLineTest, ScriptMustBeAReadableFile) {
    // The directory has to exist, because it is itself the first bad script: a path that is there
    // but is not a file.
    fs::create_directories(dir);
    for (const std::string& script : {dir.string(), (dir / "missing.txt").string()}) {
        Outcome r = run({"--headless", "--data-dir", dir.string(), "--script", script, "--frames", "1"});
        EXPECT_EQ(r.rc, 2) << script;
        EXPECT_NE(r.err.find("--script"), std::string::npos) << r.err;
    }
}

TEST_F(CommandLineTest, ASigtermPendingAtStartEndsTheRunCleanlyBeforeItsFirstFrame) {
    // Handed over blocked and already pending, as by a parent that stops the game the moment
    // it starts: the game's own handler takes it at once, no frame runs, the store is closed.
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &set, &old), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    const auto start = std::chrono::steady_clock::now();
    Outcome r = run({"--headless", "--data-dir", dir.string(), "--frames", "36000"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(r.rc, 128 + SIGTERM);
    EXPECT_LT(seconds, 60) << "the run went on as if never asked to stop";
    // Its default action is back: a later SIGTERM would end this test process.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(CommandLineTest, ASigtermWhileTheProcessExitsStillEndsItWith143) {
    // The run ended on its own and the process is on its way out (destructors, the leak
    // check) when the signal comes: the status still says it was asked to stop.
    fs::create_directories(dir);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> args{"tumbledoll", "--headless", "--data-dir", dir.string(), "--frames", "1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EXIT(
        {
            const int status = td::app::runProcess(static_cast<int>(argv.size()), argv.data());
            ::raise(SIGTERM);
            std::exit(status);
        },
        testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
