// The committed cars and bikes are variants of Vehicles/CarBase and Vehicles/BikeBase written
// by tools/contentgen/vehiclegen.py (the special vehicles are whole). Each must load to exactly
// the tree the generator's whole vehicle describes.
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

TEST(VehicleVariantTest, EachVehicleLoadsToTheTreeOfItsWholeForm) {
    namespace fs = std::filesystem;
    fs::path source = fs::path(TD_CONTENT_DIR).parent_path();
    fs::path out = fs::temp_directory_path() / ("td_whole_vehicles_" + std::to_string(::getpid()));
    std::string cmd = "python3 '" + (source / "tools/contentgen/vehiclegen.py").string() + "' --whole '" + out.string() + "'";
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    World::get().newScene("Vehicles");
    for (int i = 0; i <= 10; ++i) {
        std::string name = "Vehicle" + std::to_string(i);
        SCOPED_TRACE(name);
        std::ifstream in(out / "prefabs" / "Vehicles" / (name + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        LogCapture log;
        GameObject* variant = Resources::load("Vehicles/" + name);
        GameObject* whole = Prefab::fromText(text.str(), "whole/" + name + ".json");
        ASSERT_NE(variant, nullptr);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(log.errorCount(), 0);
        EXPECT_EQ(firstDifference(Prefab::toJson(variant).dump(1), Prefab::toJson(whole).dump(1)), "")
            << "regenerate with python3 tools/contentgen/vehiclegen.py";
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}

}  // namespace
}  // namespace td
