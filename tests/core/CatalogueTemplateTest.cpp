// `tumbledoll catalogue` loads each template to tell a sound one from a broken one: a
// template that does not load says why, in the JSON and in the text.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/base/Reflect.h"
#include "game/progress/CatalogueCommand.h"
#include "support/ContentFarm.h"

namespace td {
namespace {

std::string run(const std::vector<std::string>& args, int& status) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    status = runCatalogueCommand(args);
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

TEST(CatalogueTemplateTest, ATemplateThatDoesNotLoadIsReportedWithWhy) {
    const std::string doll0 = *Resources::loadText("prefabs/Dolls/Doll0.json");
    test::ContentFarm farm(Resources::contentRoot(), {{"prefabs/Dolls/Doll0.json", doll0.substr(0, 40)}});
    Resources::setContentRoot(farm.root());
    int status = -1;
    Json doc = Json::parse(run({"--json"}, status), nullptr, false);
    const std::string text = run({}, status);
    Resources::setContentRoot({});
    ASSERT_TRUE(doc.is_object());
    const Json& broken = doc["pools"]["DOLL"][0];
    EXPECT_EQ(broken["templateExists"], false);
    EXPECT_NE(broken["templateError"].get<std::string>().find("prefabs/Dolls/Doll0.json is not JSON"), std::string::npos)
        << broken.dump();
    const Json& sound = doc["pools"]["DOLL"][1];
    EXPECT_EQ(sound["templateExists"], true);
    EXPECT_FALSE(sound.contains("templateError"));
    EXPECT_NE(text.find("(template broken: prefabs/Dolls/Doll0.json is not JSON"), std::string::npos) << text;
}

}  // namespace
}  // namespace td
