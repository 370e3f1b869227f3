// Test entry point: quiet log, a fixed seed, and a clean engine before each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/AppInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/World.h"

namespace {
class EngineReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        td::World::get().reset();
        td::Random::seed(1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { td::World::get().reset(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No real window or sound device, however the tests are started (ctest, by hand, a
    // debugger): the same drivers everywhere, so a result never depends on the desktop.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    td::app_info::set("Tumbledoll", "tumbledoll");
    // Tests never touch the player's real saves: a private data folder per test process.
    // Everything a test makes under the temporary folder lands in this process's own one
    // too (TMPDIR points inside it), so the whole lot goes when the process ends, whatever
    // the test kits named their folders, and two test processes never share a path.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("tumbledoll-test-" + std::to_string(::getpid()));
    const std::filesystem::path data = root / "data", tmp = root / "tmp";
    std::error_code ec;
    std::filesystem::remove_all(root, ec);  // left by a crashed process that had this id
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(tmp);
    setenv("TUMBLEDOLL_DATA_DIR", data.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    if (!std::getenv("TD_TEST_LOG")) td::log::setConsoleEcho(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    const int status = RUN_ALL_TESTS();
    td::World::get().reset();
    std::filesystem::remove_all(root, ec);
    return status;
}
