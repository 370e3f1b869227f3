// Test entry point: quiet log, a fixed seed, and a clean engine before each test.
#include <gtest/gtest.h>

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
    if (!std::getenv("TD_TEST_LOG")) td::log::setConsoleEcho(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    return RUN_ALL_TESTS();
}
