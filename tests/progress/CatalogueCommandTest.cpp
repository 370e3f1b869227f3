// `tumbledoll catalogue` prints the shipped catalogue, as text or as JSON.
#include <gtest/gtest.h>

#include "engine/base/Reflect.h"
#include "game/progress/CatalogueCommand.h"

namespace td {
namespace {

// The exit code comes back through status and the text as the return value. Stderr is captured
// too, so usage messages stay out of the test log; its capture must be ended even though the text
// is dropped, because gtest allows one capture per stream at a time.
std::string run(const std::vector<std::string>& args, int& status) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    status = runCatalogueCommand(args);
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

TEST(CatalogueCommand, JsonListsPoolsLevelsInOrderAndAchievements) {
    int status = -1;
    // With exceptions off, output that is not JSON parses to a discarded value, so the ASSERT on
    // is_object() below stops the test instead of a throw.
    Json doc = Json::parse(run({"--json"}, status), nullptr, false);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["pools"]["DOLL"].size(), 7u);
    EXPECT_EQ(doc["pools"]["VEHICLE"].size(), 11u);
    EXPECT_EQ(doc["pools"]["DOLL"][0]["itemString"], "DOLL0");
    ASSERT_GE(doc["levels"].size(), 8u);
    EXPECT_EQ(doc["levels"][0]["itemString"], "LEVEL0");
    for (size_t i = 1; i < doc["levels"].size(); ++i)
        EXPECT_LE(doc["levels"][i - 1]["price"].get<int>(), doc["levels"][i]["price"].get<int>());
    EXPECT_FALSE(doc["levels"][0]["mission"]["reward"].get<std::string>().empty());
    EXPECT_EQ(doc["achievements"].size(), 27u);
    EXPECT_EQ(doc["achievements"][0]["description"], "Finish 10 launches");
}

TEST(CatalogueCommand, TextAndUsage) {
    int status = -1;
    std::string text = run({}, status);
    EXPECT_EQ(status, 0);
    for (const char* part : {"Dolls", "Vehicles", "Kits", "Props", "Levels (in list order)", "Achievements",
                             "DOLL0", "LEVEL0", "mission: Score more than"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The output is ignored here: an unknown option is recognised by status 2 alone.
    run({"--yaml"}, status);
    EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace td
