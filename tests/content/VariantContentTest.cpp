// Generated content committed as variants (dolls of Dolls/DollBase, cars and bikes of
// Vehicles/CarBase and Vehicles/BikeBase) must load to exactly the tree that its generator's
// whole form describes: a variant that drifted from its base is caught here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Prefab.h"
#include "engine/base/Log.h"
#include "engine/base/World.h"

namespace td {
namespace {

// "" when equal, else the first line that differs (the dumps are long).
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ga = static_cast<bool>(std::getline(sa, la)), gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb) return {};
        if (!ga || !gb || la != lb) return "line " + std::to_string(line) + ": \"" + la + "\" vs \"" + lb + "\"";
    }
}

TEST(VariantContentTest, EachGeneratedVariantLoadsToTheTreeOfItsWholeForm) {
    namespace fs = std::filesystem;
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const struct {
        const char* generator;
        const char* folder;  // under prefabs/
        const char* prefix;
        int count;
    } kinds[] = {{"dollgen.py", "Dolls", "Doll", 7}, {"vehiclegen.py", "Vehicles", "Vehicle", 11}};
    const fs::path source = fs::path(TD_CONTENT_DIR).parent_path();
    World::get().newScene("Variants");
    for (const auto& k : kinds) {
        const fs::path out = fs::temp_directory_path() / ("td_whole_" + std::string(k.folder) + "_" + std::to_string(::getpid()));
        const std::string cmd = "python3 '" + (source / "tools/contentgen" / k.generator).string() + "' --whole '" + out.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        for (int i = 0; i < k.count; ++i) {
            const std::string name = k.prefix + std::to_string(i);
            SCOPED_TRACE(name);
            std::ifstream in(out / "prefabs" / k.folder / (name + ".json"));
            std::stringstream text;
            text << in.rdbuf();
            LogCapture log;
            GameObject* variant = Resources::load(std::string(k.folder) + "/" + name);
            GameObject* whole = Prefab::fromText(text.str(), "whole/" + name + ".json");
            ASSERT_NE(variant, nullptr);
            ASSERT_NE(whole, nullptr);
            EXPECT_EQ(log.errorCount(), 0);
            EXPECT_EQ(firstDifference(Prefab::toJson(variant).dump(1), Prefab::toJson(whole).dump(1)), "")
                << "regenerate with python3 tools/contentgen/" << k.generator;
        }
        std::error_code ec;
        fs::remove_all(out, ec);
    }
}

}  // namespace
}  // namespace td
