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
    td::app_info::set("Tumbledoll", "tumbledoll");
    // Tests never touch the player's real saves: a private data folder per test process.
    auto data = std::filesystem::temp_directory_path() / ("tumbledoll-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    setenv("TUMBLEDOLL_DATA_DIR", data.c_str(), 1);
    if (!std::getenv("TD_TEST_LOG")) td::log::setConsoleEcho(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    const int status = RUN_ALL_TESTS();
    td::World::get().reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return status;
}
